/*
 * Checks how windows stack by reading the list the compositor draws from. TopFirst reduces that
 * list to the windows under test, so an expectation is a plain vector of handles with the front
 * window first. One test drives an owner chain and an unrelated window through a run of position
 * changes, each starting from the order the previous one left. The other covers two windows with
 * the same owner, and what minimising that owner does to them.
 */
#include "WinFixture.h"

#include "platform/win/ComposeList.h"

namespace {

// Screen order, top first, of the given windows.
std::vector<HWND> TopFirst(const std::vector<HWND>& among) {
  std::vector<HWND> out;
  auto items = kestu::ComposeListBottomToTop();
  // The list runs bottom to top, so it is walked backwards. A window that the list leaves out is
  // simply absent from the result.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (std::find(among.begin(), among.end(), it->m_hWnd) != among.end()) out.push_back(it->m_hWnd);
  return out;
}

}  // namespace

class ZOrderTest : public WinFixture {};

TEST_F(ZOrderTest, OwnedWindowsStayAboveTheirOwnersAndTopmostAboveTheRest) {
  HWND main = Make({0, 0, 800, 480}, RGB(1, 1, 1));
  HWND movie = Make({0, 0, 800, 480}, RGB(2, 2, 2), main);
  HWND caption = Make({0, 0, 800, 400}, RGB(3, 3, 3), movie);
  HWND other = Make({100, 100, 200, 200}, RGB(4, 4, 4));
  std::vector<HWND> all = {main, movie, caption, other};
  // The unowned window created last is on top; the owner chain keeps its order below it.
  EXPECT_EQ(TopFirst(all), (std::vector<HWND>{other, caption, movie, main}));

  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<HWND> expected;
  };
  // The steps build on each other and cannot be reordered: raising main in the fourth step proves
  // something only because the third made other topmost.
  std::vector<Step> steps = {
      {"raising the owner brings the chain up, owned ones still above",
       [&] { SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, {caption, movie, main, other}},
      {"activating the bottom of the chain keeps it above its owner",
       [&] { SetForegroundWindow(movie); }, {caption, movie, main, other}},
      {"a topmost window is above every other",
       [&] { SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, {other, caption, movie, main}},
      {"raising a normal window does not pass a topmost one",
       [&] { SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, {other, caption, movie, main}},
      {"an owner made topmost takes its owned windows into the topmost band",
       [&] { SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, {caption, movie, main, other}},
      {"not-topmost places it above all normal windows, below the topmost",
       [&] { SetWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, {other, caption, movie, main}},
      {"bottom sends the chain below the others", [&] {
         // Here other is still topmost from the third step, so it must leave that band before main
         // and its chain can be seen to drop below it.
         SetWindowPos(other, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
         SetWindowPos(main, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
       }, {other, caption, movie, main}},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(TopFirst(all), s.expected) << s.what;
  }
  EXPECT_EQ(GetWindowLong(main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(ZOrderTest, SiblingsOfOneOwnerOrderAmongThemselves) {
  HWND owner = Make({0, 0, 800, 480}, RGB(1, 1, 1));
  HWND a = Make({0, 0, 100, 100}, RGB(2, 2, 2), owner);
  HWND b = Make({0, 0, 100, 100}, RGB(3, 3, 3), owner);
  EXPECT_EQ(TopFirst({owner, a, b}), (std::vector<HWND>{b, a, owner}));
  // The second argument is the window to be placed behind, so b moves from just above a to just
  // below it.
  SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(TopFirst({owner, a, b}), (std::vector<HWND>{a, b, owner}));
  // Minimising the owner takes its owned windows off the screen; restoring brings them back.
  ShowWindow(owner, SW_MINIMIZE);
  EXPECT_TRUE(TopFirst({owner, a, b}).empty());
  // Being visible is the window's own state, which survives the owner's minimising even though the
  // window is no longer composed.
  EXPECT_TRUE(IsWindowVisible(a));
  ShowWindow(owner, SW_RESTORE);
  EXPECT_EQ(TopFirst({owner, a, b}).size(), 3u);
}
