/*
 * Checks the widget tree without a window: hit tests, absolute rectangles, the ring of siblings,
 * destruction and the state bits of buttons. Widgets are made with new, placed with Move and
 * handed to AddChild; from then on the tree deletes them, and the tests only borrow the pointers.
 * Mouse events go in at the root through HitTest with a null window, so buttons skip their
 * repaints and m_nState is left to compare.
 */
#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyText.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace {

// Counts destructions so the test can see every descendant go exactly once.
struct CountingWidget : CEkEasyWnd {
  explicit CountingWidget(int* counter) : m_pCounter(counter) {}
  ~CountingWidget() override { ++*m_pCounter; }
  // Borrowed from the test; it must outlive the widget, whose destructor writes through it.
  int* m_pCounter;
};

// The coordinates are relative to the parent. Move runs before the child is attached, so its
// absolute rectangle is right only because AddChild works it out again.
CEkEasyWnd* At(CEkEasyWnd* parent, int x, int y, int w, int h) {
  auto* child = new CEkEasyWnd();
  child->Move(x, y, w, h);
  return parent->AddChild(child);
}

TEST(WidgetTree, HitTestPrefersLaterAndDeeperWidgets) {
  CEkEasyWnd root;
  root.Move(0, 0, 100, 100);
  CEkEasyWnd* a = At(&root, 10, 10, 50, 50);
  CEkEasyWnd* b = At(&root, 30, 30, 50, 50);
  CEkEasyWnd* grandchild = At(a, 0, 0, 10, 10);

  // The point lies in both a (10 to 60) and b (30 to 80).
  EXPECT_EQ(root.HitTest(nullptr, 40, 40, kEasyDown), b);           // overlap: added later wins
  EXPECT_EQ(root.HitTest(nullptr, 15, 15, kEasyDown), grandchild);  // deeper beats parent
  EXPECT_EQ(root.HitTest(nullptr, 25, 15, kEasyDown), a);
  EXPECT_EQ(root.HitTest(nullptr, 5, 5, kEasyDown), &root);
  EXPECT_EQ(root.HitTest(nullptr, 100, 50, kEasyDown), nullptr);  // right edge is exclusive

  a->m_bShow = 0;  // a hidden parent hides its shown children too
  EXPECT_EQ(root.HitTest(nullptr, 15, 15, kEasyDown), &root);
  EXPECT_FALSE(grandchild->IsShown());
}

TEST(WidgetTree, MoveAndReparentRecomputeTheWholeSubtree) {
  CEkEasyWnd root;
  CEkEasyWnd* child = At(&root, 5, 5, 20, 20);
  root.Move(10, 20, 200, 100);
  // Root's corner plus the child's own offset: 10 + 5 = 15 and 20 + 5 = 25.
  EXPECT_EQ(child->m_rcAbs.left, 15);
  EXPECT_EQ(child->m_rcAbs.top, 25);

  // A subtree built alone, then attached: every descendant's absolute place follows.
  auto* branch = new CEkEasyWnd();
  branch->Move(30, 40, 50, 50);
  CEkEasyWnd* leaf = At(branch, 1, 2, 3, 4);
  // While the branch has no parent its own position counts as absolute, hence 30 + 1.
  EXPECT_EQ(leaf->m_rcAbs.left, 31);
  child->AddChild(branch);
  EXPECT_EQ(leaf->m_rcAbs.left, 15 + 30 + 1);
  EXPECT_EQ(leaf->m_rcAbs.top, 25 + 40 + 2);

  // Moving it to another parent unlinks it from the first ring.
  CEkEasyWnd* other = At(&root, 100, 0, 50, 50);
  other->AddChild(branch);
  // The branch was the only child, so the first parent's ring is now empty and its head is null.
  EXPECT_EQ(child->m_pChild, nullptr);
  EXPECT_EQ(leaf->m_rcAbs.left, 110 + 30 + 1);
  // The point is (141, 62), the leaf's own top left corner, which is inclusive.
  EXPECT_EQ(root.HitTest(nullptr, 10 + 100 + 31, 20 + 0 + 42, kEasyDown), leaf);
}

TEST(WidgetTree, ChildrenKeepTheOrderTheyWereAdded) {
  CEkEasyWnd root;
  CEkEasyWnd* first = At(&root, 0, 0, 1, 1);
  CEkEasyWnd* second = At(&root, 0, 0, 1, 1);
  CEkEasyWnd* third = At(&root, 0, 0, 1, 1);
  // The parent points at the child added first, and the siblings form a closed ring, so the last
  // one is reached in one step through first->m_pPrev.
  EXPECT_EQ(root.m_pChild, first);
  EXPECT_EQ(first->m_pNext, second);
  EXPECT_EQ(second->m_pNext, third);
  EXPECT_EQ(third->m_pNext, first);
  EXPECT_EQ(first->m_pPrev, third);
}

TEST(WidgetTree, DestroyingARootDestroysEveryDescendantOnce) {
  int destroyed = 0;
  {
    // The inner block ends the root's life before the counter is read. Five widgets hang below it:
    // a, its two children, one grandchild and a second child of the root.
    CEkEasyWnd root;
    CEkEasyWnd* a = root.AddChild(new CountingWidget(&destroyed));
    a->AddChild(new CountingWidget(&destroyed));
    a->AddChild(new CountingWidget(&destroyed))->AddChild(new CountingWidget(&destroyed));
    root.AddChild(new CountingWidget(&destroyed));
  }
  EXPECT_EQ(destroyed, 5);
}

