// The tree's nodes and visible rows: display order through insert, delete, expand, collapse and sort,
// the cursor and mark rules, capacity, scrolling and bad input.
#include "toolkit/CEkEasyTree.h"

#include "platform/base/WideText.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Node = CEkEasyTree::Node;

// Checks the node structure of CEkEasyTree and the rows it shows, with null handles and no canvas.
// The rows are the tree flattened: a node has one while its ancestors are expanded, and m_nIndex
// holds its number, or -1 while it is hidden. Fixture builds a known tree and finds nodes by their
// text, so expected rows can be written as a string such as "A A1 A2 B C". The table test makes a
// new Fixture for each case, and the capacity and paging tests fill plain trees of their own.
std::vector<std::string> g_released;  // texts of the nodes the release callback saw, in order

// Copies the text during the call, so the tree has to call back before it frees the node's text.
void RecordRelease(Node* pNode) { g_released.push_back(kestu::WideToUtf8(pNode->m_pszText)); }

// A 24-pixel-row tree, 6 rows high:
//   A (A1, A2 (A2a)), B (B1), C (C1)     all collapsed
struct Fixture {
  Fixture() : tree(std::make_unique<CEkEasyTree>()) {
    tree->Move(0, 0, 200, 6 * 24);
    // Parents have to be added before their children: a name not yet in the map gives null, and a
    // null parent means the top level.
    Add(nullptr, "A"), Add(nullptr, "B"), Add(nullptr, "C");
    Add(n["A"], "A1"), Add(n["A"], "A2"), Add(n["A2"], "A2a"), Add(n["B"], "B1"), Add(n["C"], "C1");
    tree->m_pfnRelease = RecordRelease;
  }
  // The 1 makes the node expandable. The map is not told about deletions, so a test must not look
  // into a node it has deleted. Texts have to be unique, or the later node replaces the earlier
  // one in the map.
  Node* Add(Node* parent, const std::string& text) {
    Node* node = tree->InsertNode(parent, kestu::Utf8ToWide(text).c_str(), 1);
    n[text] = node;
    return node;
  }
  // The visible rows, each as its text.
  std::string Visible() const {
    std::string out;
    // Also checks that the index stored in each node matches its row, so comparing the rows tests
    // the renumbering as well.
    for (int i = 0; i < tree->GetVisibleCount(); ++i) {
      const Node* node = tree->GetNodeAt(i);
      EXPECT_EQ(node->m_nIndex, i);
      if (i) out += ' ';
      out += kestu::WideToUtf8(node->m_pszText);
    }
    return out;
  }
  int At(const std::string& text) { return n[text]->m_nIndex; }
  std::unique_ptr<CEkEasyTree> tree;
  std::map<std::string, Node*> n;
};

enum class Op { Expand, Collapse, Delete, DeleteChildren, Insert, DeleteAll, Sort, SortDown };

// An empty node name becomes null, which stands for the top level in Insert and in the sorts.
struct TreeCase {
  const char* name;
  std::vector<std::string> expand;  // expanded first, in this order
  std::string cursor, mark;         // nodes holding them before the operation ("" for none)
  Op op;
  std::string node;
  BOOL result;
  std::string visible;              // rows afterwards
  std::string cursorAfter, markAfter;  // "" for -1
};

