/*
 * Checks the screen helpers against made-up monitors, taskbars and dpi values, and the region
 * builder against single points inside and outside its corners. Each screen test sets up the
 * surroundings it needs, calls the helper and compares the result, with rectangles compared as
 * text. Monitors and overrides are shared by the whole process, so they are put back after use.
 * The region tests also follow ownership: a region is deleted by the test unless it was given to a
 * window.
 */
#include "toolkit/CRoundRgn.h"
#include "toolkit/ScreenUtil.h"

#include "platform/base/PlatformConfig.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rectangles are compared as strings so that a failure prints their four edges. There are no
// spaces, and the literals in the tests must match that.
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

HWND MakeWindow() {
  // A fresh headless host forgets the classes, so register each time (a repeat is refused harmlessly).
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = u"ScreenUtilTest";
  RegisterClass(&wc);
  return CreateWindowEx(0, u"ScreenUtilTest", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

class ScreenUtil : public ::testing::Test {
 protected:
  void SetUp() override { kestu::test::UseHeadlessHost(); }
  // The dpi override is not reset here; PointFontHeights puts it back itself.
  void TearDown() override {
    kestu::PlatformConfigOverride("screen", "taskbar", "");
    kestu::SetMonitors({{0, 0, 800, 480}});
  }
};

TEST_F(ScreenUtil, SmallScreen) {
  struct Case {
    int w, h;
    bool small;
  };
  // The limit of 800 x 480 is inclusive and holds in both orientations: 480 x 800 is small, while
  // one pixel more on either side, as in 801 x 480 or 481 x 800, is not.
  const Case cases[] = {{800, 480, true}, {480, 800, true}, {801, 480, false}, {1024, 600, false},
                        {800, 481, false}, {640, 480, true}, {481, 800, false}};
  for (const Case& c : cases) {
    kestu::SetMonitors({{0, 0, c.w, c.h}});
    EXPECT_EQ(IsSmallScreen(), c.small) << c.w << "x" << c.h;
    RECT screen;
    GetScreenRect(&screen);
    EXPECT_EQ(Text(screen), Text({0, 0, c.w, c.h}));
  }
}

TEST_F(ScreenUtil, WorkAreaBesideTheTaskbar) {
  struct Case {
    const char* taskbar;
    RECT work;
  };
  const Case cases[] = {
      {"0,0,60,480", {60, 0, 800, 480}},     // left
      {"0,450,800,480", {0, 0, 800, 450}},   // bottom
      {"0,0,800,30", {0, 30, 800, 480}},     // top
      {"740,0,800,480", {0, 0, 740, 480}},   // right
      {"", {0, 0, 800, 480}},                // none
  };
  for (const Case& c : cases) {
    // The order matters: the override is set first, then the host starts afresh, and then the
    // first window brings up the taskbar with that setting.
    kestu::PlatformConfigOverride("screen", "taskbar", c.taskbar);
    kestu::test::UseHeadlessHost();
    HWND w = MakeWindow();  // the first window starts the taskbar stand-in
    RECT work;
    GetWorkAreaRect(&work);
    EXPECT_EQ(Text(work), Text(c.work)) << c.taskbar;
    DestroyWindow(w);
  }
}

TEST_F(ScreenUtil, SecondMonitor) {
  // Filled with other values so that the zeros expected below prove the function writes the
  // rectangle even without a second monitor.
  RECT r{1, 2, 3, 4};
  kestu::SetMonitors({{0, 0, 800, 480}});
  EXPECT_FALSE(HasSecondMonitor());
  GetSecondMonitorRect(&r);
  EXPECT_EQ(Text(r), "0,0,0,0");
  kestu::SetMonitors({{0, 0, 800, 480}, {800, 0, 1824, 768}});
  EXPECT_TRUE(HasSecondMonitor());
  GetSecondMonitorRect(&r);
  EXPECT_EQ(Text(r), "800,0,1824,768");
}

TEST_F(ScreenUtil, CursorOnPrimaryScreen) {
  kestu::SetMonitors({{0, 0, 800, 480}, {800, 0, 1824, 768}});
  // The right and bottom edges are exclusive, so (799, 479) is the last pixel of the primary
  // screen.
  SetCursorPos(799, 479);
  EXPECT_TRUE(IsCursorOnPrimaryScreen());
  SetCursorPos(900, 100);
  EXPECT_FALSE(IsCursorOnPrimaryScreen());
}

TEST_F(ScreenUtil, WindowAlphaMakesTheWindowLayered) {
  HWND w = MakeWindow();
  EXPECT_TRUE(SetWindowAlpha(w, 180, RGB(255, 0, 0)));
  // MakeWindow passes no extended styles, so the layered bit must come from SetWindowAlpha.
  EXPECT_TRUE(GetWindowLong(w, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_LAYERED));
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(w, &key, &alpha, &flags));
  EXPECT_EQ(key, RGB(255, 0, 0));
  EXPECT_EQ(alpha, 180);
  EXPECT_EQ(flags, LWA_COLORKEY | LWA_ALPHA);
  DestroyWindow(w);
}

TEST_F(ScreenUtil, PointFontHeights) {
  struct Case {
    int dpi, points, height;
  };
  // The height is points * dpi / 72, rounded and negated: 10 points at 96 dpi is 13.33, giving
  // -13, and 12 points at 120 dpi gives -20. A negative lfHeight asks for character height rather
  // than cell height, and 0 leaves the size to the font mapper.
  const Case cases[] = {{96, 10, -13}, {96, 9, -12}, {96, 24, -32}, {120, 12, -20}, {96, 0, 0}};
  for (const Case& c : cases) {
    kestu::PlatformConfigOverride("screen", "dpi", std::to_string(c.dpi));
    HFONT font = CreatePointFont(u"Tahoma", c.points, FW_BOLD, 0, 0, DEFAULT_CHARSET);
    LOGFONT lf{};
    ASSERT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, c.height) << c.points << "pt at " << c.dpi;
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
    DeleteObject(font);
  }
  kestu::PlatformConfigOverride("screen", "dpi", "96");
}

