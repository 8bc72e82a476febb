#include "WinFixture.h"

#include "platform/base/Clock.h"
#include "platform/gdi/Region.h"
#include "platform/host/Compositor.h"
#include "platform/host/HeadlessHost.h"
#include "platform/win/ComposeList.h"
#include "platform/win/MessageQueue.h"

#include <algorithm>

namespace {

// The window's own surface pixel as a COLORREF.
COLORREF SurfacePixel(HWND h, int x, int y) {
  pixman_image_t* s = kestu::WindowSurface(h);
  auto* row = reinterpret_cast<std::uint8_t*>(pixman_image_get_data(s)) + static_cast<size_t>(y) * pixman_image_get_stride(s);
  std::uint32_t p = reinterpret_cast<std::uint32_t*>(row)[x];
  return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

void ExpectExtents(pixman_region32_t* damage, const RECT& expected, const char* what) {
  const pixman_box32_t* box = pixman_region32_extents(damage);
  EXPECT_EQ(box->x1, expected.left) << what;
  EXPECT_EQ(box->y1, expected.top) << what;
  EXPECT_EQ(box->x2, expected.right) << what;
  EXPECT_EQ(box->y2, expected.bottom) << what;
}

}  // namespace

class PaintTest : public WinFixture {};

TEST_F(PaintTest, OnlyInvalidAreasArePaintedAndInvalidationsMerge) {
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  HWND h = Make({100, 100, 200, 200}, red);
  EXPECT_EQ(kestu::test::ScreenPixel(150, 150), red);
  EXPECT_EQ(Count(h, WM_PAINT), 1);

  s_fill[h] = blue;
  RECT a = {10, 10, 30, 30}, b = {20, 20, 40, 40};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  RECT paintRect{};
  s_hook = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_PAINT) GetUpdateRect(h, &paintRect, FALSE);
    return std::nullopt;
  };
  s_log.clear();
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(Count(h, WM_PAINT), 1) << "two invalidations, one paint";
  EXPECT_EQ(Count(h, WM_ERASEBKGND), 0) << "no erase was asked";
  EXPECT_EQ(paintRect.left, 10);
  EXPECT_EQ(paintRect.bottom, 40);
  struct Probe {
    int x, y;
    COLORREF expected;
  };
  // (35, 12) lies in the bounding box of the two rectangles but in neither: it must keep its colour.
  for (Probe p : {Probe{15, 15, blue}, Probe{35, 35, blue}, Probe{35, 12, red}, Probe{5, 5, red}, Probe{99, 99, red}}) {
    EXPECT_EQ(SurfacePixel(h, p.x, p.y), p.expected) << p.x << "," << p.y;
    EXPECT_EQ(kestu::test::ScreenPixel(100 + p.x, 100 + p.y), p.expected) << "screen " << p.x << "," << p.y;
  }
  EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
  s_log.clear();
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(Count(h, WM_PAINT), 0) << "a validated window is not painted again";

  // Asking for erase sends WM_ERASEBKGND inside BeginPaint; UpdateWindow paints at once without the loop.
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  EXPECT_EQ(Sequence(h, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(PaintTest, WindowRegionClipsPaintingAndTheScreen) {
  const COLORREF below = RGB(0, 200, 0), top = RGB(200, 0, 200), later = RGB(10, 20, 30);
  Make({0, 0, 200, 200}, below);
  HWND h = Make({0, 0, 100, 100}, top);
  // The left half of the window only; the window owns the region from here on.
  ASSERT_NE(SetWindowRgn(h, CreateRectRgn(0, 0, 50, 100), TRUE), 0);
  EXPECT_EQ(kestu::test::ScreenPixel(25, 50), top);
  EXPECT_EQ(kestu::test::ScreenPixel(75, 50), below) << "outside the region the window below shows";

  s_fill[h] = later;
  InvalidateRect(h, nullptr, FALSE);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(SurfacePixel(h, 25, 50), later);
  EXPECT_EQ(SurfacePixel(h, 75, 50), top) << "painting never reaches outside the region";

  // A DC from GetDC is clipped the same way.
  HDC dc = GetDC(h);
  RECT all = {0, 0, 100, 100};
  HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ReleaseDC(h, dc);
  EXPECT_EQ(SurfacePixel(h, 75, 50), top);
  EXPECT_EQ(kestu::test::ScreenPixel(25, 50), RGB(1, 1, 1));

  // A zero-area region hides the whole window; removing it shows the whole window again.
  SetWindowRgn(h, CreateRectRgn(0, 0, 0, 0), TRUE);
  EXPECT_EQ(kestu::test::ScreenPixel(25, 50), below);
  SetWindowRgn(h, nullptr, TRUE);
  EXPECT_EQ(kestu::test::ScreenPixel(75, 50), top);

  // A DC kept past its window still draws somewhere safe, and reaches no other window.
  HDC stale = GetDC(h);
  DestroyWindow(h);
  kestu::test::PumpUntilIdle();
  HBRUSH late = CreateSolidBrush(RGB(2, 2, 2));
  FillRect(stale, &all, late);
  DeleteObject(late);
  EXPECT_EQ(ReleaseDC(h, stale), 1);
  EXPECT_EQ(kestu::test::ScreenPixel(25, 50), below);
}

TEST_F(PaintTest, ReleaseDCShowsAgainOnlyWhatTheDCCouldDraw) {
  const COLORREF back = RGB(0, 0, 90), drawn = RGB(3, 4, 5);
  // A picture of 462x347 in the middle of an 800x347 window.
  HWND h = Make({0, 60, 800, 407}, back);
  HRGN picture = CreateRectRgn(169, 0, 631, 347);
  const struct {
    const char* what;
    std::function<HDC()> get;
    RECT damage;  // on screen
    COLORREF inPicture, beside;
  } cases[] = {
      {"GetDC", [&] { return GetDC(h); }, {0, 60, 800, 407}, drawn, drawn},
      {"with the picture", [&] { return GetDCEx(h, picture, DCX_INTERSECTRGN); }, {169, 60, 631, 407}, drawn, back},
      {"less the picture", [&] { return GetDCEx(h, picture, DCX_EXCLUDERGN); }, {0, 60, 800, 407}, back, drawn},
  };
  for (const auto& c : cases) {
    InvalidateRect(h, nullptr, FALSE);
    kestu::test::PumpUntilIdle();
    pixman_region32_t damage;
    pixman_region32_init(&damage);
    kestu::TakeScreenDamage(&damage);

    HDC dc = c.get();
    ASSERT_NE(dc, nullptr) << c.what;
    RECT all = {0, 0, 800, 347};
    HBRUSH brush = CreateSolidBrush(drawn);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EXPECT_EQ(ReleaseDC(h, dc), 1);

    pixman_region32_clear(&damage);
    EXPECT_TRUE(kestu::TakeScreenDamage(&damage)) << c.what;
    ExpectExtents(&damage, c.damage, c.what);
    pixman_region32_fini(&damage);
    EXPECT_EQ(SurfacePixel(h, 400, 100), c.inPicture) << c.what;
    EXPECT_EQ(SurfacePixel(h, 50, 100), c.beside) << c.what;
  }
  DeleteObject(picture);
}

TEST_F(PaintTest, DrawingUnderAnOpaqueWindowIsShownWhenThatWindowGoes) {
  const COLORREF back = RGB(0, 0, 90), drawn = RGB(3, 4, 5), bar = RGB(200, 200, 200);
  const struct {
    const char* what;
    DWORD exStyle;
    bool shaped;      // the bar's window region is its left half
    RECT damage;      // extents on screen after drawing the whole lower window
    COLORREF onBar;   // the screen at (600, 30) while the bar shows
  } cases[] = {
      {"opaque bar", 0, false, {0, 60, 800, 480}, bar},
      // (200 * 128 + 3 * 127) / 255 = 101.9, (200 * 128 + 5 * 127) / 255 = 102.9
      {"translucent bar", WS_EX_LAYERED, false, {0, 0, 800, 480}, RGB(102, 102, 103)},
      {"bar shaped to its left half", 0, true, {0, 0, 800, 480}, drawn},
  };
  for (const auto& c : cases) {
    HWND movie = Make({0, 0, 800, 480}, back);
    HWND title = Make({0, 0, 800, 60}, bar, movie, c.exStyle);
    if (c.exStyle) SetLayeredWindowAttributes(title, 0, 128, LWA_ALPHA);
    if (c.shaped) SetWindowRgn(title, CreateRectRgn(0, 0, 400, 60), TRUE);
    kestu::test::PumpUntilIdle();
    kestu::test::ScreenPixel(0, 0);  // composes what is pending, so the next damage is the drawing's alone

    HDC dc = GetDC(movie);
    RECT all = {0, 0, 800, 480};
    HBRUSH brush = CreateSolidBrush(drawn);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(movie, dc);
    pixman_region32_t damage;
    pixman_region32_init(&damage);
    EXPECT_TRUE(kestu::TakeScreenDamage(&damage)) << c.what;
    ExpectExtents(&damage, c.damage, c.what);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&damage, &count);
    for (int i = 0; i < count; ++i) kestu::AddScreenDamage({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    pixman_region32_fini(&damage);
    EXPECT_EQ(kestu::test::ScreenPixel(600, 30), c.onBar) << c.what;

    // What was drawn under the bar shows once the bar goes.
    ShowWindow(title, SW_HIDE);
    kestu::test::PumpUntilIdle();
    EXPECT_EQ(kestu::test::ScreenPixel(600, 30), drawn) << c.what;
    EXPECT_EQ(kestu::test::ScreenPixel(600, 300), drawn) << c.what;
    DestroyWindow(title);
    DestroyWindow(movie);
  }
}

TEST_F(PaintTest, LayeredWindowBlendsWithConstantAlphaAndColourKey) {
  Make({0, 0, 200, 200}, RGB(200, 100, 0));
  HWND h = Make({0, 0, 100, 100}, RGB(0, 0, 255), nullptr, WS_EX_LAYERED);
  ASSERT_TRUE(SetLayeredWindowAttributes(h, RGB(255, 0, 0), 128, LWA_ALPHA | LWA_COLORKEY));
  // (0 * 128 + 200 * 127) / 255 = 99.6, (100 * 127) / 255 = 49.8, (255 * 128) / 255 = 128.
  EXPECT_EQ(kestu::test::ScreenPixel(50, 50), RGB(100, 50, 128));
  // Pixels in the key colour are holes.
  s_fill[h] = RGB(255, 0, 0);
  InvalidateRect(h, nullptr, FALSE);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(kestu::test::ScreenPixel(50, 50), RGB(200, 100, 0));
  // Every pixel of an odd-sized row blends alike, whichever way the row is cut into groups; a key colour
  // that is not present changes nothing.
  HWND strip = Make({3, 150, 40, 152}, RGB(30, 60, 90), nullptr, WS_EX_LAYERED);
  SetLayeredWindowAttributes(strip, RGB(1, 2, 3), 51, LWA_ALPHA | LWA_COLORKEY);
  // (30 * 51 + 200 * 204) / 255 = 166, (60 * 51 + 100 * 204) / 255 = 92, (90 * 51) / 255 = 18.
  for (int x = 3; x < 40; ++x) EXPECT_EQ(kestu::test::ScreenPixel(x, 151), RGB(166, 92, 18)) << x;
  // Without WS_EX_LAYERED the attributes are refused.
  HWND plain = Make({0, 0, 10, 10}, 0);
  EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 128, LWA_ALPHA));
}

// A host that lends its own buffer gets the same pixels the compositor's buffer holds, with no copy between,
// and a buffer of another size is never written.
TEST_F(PaintTest, ComposingIntoAHostBufferGivesTheSamePixels) {
  kestu::Compositor& c = kestu::Compositor::Get();
  Make({0, 0, 300, 200}, RGB(200, 100, 0));
  HWND layered = Make({50, 50, 150, 150}, RGB(0, 0, 255), nullptr, WS_EX_LAYERED);
  SetLayeredWindowAttributes(layered, RGB(255, 0, 0), 128, LWA_ALPHA | LWA_COLORKEY);
  HWND top = Make({100, 20, 400, 120}, RGB(10, 20, 30));
  c.Update(nullptr);
  RECT b = c.Bounds();
  const int width = b.right - b.left, height = b.bottom - b.top;
  auto rows = [](pixman_image_t* image, int w, int h) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint8_t*>(pixman_image_get_data(image)) +
                        static_cast<size_t>(y) * pixman_image_get_stride(image);
      out.insert(out.end(), reinterpret_cast<const std::uint32_t*>(row), reinterpret_cast<const std::uint32_t*>(row) + w);
    }
    return out;
  };
  const std::vector<std::uint32_t> own = rows(c.Screen(), width, height);

  struct Lent {
    int width, height;
    bool used;
  };
  for (Lent lent : {Lent{width, height, true}, Lent{width, height - 1, false}, Lent{width + 1, height, false}}) {
    const int stride = 4 * (lent.width + 8);  // rows wider than the picture, as a host's may be
    std::vector<std::uint32_t> host(static_cast<size_t>(lent.width + 8) * lent.height, 0xDEADBEEFu);
    c.UseBuffer(host.data(), lent.width, lent.height, stride);
    c.Update(nullptr);
    EXPECT_EQ(c.UsingHostBuffer(), lent.used) << lent.width << "x" << lent.height;
    EXPECT_EQ(pixman_image_get_data(c.Screen()) == host.data(), lent.used);
    EXPECT_EQ(rows(c.Screen(), width, height), own) << "composed whole on a change of buffer";
    if (!lent.used) {
      EXPECT_EQ(std::count(host.begin(), host.end(), 0xDEADBEEFu), static_cast<long>(host.size()));
      continue;
    }
    // Later changes land in the host's buffer.
    s_fill[top] = RGB(1, 2, 3);
    InvalidateRect(top, nullptr, FALSE);
    kestu::test::PumpUntilIdle();
    EXPECT_EQ(kestu::test::ScreenPixel(200, 60), RGB(1, 2, 3));
    EXPECT_EQ(host[static_cast<size_t>(60 - b.top) * (lent.width + 8) + (200 - b.left)] & 0x00FFFFFFu, 0x010203u);
    s_fill[top] = RGB(10, 20, 30);
    InvalidateRect(top, nullptr, FALSE);
    kestu::test::PumpUntilIdle();
    c.Update(nullptr);
  }
  // Without a host buffer the compositor has its own again, composed whole.
  c.UseBuffer(nullptr, 0, 0, 0);
  c.Update(nullptr);
  EXPECT_FALSE(c.UsingHostBuffer());
  EXPECT_EQ(rows(c.Screen(), width, height), own);
}

