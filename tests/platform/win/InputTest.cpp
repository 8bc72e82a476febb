/*
 * Drives the mouse, keyboard, close request and cursor through simulated input and checks which
 * window gets which message. The fixture's s_log records what the window procedures receive, and
 * s_hook lets a test step in first: a value it returns is the answer, while nullopt leaves the
 * message to the normal handling. Tests clear s_log after making their windows, so that creation
 * and activation messages do not mix with the input under test. Windows made later lie above
 * earlier ones, which the hit tests rely on.
 */
#include "WinFixture.h"

#include "platform/gdi/Region.h"
#include "platform/win/Input.h"

namespace {

// Mouse messages each window received, with client coordinates and the button flag.
struct Mouse {
  HWND hwnd;
  UINT message;
  int x, y;
  bool button;
  // Lets a whole log be compared with an expected list in one check.
  bool operator==(const Mouse&) const = default;
};

}  // namespace

class InputTest : public WinFixture {
 protected:
  std::vector<Mouse> MouseLog() {
    std::vector<Mouse> out;
    // The range takes in move, left button down and left button up, which have consecutive
    // numbers. The coordinate macros keep the sign, which matters under capture, when a point can
    // lie left of or above the window.
    for (const LoggedMessage& m : s_log)
      if (m.message >= WM_MOUSEMOVE && m.message <= WM_LBUTTONUP)
        out.push_back({m.hwnd, m.message, GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam), (m.wParam & MK_LBUTTON) != 0});
    return out;
  }
};

TEST_F(InputTest, CaptureKeepsTheMouseUntilReleased) {
  HWND a = Make({0, 0, 100, 100}, RGB(1, 1, 1));
  HWND b = Make({200, 0, 300, 100}, RGB(2, 2, 2));
  // Capture is taken and given up inside the window procedure, as a control does while it is
  // dragged.
  s_hook = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) SetCapture(h);
    if (m == WM_LBUTTONUP) ReleaseCapture();
    return std::nullopt;
  };
  s_log.clear();
  // The drag ends over b, but a holds the capture and gets the move and the release at 250, 50 in
  // its own client coordinates. Once the capture is gone, the move to 260, 40 reaches b as 60, 40,
  // because b starts at x 200.
  kestu::test::Drag(50, 50, 250, 50, 1);
  kestu::test::MoveTo(260, 40);
  // The button flag tells the state after the event, so it is set on the press and already clear
  // on the release.
  std::vector<Mouse> expected = {
      {a, WM_MOUSEMOVE, 50, 50, false}, {a, WM_LBUTTONDOWN, 50, 50, true}, {a, WM_MOUSEMOVE, 250, 50, true},
      {a, WM_LBUTTONUP, 250, 50, false}, {b, WM_MOUSEMOVE, 60, 40, false}};
  EXPECT_EQ(MouseLog(), expected);
  EXPECT_EQ(GetCapture(), nullptr);
  POINT pt;
  GetCursorPos(&pt);
  EXPECT_EQ(pt.x, 260);
  EXPECT_EQ(pt.y, 40);
}

TEST_F(InputTest, PointsGoToTheTopWindowThatTakesThem) {
  // A click raises the window it activates; this one must stay at the bottom.
  HWND under = Make({0, 0, 400, 400}, RGB(9, 9, 9), nullptr, WS_EX_NOACTIVATE);
  HWND keyed = Make({0, 0, 100, 100}, RGB(0, 0, 255), nullptr, WS_EX_LAYERED);
  SetLayeredWindowAttributes(keyed, RGB(255, 0, 0), 255, LWA_COLORKEY);
  // Left half of the keyed window in the key colour.
  HDC dc = GetDC(keyed);
  // Only x 0 to 49 gets the key colour, so 25 falls through to the window below and 75 does not.
  RECT left = {0, 0, 50, 100};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &left, red);
  DeleteObject(red);
  ReleaseDC(keyed, dc);
  HWND shaped = Make({200, 0, 300, 100}, RGB(3, 3, 3));
  // The region is in window coordinates: 0 to 50 covers 200 to 250 on the screen, so 225 hits and
  // 275 misses. The system owns the region after this call, so it is not deleted here.
  SetWindowRgn(shaped, CreateRectRgn(0, 0, 50, 100), TRUE);
  Make({0, 200, 100, 300}, RGB(4, 4, 4), nullptr, 0, WS_POPUP);  // created, never shown
  HWND see = Make({300, 200, 400, 300}, RGB(5, 5, 5));
  // Only this one window answers that it is transparent, and the others keep their normal hit
  // test.
  s_hook = [see](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == see && m == WM_NCHITTEST) return HTTRANSPARENT;
    return std::nullopt;
  };
  struct Case {
    const char* what;
    int x, y;
    HWND expected;
  };
  std::vector<Case> cases = {
      {"colour-key pixel is click-through", 25, 50, under},
      {"other pixels of the keyed window take the click", 75, 50, keyed},
      {"inside the window region", 225, 50, shaped},
      {"outside the window region", 275, 50, under},
      {"hidden windows take nothing", 50, 250, under},
      {"HTTRANSPARENT passes the point on", 350, 250, under},
      {"no window at all", 700, 450, nullptr},
  };
  for (const Case& c : cases) {
    s_log.clear();
    kestu::test::Press(c.x, c.y);
    // Each press is paired with a release, so no case starts with the button held down.
    kestu::test::Release(c.x, c.y);
    std::vector<Mouse> log = MouseLog();
    // The first mouse message names the window that took the point, and an empty log means that
    // none did.
    HWND got = log.empty() ? nullptr : log.front().hwnd;
    EXPECT_EQ(got, c.expected) << c.what;
    // WindowFromPoint has an answer of its own in one case: at x 350 it names the transparent
    // window, although the mouse messages pass on to the one below.
    EXPECT_EQ(WindowFromPoint({c.x, c.y}), c.expected == under && c.x == 350 ? see : c.expected) << c.what;
  }
}