// Collapsing over the cursor or mark moves it to the collapsed node. Deleting sends the cursor to
// the row that fills the gap: in A A1 A2 A2a B C with the cursor on A2a, deleting A puts it on B,
// and with nothing below it goes to the last row left. A mark whose node is deleted is cleared.
// With A2 open, a new child of A goes after A2a, behind the whole subtree. Sorting a collapsed
// node returns 1 although no row changes.
TEST(EasyTree, VisibleRowsCursorAndMarkFollowEveryChange) {
  const TreeCase cases[] = {
      {"expand above the cursor", {}, "B", "C", Op::Expand, "A", 1, "A A1 A2 B C", "B", "C"},
      {"expand below the cursor", {}, "A", "A", Op::Expand, "B", 1, "A B B1 C", "A", "A"},
      {"expand brings back an expanded grandchild", {"A2"}, "C", "", Op::Expand, "A", 1, "A A1 A2 A2a B C", "C", ""},
      {"expand twice adds nothing", {"A"}, "B", "", Op::Expand, "A", 0, "A A1 A2 B C", "B", ""},
      {"expand a childless node", {"A"}, "A1", "", Op::Expand, "A1", 0, "A A1 A2 B C", "A1", ""},
      {"collapse with the cursor inside", {"A", "A2"}, "A2a", "B", Op::Collapse, "A", 1, "A B C", "A", "B"},
      {"collapse with the mark inside", {"A"}, "C", "A2", Op::Collapse, "A", 1, "A B C", "C", "A"},
      {"collapse twice", {}, "A", "", Op::Collapse, "A", 0, "A B C", "A", ""},
      {"collapse an inner node", {"A", "A2"}, "A", "", Op::Collapse, "A2", 1, "A A1 A2 B C", "A", ""},
      {"delete the cursor node", {}, "B", "", Op::Delete, "B", 1, "A C", "C", ""},
      {"delete the last node under the cursor", {}, "C", "", Op::Delete, "C", 1, "A B", "B", ""},
      {"delete above the cursor", {"A"}, "C", "B", Op::Delete, "A", 1, "B C", "C", "B"},
      {"delete an expanded node holding the cursor", {"A", "A2"}, "A2a", "", Op::Delete, "A", 1, "B C", "B", ""},
      {"delete an expanded subtree at the end", {"C"}, "C1", "C", Op::Delete, "C", 1, "A B", "B", ""},
      {"delete the marked node", {}, "A", "B", Op::Delete, "B", 1, "A C", "A", ""},
      {"delete a hidden node", {}, "B", "C", Op::Delete, "A2", 1, "A B C", "B", "C"},
      {"delete children of an expanded node", {"A", "A2"}, "A2a", "C", Op::DeleteChildren, "A", 1, "A B C", "B", "C"},
      {"insert under an expanded node above the cursor", {"A"}, "B", "C", Op::Insert, "A", 1, "A A1 A2 new B C", "B", "C"},
      {"insert after an expanded last child", {"A", "A2"}, "B", "", Op::Insert, "A", 1, "A A1 A2 A2a new B C", "B", ""},
      {"insert under a collapsed node", {}, "B", "", Op::Insert, "A", 1, "A B C", "B", ""},
      {"insert at the top level", {}, "B", "C", Op::Insert, "", 1, "A B C new", "B", "C"},
      {"sort keeps the cursor on its node", {"A"}, "A2", "A1", Op::SortDown, "A", 1, "A A2 A1 B C", "A2", "A1"},
      {"sort the top level", {"A"}, "B", "", Op::SortDown, "", 1, "C B A A1 A2", "B", ""},
      {"sort a single child", {"A"}, "B", "", Op::Sort, "A2", 0, "A A1 A2 B C", "B", ""},
      {"sort a collapsed node", {}, "B", "", Op::SortDown, "A", 1, "A B C", "B", ""},
      {"clear", {"A"}, "B", "C", Op::DeleteAll, "", 1, "", "", ""},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Expanding works on hidden nodes too: opening A2 inside a closed A shows nothing yet, but
    // opening A later brings A2a along. This comes before the cursor and mark are set, as they
    // need nodes that have a row.
    for (const std::string& e : c.expand) f.tree->ExpandNode(f.n[e]);
    if (!c.cursor.empty()) {
      ASSERT_EQ(f.tree->SetCursor(nullptr, nullptr, f.At(c.cursor), 0), f.At(c.cursor));
    }
    if (!c.mark.empty()) {
      ASSERT_EQ(f.tree->SetMark(f.At(c.mark)), f.At(c.mark));
    }
    Node* node = c.node.empty() ? nullptr : f.n[c.node];
    // The delete calls are not asked for a result, so their cases expect this 1.
    BOOL result = 1;
    switch (c.op) {
      case Op::Expand: result = f.tree->ExpandNode(node); break;
      case Op::Collapse: result = f.tree->CollapseNode(node); break;
      case Op::Delete: f.tree->DeleteNode(node); break;
      case Op::DeleteChildren: f.tree->DeleteChildren(node); break;
      case Op::Insert: result = f.tree->InsertNode(node, u"new", 0) != nullptr; break;
      case Op::DeleteAll: f.tree->DeleteAllNodes(); break;
      case Op::Sort: result = f.tree->SortChildren(node, 1); break;
      case Op::SortDown: result = f.tree->SortChildren(node, 0); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(f.Visible(), c.visible);
    const Node* cursor = f.tree->GetCursorNode();
    EXPECT_EQ(cursor ? kestu::WideToUtf8(cursor->m_pszText) : "", c.cursorAfter);
    // Without a mark the index is -1, for which GetNodeAt returns null.
    const Node* mark = f.tree->GetNodeAt(f.tree->GetMark());
    EXPECT_EQ(mark ? kestu::WideToUtf8(mark->m_pszText) : "", c.markAfter);
  }
}

TEST(EasyTree, InsertedUnderACollapsedNodeShowsOnExpandInSiblingOrder) {
  Fixture f;
  // New nodes go behind their siblings whatever their text, so the rows read B1 B2 B0 until the
  // sort puts B0 first.
  f.Add(f.n["B"], "B2"), f.Add(f.n["B"], "B0");
  EXPECT_EQ(f.Visible(), "A B C");
  EXPECT_EQ(f.n["B2"]->m_nIndex, -1);
  f.tree->ExpandNode(f.n["B"]);
  EXPECT_EQ(f.Visible(), "A B B1 B2 B0 C");
  EXPECT_EQ(f.n["B0"]->m_nDepth, 1);
  f.tree->SortChildren(f.n["B"], 1);
  EXPECT_EQ(f.Visible(), "A B B0 B1 B2 C");
}

TEST(EasyTree, DeletingASubtreeReleasesEachNodeOnceChildrenFirst) {
  Fixture f;
  f.tree->ExpandNode(f.n["A"]);
  // Fixtures destroyed by earlier tests leave their texts here.
  g_released.clear();
  f.tree->DeleteNode(f.n["A"]);
  // A, A1, A2 and A2a: the last has no row, as A2 is collapsed, and must be released all the same.
  // The order checks rely on this count, because pos returns the size, 4, for a text it cannot
  // find.
  ASSERT_EQ(g_released.size(), 4u);
  auto pos = [&](const std::string& t) { return std::find(g_released.begin(), g_released.end(), t) - g_released.begin(); };
  // Children have to go before their parent. The order of the siblings A1 and A2 is left open.
  EXPECT_LT(pos("A2a"), pos("A2"));
  EXPECT_LT(pos("A2"), pos("A"));
  EXPECT_LT(pos("A1"), pos("A"));
  EXPECT_EQ(f.n["B"], f.tree->GetFirstNode());
  g_released.clear();
  f.tree.reset();  // the rest, and the root last
  // These are B, B1, C, C1 and the root, whose text is empty.
  EXPECT_EQ(g_released.size(), 5u);
  EXPECT_EQ(g_released.back(), "");
}

TEST(EasyTree, LastChildGoneLeavesTheParentCollapsed) {
  Fixture f;
  f.tree->ExpandNode(f.n["B"]);
  f.tree->DeleteNode(f.n["B1"]);
  // If the node stayed expanded without children, B9 would show up as soon as it was added. As it
  // is, the next ExpandNode has something to do and returns 1.
  EXPECT_FALSE(f.tree->IsExpanded(f.n["B"]));
  f.Add(f.n["B"], "B9");
  EXPECT_EQ(f.Visible(), "A B C");
  EXPECT_EQ(f.tree->ExpandNode(f.n["B"]), 1);
  EXPECT_EQ(f.Visible(), "A B B9 C");
}

TEST(EasyTree, FindChildIgnoresTheCaseOfLatinLetters) {
  CEkEasyTree tree;
  Node* music = tree.InsertNode(nullptr, u"Music", 1);
  Node* korean = tree.InsertNode(music, u"\uC74C\uC545", 0);
  EXPECT_EQ(tree.FindChild(nullptr, u"MUSIC"), music);
  EXPECT_EQ(tree.FindChild(music, u"\uC74C\uC545"), korean);
  // The search covers the children of the given node and not the node itself, so Music is not
  // found under Music. A node without children gives null.
  EXPECT_EQ(tree.FindChild(music, u"music"), nullptr);
  EXPECT_EQ(tree.FindChild(korean, u"x"), nullptr);
}

TEST(EasyTree, NewNodesAreRefusedOnlyWhenTheyWouldPassTheVisibleCapacity) {
  CEkEasyTree tree;
  Node* folder = tree.InsertNode(nullptr, u"folder", 1);
  // Counts from 1 because the folder already takes a row.
  for (int i = 1; i < CEkEasyTree::kMaxVisible; ++i) ASSERT_NE(tree.InsertNode(nullptr, u"row", 0), nullptr);
  EXPECT_EQ(tree.InsertNode(nullptr, u"row 1001", 0), nullptr);
  EXPECT_EQ(tree.GetVisibleCount(), CEkEasyTree::kMaxVisible);
  // A collapsed folder still takes children, and opening it shows them all rather than some.
  for (int i = 0; i < 50; ++i) ASSERT_NE(tree.InsertNode(folder, u"sub", 0), nullptr);
  // The limit applies to inserting and not to expanding, so the 50 hidden children take the count
  // past it. With the folder open, another child would be one more row and is refused.
  EXPECT_EQ(tree.ExpandNode(folder), 1);
  EXPECT_EQ(tree.GetVisibleCount(), CEkEasyTree::kMaxVisible + 50);
  EXPECT_EQ(tree.InsertNode(folder, u"one more shown", 0), nullptr);
  tree.CollapseNode(folder);
  EXPECT_EQ(tree.GetVisibleCount(), CEkEasyTree::kMaxVisible);
}

TEST(EasyTree, PagesStopAtBothEndsAndTheCursorScrollsIntoView) {
  CEkEasyTree tree;
  tree.Move(0, 0, 200, 6 * 24);
  for (int i = 0; i < 10; ++i) tree.InsertNode(nullptr, u"row", 0);
  EXPECT_EQ(tree.GetPageSlots(), 6);
  EXPECT_EQ(tree.PageUp(nullptr, nullptr), 0);
  EXPECT_EQ(tree.PageDown(nullptr, nullptr), 1);
  // Rows 6 to 9 are left on this page. Another page would start at 12, past the end, so the next
  // call returns 0 and the top stays.
  EXPECT_EQ(tree.GetTop(), 6);
  EXPECT_EQ(tree.PageDown(nullptr, nullptr), 0);
  EXPECT_EQ(tree.PageUp(nullptr, nullptr), 1);
  EXPECT_EQ(tree.GetTop(), 0);
  EXPECT_EQ(tree.SetCursor(nullptr, nullptr, 8, 1), 8);
  // Row 8 goes into the last of the six slots, which gives 8 - 5 = 3. Row 1 then lies above the
  // page and becomes the top row itself.
  EXPECT_EQ(tree.GetTop(), 3);
  EXPECT_EQ(tree.SetCursor(nullptr, nullptr, 1, 1), 1);
  EXPECT_EQ(tree.GetTop(), 1);
  // A partial last slot still counts: 5.5 rows high gives 6 slots.
  tree.Move(0, 0, 200, 6 * 24 - 12);
  EXPECT_EQ(tree.GetPageSlots(), 6);
  // Deleting rows past the top pages back instead of showing nothing.
  tree.PageDown(nullptr, nullptr);
  while (tree.GetFirstNode()->m_pNext != tree.GetFirstNode()) tree.DeleteNode(tree.GetFirstNode()->m_pPrev);
  // Siblings form a ring: the first node's m_pPrev is the last one, and a node on its own is its
  // own m_pNext. The loop therefore deletes from the end until one row is left, and that row has
  // to be in view.
  EXPECT_EQ(tree.GetTop(), 0);
}

TEST(EasyTree, BadInputIsIgnored) {
  Fixture f;
  Node* hidden = f.n["A2a"];
  // This node lies under two collapsed parents and has no row for the cursor. The root has none
  // either.
  EXPECT_EQ(f.tree->SetCursorNode(nullptr, nullptr, hidden, 1), -1);
  EXPECT_EQ(f.tree->SetCursorNode(nullptr, nullptr, nullptr, 1), -1);
  EXPECT_EQ(f.tree->SetCursorNode(nullptr, nullptr, f.tree->GetRoot(), 1), -1);
  // Three rows are visible, so 3 is the first index past the end.
  for (int bad : {-1, 3, 1000, -100000}) {
    EXPECT_EQ(f.tree->SetCursor(nullptr, nullptr, bad, 1), -1);
    EXPECT_EQ(f.tree->GetNodeAt(bad), nullptr);
    EXPECT_EQ(f.tree->DrawRow(nullptr, nullptr, bad), 0);
  }
  EXPECT_EQ(f.tree->SetMark(3), -1);
  EXPECT_EQ(f.tree->ExpandNode(nullptr), 0);
  EXPECT_EQ(f.tree->CollapseNode(f.tree->GetRoot()), 0);
  f.tree->DeleteNode(nullptr);
  // The root holds the top-level nodes, so deleting it has to be ignored; the rows are compared
  // below to show that A, B and C are still there.
  f.tree->DeleteNode(f.tree->GetRoot());
  f.tree->SetNodeData(nullptr, 5);
  EXPECT_EQ(f.tree->GetNodeData(nullptr), 0);
  EXPECT_EQ(f.Visible(), "A B C");

  CEkEasyTree empty;
  empty.Move(0, 0, 100, 100);
  EXPECT_EQ(empty.GetCursor(), -1);
  EXPECT_EQ(empty.GetCursorNode(), nullptr);
  EXPECT_EQ(empty.GetFirstNode(), nullptr);
  EXPECT_EQ(empty.SortChildren(nullptr, 1), 0);
  EXPECT_EQ(empty.PageDown(nullptr, nullptr), 0);
  // The point lies inside the 100 by 100 area, so it is the missing row that makes this -1.
  EXPECT_EQ(empty.HitNode(10, 10), -1);
  EXPECT_EQ(empty.HitGlyph(10, 10), nullptr);
  EXPECT_EQ(empty.InsertNode(nullptr, nullptr, 0)->m_pszText[0], 0);  // a null text is an empty one
}

}  // namespace