TEST(RoundRgn, CornersCutAlongTheInsets) {
  // One inset for each corner row, cut from both sides and mirrored at the bottom. Row 0 loses 6
  // pixels at each end, so x 6 to 35 is inside; row 4 loses 1, so (0, 4) is outside, while row 5
  // loses none. Row 41 repeats row 0.
  const int insets[] = {6, 4, 3, 2, 1, 0};
  CRoundRgn builder;
  HRGN r = builder.Create(0, 0, 42, 42, 6, insets);
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {{0, 0, false}, {5, 0, false}, {6, 0, true},   {0, 5, true},   {0, 4, false},
                        {35, 0, true}, {36, 0, false}, {41, 41, false}, {36, 41, false}, {35, 41, true},
                        {41, 20, true}, {42, 20, false}, {20, 42, false}};
  for (const Case& c : cases) EXPECT_EQ(PtInRegion(r, c.x, c.y) != 0, c.inside) << c.x << "," << c.y;
  DeleteObject(r);
}

TEST(RoundRgn, PlainRectangleAndOwnership) {
  CRoundRgn builder;
  // The third and fourth arguments are a width and a height, so the bottom edge is 16 + 57 = 73.
  // With no corner rows, the insets may be null.
  HRGN bar = builder.Create(0, 16, 800, 57, 0, nullptr);
  RECT box;
  EXPECT_EQ(GetRgnBox(bar, &box), SIMPLEREGION);
  EXPECT_EQ(Text(box), "0,16,800,73");
  // The region handed out survives the next build and the builder's end; the caller (or its window) owns it.
  const int insets[] = {2, 1};
  HRGN rounded = builder.Create(0, 0, 10, 10, 2, insets);
  EXPECT_NE(kestu::RegionData(bar), nullptr);
  {
    CRoundRgn other;
    HRGN kept = other.Create(0, 0, 4, 4, 1, insets);
    DeleteObject(kept);  // deleting it first must not trouble the builder's own clean-up
  }
  EXPECT_NE(kestu::RegionData(rounded), nullptr);
  DeleteObject(bar);
  DeleteObject(rounded);
  // More rows than the builder can record are cut to what fits, never written past its table.
  int many[150] = {};
  // The insets are all zero, so the corner point belongs to the region however many rows are kept.
  HRGN big = builder.Create(0, 0, 300, 300, 150, many);
  EXPECT_TRUE(PtInRegion(big, 0, 0));
  DeleteObject(big);
}

TEST(RoundRgn, GivenToAWindow) {
  kestu::test::UseHeadlessHost();
  HWND w = MakeWindow();
  const int insets[] = {6, 4, 3, 2, 1, 0};
  CRoundRgn builder;
  // After SetWindowRgn succeeds the system owns the region, so the test must not delete either
  // one. The copy made below remains the test's own.
  SetWindowRgn(w, builder.Create(0, 0, 42, 42, 6, insets), FALSE);
  SetWindowRgn(w, builder.Create(0, 0, 42, 42, 6, insets), FALSE);  // the window deletes the first one itself
  // GetWindowRgn copies into a region that already exists, so an empty one is created for it.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(w, copy), ERROR);
  EXPECT_FALSE(PtInRegion(copy, 0, 0));
  EXPECT_TRUE(PtInRegion(copy, 6, 0));
  DeleteObject(copy);
  DestroyWindow(w);
}

}  // namespace