TEST_F(InputTest, HitTestAndCursorComeBeforeTheButton) {
  HWND h = Make({10, 10, 110, 110}, RGB(1, 1, 1));
  s_log.clear();
  kestu::test::Press(20, 30);
  std::vector<LoggedMessage> seen;
  for (const LoggedMessage& m : s_log)
    if (m.message == WM_NCHITTEST || m.message == WM_SETCURSOR || m.message == WM_LBUTTONDOWN) seen.push_back(m);
  // Exactly three also means that a press asks for the hit test and the cursor once each.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_NCHITTEST));
  EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 20) << "screen coordinates";
  EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_SETCURSOR));
  EXPECT_EQ(seen[1].wParam, reinterpret_cast<WPARAM>(h));
  // The low word carries the hit-test result and the high word the mouse message that led to the
  // cursor request.
  EXPECT_EQ(LOWORD(seen[1].lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(seen[1].lParam), WM_LBUTTONDOWN);
  EXPECT_EQ(seen[2].message, static_cast<UINT>(WM_LBUTTONDOWN));
  // The window starts at 10, 10, so screen point 20, 30 becomes 10, 20.
  EXPECT_EQ(GET_X_LPARAM(seen[2].lParam), 10) << "client coordinates";
  EXPECT_EQ(GET_Y_LPARAM(seen[2].lParam), 20);
  EXPECT_EQ(GetForegroundWindow(), h) << "a press activates the window";
  kestu::test::Release(20, 30);
}

TEST_F(InputTest, KeysGoToTheFocusWindowWithVirtualKeyCodes) {
  // Both windows cover the same spot, so focus alone decides where the keys go.
  HWND a = Make({0, 0, 10, 10}, 0);
  HWND b = Make({0, 0, 10, 10}, 0);
  SetFocus(b);
  EXPECT_EQ(GetFocus(), b);
  s_log.clear();
  kestu::test::KeyDown(VK_LEFT);
  kestu::test::KeyDown(VK_LEFT);  // auto-repeat: previous state set
  kestu::test::KeyUp(VK_LEFT);
  kestu::test::Key('A');
  std::vector<LoggedMessage> keys;
  for (const LoggedMessage& m : s_log)
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR) keys.push_back(m);
  // The arrow key gives down, down, up and no character. The letter gives down, character, up,
  // which makes six.
  ASSERT_EQ(keys.size(), 6u);
  for (const LoggedMessage& m : keys) EXPECT_EQ(m.hwnd, b);
  EXPECT_EQ(keys[0].wParam, 37u);
  // Bit 30 holds the key's previous state, clear on the first press and set on the repeat. Bit 31,
  // checked on the release, marks a key going up.
  EXPECT_EQ(keys[0].lParam & (1 << 30), 0);
  EXPECT_NE(keys[1].lParam & (1 << 30), 0);
  EXPECT_EQ(keys[2].message, static_cast<UINT>(WM_KEYUP));
  EXPECT_NE(static_cast<DWORD>(keys[2].lParam) & 0x80000000u, 0u);
  EXPECT_EQ(keys[4].message, static_cast<UINT>(WM_CHAR));
  // The key code is the capital letter, but the character is small because Shift is not held.
  EXPECT_EQ(keys[4].wParam, static_cast<WPARAM>(u'a'));
  SetFocus(a);
  EXPECT_EQ(Sequence(b, {WM_KILLFOCUS}).size(), 1u);
  EXPECT_EQ(Sequence(a, {WM_SETFOCUS}).size(), 1u);
}

TEST_F(InputTest, ClosingTheHostClosesTheMainWindow) {
  HWND main = Make({0, 0, 800, 480}, 0);
  // Tied to main, so it must go when main is destroyed, without a WM_CLOSE of its own.
  HWND other = Make({0, 0, 10, 10}, 0, main);
  kestu::InputClose();
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(Count(main, WM_CLOSE), 1);
  EXPECT_EQ(Count(other, WM_CLOSE), 0);
  EXPECT_FALSE(IsWindow(main)) << "the default procedure destroys on WM_CLOSE";
  EXPECT_FALSE(IsWindow(other));
}

TEST_F(InputTest, CursorDisplayCounter) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  SetCursor(arrow);
  EXPECT_TRUE(kestu::CurrentCursor().m_bVisible);
  // The counter starts at 0 and the cursor shows while it is 0 or more. Two hides take it to -2,
  // so one show is not enough to bring the cursor back.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(kestu::CurrentCursor().m_bVisible);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_FALSE(kestu::CurrentCursor().m_bVisible);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(kestu::CurrentCursor().m_bVisible);
  // The arrow is a shared system cursor: destroying it reports success, yet it stays current, as
  // the next call shows by returning it.
  EXPECT_TRUE(DestroyCursor(arrow));
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_FALSE(kestu::CurrentCursor().m_bVisible) << "no cursor shape, nothing shown";
  SetCursor(arrow);
}