TEST(WidgetTree, RootHasNoBackgroundPainter) {
  CEkEasyWnd root;
  // Zero means nothing was painted; CEkEasyIcon::Draw relies on that answer to fall back to its
  // own image.
  EXPECT_EQ(root.PaintParentBackground(nullptr, nullptr), 0);
}

// Drives the button state machine without a window: repaints are skipped, state is what matters.
struct ButtonCase {
  const char* name;
  bool hasPressed;
  bool hasSelected;
  std::vector<std::pair<int, POINT>> events;  // event code, point
  // Compared with the whole of m_nState, so a bit not named here must be clear.
  int stateAfter;
};

// The pixels are left unfilled, as a button without a window only looks at whether a handle is
// null. The button that receives the bitmap deletes it.
HBITMAP Solid(int w, int h) {
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  DeleteDC(screen);
  return bmp;
}

TEST(WidgetTree, ButtonStateMachine) {
  // "on" falls inside the 30 by 30 button; "off" misses it but stays inside the 100 by 100 root.
  const POINT on{15, 15}, off{80, 80};
  const ButtonCase cases[] = {
      {"press shows pressed look", true, false, {{kEasyDown, on}}, CEkEasyButton::kArmed | CEkEasyButton::kPressedLook},
      {"no pressed image: only armed", false, false, {{kEasyDown, on}}, CEkEasyButton::kArmed},
      {"slide off drops the look, stays armed", true, false, {{kEasyDown, on}, {kEasyMove, off}}, CEkEasyButton::kArmed},
      {"slide back shows it again",
       true,
       false,
       {{kEasyDown, on}, {kEasyMove, off}, {kEasyMove, on}},
       CEkEasyButton::kArmed | CEkEasyButton::kPressedLook},
      {"release ends it", true, false, {{kEasyDown, on}, {kEasyMove, off}, {kEasyMove, on}, {kEasyUp, on}}, 0},
      {"release off disarms", true, false, {{kEasyDown, on}, {kEasyUp, off}}, 0},
      {"release on a radio selects", true, true, {{kEasyDown, on}, {kEasyUp, on}}, CEkEasyButton::kSelected},
      {"move without press does nothing", true, false, {{kEasyMove, on}}, 0},
  };
  for (const ButtonCase& c : cases) {
    // A new tree for each case, so no state bit carries over to the next.
    CEkEasyWnd root;
    root.Move(0, 0, 100, 100);
    auto* button = static_cast<CEkEasyButton*>(root.AddChild(
        new CEkEasyButton(Solid(30, 30), c.hasPressed ? Solid(30, 30) : nullptr, c.hasSelected ? Solid(30, 30) : nullptr)));
    button->Move(0, 0, 30, 30);
    for (const auto& [event, pt] : c.events) root.HitTest(nullptr, pt.x, pt.y, event);
    EXPECT_EQ(button->m_nState, c.stateAfter) << c.name;
  }
}

TEST(WidgetTree, RadioGroupSelectsOneAndPressReleaseAcrossButtonsSelectsNone) {
  CEkEasyWnd root;
  root.Move(0, 0, 200, 50);
  CEkEasyButton* radios[3];
  for (int i = 0; i < 3; ++i) {
    radios[i] = static_cast<CEkEasyButton*>(root.AddChild(new CEkEasyButton(Solid(40, 40), Solid(40, 40), Solid(40, 40))));
    // The buttons cover x from 0 to 40, 50 to 90 and 100 to 140, so the events at 60, 110 and 10
    // land on the second, third and first.
    radios[i]->Move(50 * i, 0, 40, 40);
  }
  radios[0]->Select(nullptr);
  root.HitTest(nullptr, 60, 10, kEasyDown);
  root.HitTest(nullptr, 60, 10, kEasyUp);
  EXPECT_EQ(radios[1]->m_nState, CEkEasyButton::kSelected);
  EXPECT_EQ(radios[0]->m_nState, 0);

  // Press on the third, release on the first: neither becomes selected, the second keeps it.
  root.HitTest(nullptr, 110, 10, kEasyDown);
  // The first button was never armed, so the release does not select it, and the third loses its
  // armed bit because the hit is not its own.
  root.HitTest(nullptr, 10, 10, kEasyUp);
  EXPECT_EQ(radios[2]->m_nState, 0);
  EXPECT_EQ(radios[0]->m_nState, 0);
  EXPECT_EQ(radios[1]->m_nState, CEkEasyButton::kSelected);
}

// Without a pressed image a press sets kArmed alone, and Reset acts only when the pressed look or
// the selection is set.
TEST(WidgetTree, ResetLeavesAnOnlyArmedButtonArmed) {
  CEkEasyButton button(Solid(10, 10), nullptr, nullptr);
  button.Move(0, 0, 10, 10);
  button.HitTest(nullptr, 5, 5, kEasyDown);
  ASSERT_EQ(button.m_nState, CEkEasyButton::kArmed);
  button.Reset(nullptr);
  EXPECT_EQ(button.m_nState, CEkEasyButton::kArmed);
}

}  // namespace
