/*
 * Creates a sample frame on a headless host, feeds it taps, keys and messages, and checks the
 * logged clicks, widget states, forwarded messages and painted pixels. The fixture puts up two
 * recorder windows, one as the main window and one as the key target, and g_log shows what the
 * frame passed on to them. RunFor moves the clock on and PumpUntilIdle lets queued messages arrive
 * before the checks. Mouse and key state lives in class statics that outlive a frame, so TearDown
 * resets it, and tests that loop over cases call Open and TearDown for each case.
 */
#include "tests/toolkit/SampleFrame.h"

#include "platform/base/Clock.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using namespace kestu::test;

std::vector<std::pair<HWND, UINT>> g_log;  // messages seen by the recorder windows

// Swallows the three recorded messages. WM_CLOSE in particular must not reach DefWindowProc, which
// would destroy the recorder window.
LRESULT RecorderProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || message == WM_KEYDOWN || message == WM_KEYUP) {
    g_log.push_back({hWnd, message});
    return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessHost();
    RegisterSkinResources();
    g_log.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = u"Recorder";
    RegisterClass(&wc);
    m_hMain = CreateWindowEx(0, u"Recorder", u"main", WS_POPUP, 0, 0, 800, 480, nullptr, nullptr, nullptr, nullptr);
    m_hKeys = CreateWindowEx(0, u"Recorder", u"keys", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CEkFrameWnd::s_hMainWnd = m_hMain;
    CEkFrameWnd::s_hDefaultKeyTarget = m_hKeys;
    // With "Vista" the frame is not layered; FramesAreTranslucentOnlyOnWin7 overrides this before
    // its own Open calls, and the next SetUp puts it back.
    CEkFrameWnd::s_pszOsClass = u"Vista";
    ShowWindow(m_hMain, SW_SHOW);
  }

  // A failed ASSERT here returns from Open alone, not from the test that called it.
  void Open() {
    m_frame = std::make_unique<CSampleFrame>();
    ASSERT_NE(m_frame->CreateFrame(nullptr, m_hMain), nullptr);
    m_frame->Place(RECT{0, 0, 800, 150}, 1, 0, HWND_NOTOPMOST);
    RunFor(10);  // timer 1 fires and dies
    PumpUntilIdle();
  }

  // Can run twice: once the frame is reset, a second call skips the window and just resets the
  // statics again. The looping tests rely on this, since the fixture tears down once more after
  // them.
  void TearDown() override {
    if (m_frame && m_frame->m_hWnd) DestroyWindow(m_frame->m_hWnd);
    m_frame.reset();
    CEkSampleStatics();
  }

  // Each test starts the class statics fresh, as a new process would.
  static void CEkSampleStatics() {
    CSampleFrame::s_mouseState = 0;
    CSampleFrame::s_upTickSet = FALSE;
    // An empty box off the screen, so no tap sent by these tests can fall inside it.
    CSampleFrame::s_lastUpBox = RECT{-100, -100, -100, -100};
    CSampleFrame::s_heldKey = 0;
  }

  // Repeats the numbers of CSampleFrame::Layout for the 150-pixel-high frame that Open places: bar
  // top 150 - 57 = 93, button top 9, half of 38 is 19. Button 1 gives (202, 121). Change both
  // together.
  POINT ResCentre(int i) const { return POINT{140 + 43 * i + 19, 150 - 57 + 9 + 19}; }

  HWND m_hMain = nullptr;
  HWND m_hKeys = nullptr;
  std::unique_ptr<CSampleFrame> m_frame;
};

TEST_F(FrameTest, TapClicksAndSlidingOffCancels) {
  Open();
  const POINT a = ResCentre(0), b = ResCentre(1);
  Tap(a.x, a.y);
  PumpUntilIdle();
  EXPECT_EQ(m_frame->m_clicks, std::vector<int>{0});
  // OnClick in the sample merely logs, so the selected state is set by the toolkit.
  EXPECT_EQ(m_frame->m_pRes[0]->m_nState, CEkEasyButton::kSelected);

  // Longer than the 800 ms gap that DoubleTapTimings shows to give two ordinary clicks, so the
  // next press starts afresh.
  RunFor(1000);
  Press(b.x, b.y);
  // From x 202 to 302, past the last radio button, which ends at 264.
  MoveTo(b.x + 100, b.y);
  Release(b.x + 100, b.y);
  PumpUntilIdle();
  EXPECT_EQ(m_frame->m_clicks.size(), 1u);  // slid off: no click
  EXPECT_EQ(m_frame->m_pRes[1]->m_nState, 0);

  RunFor(1000);
  Press(b.x, b.y);
  Release(ResCentre(2).x, b.y);  // press on one, release on another
  PumpUntilIdle();
  EXPECT_EQ(m_frame->m_clicks.size(), 1u);
  EXPECT_EQ(m_frame->m_pRes[0]->m_nState, CEkEasyButton::kSelected);
}