TEST_F(PaintTest, OffScreenAndZeroSizeWindowsAreHarmless) {
  HWND far = Make({5000, 5000, 5100, 5100}, RGB(1, 2, 3));
  HWND empty = Make({10, 10, 10, 10}, RGB(1, 2, 3));
  HWND partly = Make({750, 430, 900, 600}, RGB(7, 8, 9));
  EXPECT_TRUE(IsWindow(far));
  EXPECT_TRUE(IsWindow(empty));
  EXPECT_EQ(kestu::test::ScreenPixel(799, 479), RGB(7, 8, 9));
  EXPECT_EQ(kestu::test::ScreenPixel(10, 10), RGB(0, 0, 0));
  PAINTSTRUCT ps;
  InvalidateRect(empty, nullptr, TRUE);
  BeginPaint(empty, &ps);
  EndPaint(empty, &ps);
  SetWindowPos(partly, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(kestu::test::ScreenPixel(799, 479), RGB(0, 0, 0));
}

namespace {

// A host that notes, at each present, whether a window still waited for its WM_PAINT.
class PresentWatch : public kestu::HeadlessHost {
 public:
  explicit PresentWatch(std::vector<HWND> windows) : m_windows(std::move(windows)) {}
  void Idle() override {
    bool pending = false;
    for (HWND h : m_windows) pending |= GetUpdateRect(h, nullptr, FALSE) != FALSE;
    m_presents.push_back(pending);
  }
  std::vector<HWND> m_windows;
  std::vector<bool> m_presents;  // per present: some window was still unpainted
};

}  // namespace

// The program's loop presents a view switch once, when every window it changed has painted; a window that
// paints for ever is still presented now and then.
TEST_F(PaintTest, TheLoopPresentsOnlyWhenThePaintsAreDone) {
  std::vector<HWND> windows;
  for (int i = 0; i < 4; ++i) windows.push_back(Make({i * 100, 0, i * 100 + 100, 100}, RGB(0, 0, 40 * i)));
  auto* watch = new PresentWatch(windows);
  kestu::InstallHostBackend(std::unique_ptr<kestu::HostBackend>(watch));
  const struct {
    const char* what;
    int repaints;  // WM_PAINTs one window is asked for again, 20 ms apart on the clock
    bool presentedUnpainted;
  } cases[] = {{"every window repainted once", 0, false}, {"one window painting on and on", 30, true}};
  for (const auto& c : cases) {
    watch->m_presents.clear();
    int left = c.repaints;
    s_hook = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // As a stream of frames would: each paint is followed by a call from another thread that draws again.
      if (m == WM_PAINT && h == windows[0] && left > 0) {
        --left;
        kestu::MessageQueue::Get().PostCall([h] {
          kestu::ClockAdvance(20);
          InvalidateRect(h, nullptr, FALSE);
        });
      }
      return std::nullopt;
    };
    for (HWND h : windows) InvalidateRect(h, nullptr, FALSE);
    SetTimer(windows[3], 1, 5000, nullptr);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) && msg.message != WM_TIMER) DispatchMessage(&msg);
    KillTimer(windows[3], 1);
    s_hook = nullptr;
    ASSERT_FALSE(watch->m_presents.empty()) << c.what;
    EXPECT_FALSE(watch->m_presents.back()) << c.what << ": the last present shows every window painted";
    EXPECT_EQ(std::count(watch->m_presents.begin(), watch->m_presents.end(), true) > 0, c.presentedUnpainted) << c.what;
  }
}

