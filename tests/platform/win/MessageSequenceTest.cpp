/*
 * Checks which messages a window procedure receives, and in what order, as windows are created,
 * shown, resized, moved, hidden and destroyed. Each test acts through Win32 calls and then reads
 * s_log, the record of messages that the fixture keeps, either through Sequence for one window or
 * directly where several windows matter. Two tests also set s_hook, to answer a message themselves
 * or to look at its arguments. The log is cleared just before an action wherever earlier messages
 * would blur the result.
 */
#include "WinFixture.h"

namespace {

// Selects the messages to compare but does not set their order, which comes from the log: hiding
// expects WM_KILLFOCUS before WM_ACTIVATE, though they stand the other way round here.
const std::vector<UINT> kLifeCycle = {WM_NCCREATE, WM_CREATE,    WM_SIZE,       WM_MOVE,    WM_SHOWWINDOW,
                                      WM_ACTIVATE, WM_SETFOCUS,  WM_KILLFOCUS,  WM_DESTROY, WM_NCDESTROY,
                                      WM_PAINT,    WM_ERASEBKGND};

}  // namespace

class MessageSequenceTest : public WinFixture {};

TEST_F(MessageSequenceTest, LifeCycleSequences) {
  struct Case {
    const char* what;
    std::function<HWND()> act;  // returns the window whose messages are compared
    std::vector<UINT> expected;
  };
  // Shared by reference between the cases, so they must run in table order: each one starts from
  // the window state the case before it left.
  HWND kept = nullptr;
  std::vector<Case> cases = {
      {"create hidden",
       [&] {
         kept = CreateWindowEx(0, u"TestWindow", u"a", WS_POPUP, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
         return kept;
       },
       {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}},
      {"show: activation and focus, then one paint with erase",
       [&] {
         ShowWindow(kept, SW_SHOW);
         kestu::test::PumpUntilIdle();
         return kept;
       },
       {WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS, WM_PAINT, WM_ERASEBKGND}},
      {"show again: nothing new but no repaint either",
       [&] {
         ShowWindow(kept, SW_SHOWNA);
         kestu::test::PumpUntilIdle();
         return kept;
       },
       {}},
      {"resize: size and a full repaint",
       [&] {
         // SWP_NOMOVE makes the two zeros count for nothing, so no WM_MOVE is expected.
         SetWindowPos(kept, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         kestu::test::PumpUntilIdle();
         return kept;
       },
       {WM_SIZE, WM_PAINT, WM_ERASEBKGND}},
      {"move: no repaint",
       [&] {
         // The size is the 400 x 300 that the resize case left, so only the position changes. No
         // WM_PAINT is expected even though the last argument asks for a repaint.
         MoveWindow(kept, 50, 60, 400, 300, TRUE);
         kestu::test::PumpUntilIdle();
         return kept;
       },
       {WM_MOVE}},
      {"hide: focus and activation go",
       [&] {
         ShowWindow(kept, SW_HIDE);
         return kept;
       },
       {WM_SHOWWINDOW, WM_KILLFOCUS, WM_ACTIVATE}},
      {"destroy", [&] {
         DestroyWindow(kept);
         // The handle is dead by now but still picks out this window's entries in the log.
         return kept;
       }, {WM_DESTROY, WM_NCDESTROY}},
      {"create visible", [&] {
         kept = CreateWindowEx(0, u"TestWindow", u"b", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
         // There is no pump here, so the expected list stops at WM_SETFOCUS, before any WM_PAINT.
         return kept;
       }, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}},
  };
  for (const Case& c : cases) {
    s_log.clear();
    HWND h = c.act();
    EXPECT_EQ(Sequence(h, kLifeCycle), c.expected) << c.what;
  }
}

TEST_F(MessageSequenceTest, DestroyingAnOwnerDestroysOwnedWindowsFirst) {
  HWND owner = Make({0, 0, 100, 100}, RGB(1, 2, 3));
  HWND owned = Make({0, 0, 50, 50}, RGB(4, 5, 6), owner);
  // Gives the owner the focus to lose, so that its WM_KILLFOCUS can be placed between the end of
  // the owned window and its own WM_DESTROY.
  SetFocus(owner);
  s_log.clear();
  EXPECT_TRUE(DestroyWindow(owner));
  std::vector<std::pair<HWND, UINT>> seen;
  // Collects from both windows into one list, because Sequence looks at a single window and would
  // lose the order between them.
  for (const LoggedMessage& m : s_log)
    if (m.message == WM_DESTROY || m.message == WM_NCDESTROY || m.message == WM_KILLFOCUS) seen.push_back({m.hwnd, m.message});
  std::vector<std::pair<HWND, UINT>> expected = {
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {owner, WM_KILLFOCUS}, {owner, WM_DESTROY}, {owner, WM_NCDESTROY}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(DestroyWindow(owner));
}

TEST_F(MessageSequenceTest, CreateRefusedByTheProcedureGivesNoWindow) {
  s_hook = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Answering WM_CREATE with -1 makes CreateWindowEx destroy the window and return null.
    if (m == WM_CREATE) return -1;
    return std::nullopt;
  };
  HWND h = CreateWindowEx(0, u"TestWindow", u"x", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(h, nullptr);
  ASSERT_FALSE(s_log.empty());
  // The caller got no handle, so the one that was tried is taken from the first logged message.
  HWND tried = s_log.front().hwnd;
  EXPECT_FALSE(IsWindow(tried));
  EXPECT_EQ(Sequence(tried, kLifeCycle), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  // A class that does not exist and an owner that does not exist both fail.
  EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowEx(0, u"TestWindow", u"", WS_POPUP, 0, 0, 1, 1, tried, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(MessageSequenceTest, CreateStructCarriesTheCreationArguments) {
  CREATESTRUCT seen{};
  std::u16string title;
  int param = 7;
  s_hook = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_CREATE) {
      // The structure is valid only while the message is handled, so it is copied. That copies
      // just the pointer to the name, hence the separate string for the title.
      seen = *reinterpret_cast<CREATESTRUCT*>(l);
      title = seen.lpszName;
    }
    return std::nullopt;
  };
  HWND owner = Make({0, 0, 10, 10}, 0);
  HWND h = CreateWindowEx(WS_EX_TOPMOST, u"TestWindow", u"kestu Cam", WS_POPUP | WS_SYSMENU, 5, 6, 70, 80, owner,
                          nullptr, nullptr, &param);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(seen.lpCreateParams, &param);
  EXPECT_EQ(seen.hwndParent, owner);
  EXPECT_EQ(seen.x, 5);
  EXPECT_EQ(seen.y, 6);
  EXPECT_EQ(seen.cx, 70);
  EXPECT_EQ(seen.cy, 80);
  EXPECT_EQ(static_cast<DWORD>(seen.style), WS_POPUP | WS_SYSMENU);
  EXPECT_EQ(seen.dwExStyle, WS_EX_TOPMOST);
  EXPECT_EQ(title, u"kestu Cam");
}