TEST_F(FrameTest, DoubleTapTimings) {
  struct Case {
    const char* name;
    ULONGLONG gapMs;
    int dx;
    std::vector<UINT> messages;  // the message each click arrived through
  } cases[] = {
      {"300 ms, 10 px: second click through the double tap", 300, 10, {WM_LBUTTONUP, WM_LBUTTONDBLCLK}},
      {"800 ms: two ordinary clicks", 800, 0, {WM_LBUTTONUP, WM_LBUTTONUP}},
      {"300 ms, 30 px: two ordinary clicks", 300, 30, {WM_LBUTTONUP, WM_LBUTTONUP}},
  };
  for (const Case& c : cases) {
    Open();
    // Starts 5 pixels inside the left edge so that the shifted second tap still hits the shutter:
    // it spans x 380 to 420, and 385 + 30 = 415. A different message list therefore comes from the
    // distance and not from a miss.
    const POINT p{m_frame->m_pShutter->m_rcAbs.left + 5, m_frame->m_pShutter->m_rcAbs.top + 20};
    Tap(p.x, p.y);
    RunFor(c.gapMs);
    Tap(p.x + c.dx, p.y);
    PumpUntilIdle();
    EXPECT_EQ(m_frame->m_clickMessages, c.messages) << c.name;
    TearDown();
    // The next case taps the same point first, so the clock moves on to keep that tap from pairing
    // with this case's last one.
    RunFor(5000);
  }
}

// The third tap comes 200 ms after the second at the same point, close enough to pair. It must
// still arrive as WM_LBUTTONUP, so a finished double tap may not serve as the first half of
// another.
TEST_F(FrameTest, AThirdTapAfterADoubleTapIsOrdinary) {
  Open();
  const POINT p{m_frame->m_pShutter->m_rcAbs.left + 20, m_frame->m_pShutter->m_rcAbs.top + 20};
  Tap(p.x, p.y);
  RunFor(200);
  Tap(p.x, p.y);
  PumpUntilIdle();
  RunFor(200);
  Tap(p.x, p.y);
  PumpUntilIdle();
  EXPECT_EQ(m_frame->m_clickMessages, (std::vector<UINT>{WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(FrameTest, AButtonDownWhilePressedIsIgnored) {
  Open();
  const POINT a = ResCentre(0), b = ResCentre(2);
  Press(a.x, a.y);
  Press(b.x, b.y);  // a second finger: ignored
  EXPECT_EQ(CSampleFrame::s_mouseState, 1);
  // The release over the first button still completes its click, which shows that the second press
  // did not replace the pressed widget.
  Release(a.x, a.y);
  PumpUntilIdle();
  EXPECT_EQ(m_frame->m_clicks, std::vector<int>{0});
  EXPECT_EQ(m_frame->m_pRes[2]->m_nState, 0);
}

TEST_F(FrameTest, CloseGoesToTheMainWindowAndKeysToTheTarget) {
  Open();
  PostMessage(m_frame->m_hWnd, WM_CLOSE, 0, 0);
  PumpUntilIdle();
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], (std::pair<HWND, UINT>{m_hMain, UINT{WM_CLOSE}}));
  // The frame hands WM_CLOSE on and does not destroy itself.
  EXPECT_TRUE(IsWindow(m_frame->m_hWnd));

  g_log.clear();
  SetFocus(m_frame->m_hWnd);
  PumpUntilIdle();
  EXPECT_EQ(g_hFocusFrame, m_frame->m_hWnd);
  KeyDown(VK_LEFT);
  KeyUp(VK_RIGHT);  // not the held key: dropped
  KeyUp(VK_LEFT);
  PumpUntilIdle();
  // The log holds no key codes, so it is the count of two entries that shows the stray key-up was
  // dropped.
  EXPECT_EQ(g_log, (std::vector<std::pair<HWND, UINT>>{{m_hKeys, UINT{WM_KEYDOWN}}, {m_hKeys, UINT{WM_KEYUP}}}));
}

TEST_F(FrameTest, FramesAreTranslucentOnlyOnWin7) {
  // "WIN7" is there to show that the comparison ignores case.
  struct Case {
    const WCHAR* osClass;
    bool layered;
  } cases[] = {{u"Win7", true}, {u"WIN7", true}, {u"Vista", false}, {u"XP", false}};
  for (const Case& c : cases) {
    CEkFrameWnd::s_pszOsClass = c.osClass;
    Open();
    const bool layered = (GetWindowLong(m_frame->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    EXPECT_EQ(layered, c.layered);
    if (layered) {
      COLORREF key = 0;
      BYTE alpha = 0;
      DWORD flags = 0;
      ASSERT_TRUE(GetLayeredWindowAttributes(m_frame->m_hWnd, &key, &alpha, &flags));
      EXPECT_EQ(alpha, 180);
      EXPECT_EQ(key, RGB(255, 0, 0));
    }
    TearDown();
  }
}

TEST_F(FrameTest, PaintsTheSkinAndTheScreenshotShowsIt) {
  Open();
  // A pixel of the bar's skin where no widget sits equals the bitmap's own pixel there.
  HBITMAP bar = LoadBitmap(nullptr, 12003);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bar);
  const COLORREF skin = GetPixel(dc, 5, 30);
  // A bitmap must be out of the device context before DeleteObject can free it.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bar);
  // The bar starts at y 93, so its row 30 is screen row 123; x 5 lies left of the first button at
  // 140.
  EXPECT_EQ(ScreenPixel(5, 150 - 57 + 30), skin);

  // Pressing a radio button paints its pressed image at once, without waiting for a paint.
  const POINT a = ResCentre(1);
  const COLORREF before = ScreenPixel(a.x, a.y);
  Press(a.x, a.y);
  PumpUntilIdle();
  EXPECT_NE(ScreenPixel(a.x, a.y), before);
  Release(a.x, a.y);
  PumpUntilIdle();

  std::filesystem::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/toolkit-sample-frame.png"));
}

}  // namespace