// A window resized while hidden shows its own paint everywhere once shown again: old pixels and new area alike.
TEST_F(PaintTest, AWindowResizedWhileHiddenIsPaintedWholeWhenShown) {
  const COLORREF green = RGB(0, 160, 0);
  HWND h = Make({0, 0, 100, 100}, green);
  ShowWindow(h, SW_HIDE);
  kestu::test::PumpUntilIdle();
  SetWindowPos(h, nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(h, SW_SHOWNA);
  kestu::test::PumpUntilIdle();
  for (POINT p : {POINT{10, 10}, POINT{99, 99}, POINT{150, 20}, POINT{20, 140}, POINT{199, 149}})
    EXPECT_EQ(kestu::test::ScreenPixel(p.x, p.y), green) << p.x << "," << p.y;
}

// A window wholly under opaque windows holds no picture: its surface's pages go back, and it is painted
// whole, before the next present, once anything of it shows again. See-through windows cover nothing.
TEST_F(PaintTest, AWindowWhollyCoveredGivesItsPictureBackAndIsPaintedWhenItShowsAgain) {
  const COLORREF back = RGB(0, 0, 90), panel = RGB(200, 200, 200);
  const struct {
    const char* what;
    DWORD exStyle;
    RECT panel;
    bool released;
  } cases[] = {
      {"opaque panel over all of it", 0, {0, 0, 800, 480}, true},
      {"opaque panel over part of it", 0, {0, 60, 800, 480}, false},
      {"translucent panel over all of it", WS_EX_LAYERED, {0, 0, 800, 480}, false},
  };
  for (const auto& c : cases) {
    HWND movie = Make({0, 0, 800, 480}, back);
    HWND over = Make(c.panel, panel, movie, c.exStyle);
    if (c.exStyle) SetLayeredWindowAttributes(over, 0, 128, LWA_ALPHA);
    kestu::test::PumpUntilIdle();
    EXPECT_EQ(SurfacePixel(movie, 400, 300), c.released ? 0u : back) << c.what;
    const int paints = Count(movie, WM_PAINT);
    ShowWindow(over, SW_HIDE);
    kestu::test::PumpUntilIdle();
    EXPECT_EQ(Count(movie, WM_PAINT) > paints, c.released) << c.what << ": painted again only when it was given back";
    EXPECT_EQ(kestu::test::ScreenPixel(400, 300), back) << c.what;
    EXPECT_EQ(kestu::test::ScreenPixel(10, 10), back) << c.what;
    DestroyWindow(over);
    DestroyWindow(movie);
  }
}
