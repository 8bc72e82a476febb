/*
 * Runs the folder listing, the play list store and the tree rules against real list and tree
 * widgets, through the adapters that join the two sides. Each test acts on the library side and
 * then reads the widget back: row texts, icons, cursor, mark and the data kept behind a row or
 * node. Folders are made on disk first, since both the listing and the tree read them from there.
 */
#include "foundation/FoundationGlobals.h"
#include "library/CBrowserListRows.h"
#include "library/CFolderTreeNodes.h"
#include "library/CPlayListWidgets.h"
#include "library/DriveScan.h"
#include "library/ShellFolders.h"
#include "platform/sys/SpecialFolders.h"
#include "tests/library/LibraryFixture.h"

#include <filesystem>
#include <memory>

namespace kestu::test {
namespace {

using Texts = std::vector<std::u16string>;

// Takes the first column of each row in display order, so one comparison covers content, order and
// count.
Texts WidgetTexts(const CEkEasyList& list) {
  Texts texts;
  for (int row = 0; row < list.GetCount(); ++row) texts.push_back(list.GetItemTexts(row)[0]);
  return texts;
}

TEST_F(LibraryTest, AListingFillsTheBrowsersListWidget) {
  // x.txt is there to be left out. The expected order puts the folder first and sorts the files,
  // although b.mp3 is made before a.avi.
  Make(Fresh("widget"), {"sub/", "b.mp3", "a.avi", "x.txt"});
  auto widget = std::make_unique<CEkEasyList>();
  CBrowserListRows rows(*widget);
  const std::u16string folder = u"C:\\widget";
  ListFolder(rows, &folder, TRUE, TRUE);
  EXPECT_EQ(WidgetTexts(*widget), (Texts{u"sub", u"a.avi", u"b.mp3"}));
  EXPECT_EQ(*CBrowserListRows::RowPath(*widget, 2), u"C:\\widget\\b.mp3");
  EXPECT_EQ(widget->GetItemIcon(0), kRowKindFolder);
  EXPECT_EQ(widget->GetItemIcon(1), kRowKindMedia);
  EXPECT_EQ(widget->GetCursor(), 0);
  // Three rows are listed, so row 3 is one past the end and must give null.
  EXPECT_EQ(CBrowserListRows::RowPath(*widget, 3), nullptr);
  ListDrives(rows);  // the old rows' paths are freed by the release callback
  EXPECT_EQ(WidgetTexts(*widget), (Texts{u"(C:)", u"DATA (E:)", u"(F:)"}));
  EXPECT_EQ(*CBrowserListRows::RowPath(*widget, 1), u"E:");
  EXPECT_EQ(widget->GetItemIcon(1), kRowKindDrive);
}

TEST_F(LibraryTest, ThePlayListWidgetsFollowTheStore) {
  WideCopy(g_appFolder, MAX_PATH, u"C:\\widget-app");
  // The widgets are declared before the store and the view, so they are destroyed after both; the
  // view works only on borrowed pointers.
  std::array<std::unique_ptr<CEkEasyList>, PlayListStore::kListCount> widgets;
  std::array<CEkEasyList*, PlayListStore::kListCount> pointers{};
  for (int i = 0; i < PlayListStore::kListCount; ++i) {
    widgets[i] = std::make_unique<CEkEasyList>();
    pointers[i] = widgets[i].get();
  }
  PlayListStore store;
  CPlayListWidgets view(store, pointers);
  store.SetView(&view);
  for (int i = 0; i < PlayListStore::kListCount; ++i) store.LoadPlayList(i);
  store.SelectList(2, FALSE);
  for (int i = 0; i < PlayListStore::kListCount; ++i) EXPECT_EQ(widgets[i]->m_bShow, i == 2 ? TRUE : FALSE);

  // The entries go in as c, a, b and come out sorted. The returned index must be the widget's
  // mark.
  const int playing = store.AppendEntries({{u"C:\\m\\c.mp3", u"c.mp3"}, {u"C:\\m\\a.mp3", u"a.mp3"}, {u"C:\\m\\b.mp3", u"b.mp3"}}, 0);
  CEkEasyList& widget = *widgets[2];
  EXPECT_EQ(WidgetTexts(widget), (Texts{u"a.mp3", u"b.mp3", u"c.mp3"}));
  EXPECT_EQ(CPlayListWidgets::RowEntry(widget, 2), store.GetList(2).GetEntry(2));
  EXPECT_EQ(CPlayListWidgets::RowEntry(widget, 2)->m_strPath, u"C:\\m\\c.mp3");
  EXPECT_EQ(widget.GetMark(), playing);
  EXPECT_EQ(widget.GetCursor(), 0);

  store.SetCursor(1);
  EXPECT_EQ(widget.GetCursor(), 1);
  // The cursor is on b.mp3. Removing it moves c.mp3 from row 2 to row 1, and the mark must end on
  // that row.
  store.RemoveCursorEntry();
  EXPECT_EQ(WidgetTexts(widget), (Texts{u"a.mp3", u"c.mp3"}));
  EXPECT_EQ(widget.GetMark(), 1);
  EXPECT_EQ(widget.GetCursor(), 1);
  store.ClearCurrentList();
  EXPECT_EQ(widget.GetCount(), 0);
  EXPECT_EQ(widgets[0]->GetCount(), 0);
}

TEST_F(LibraryTest, TheTreeRulesGrowTheBrowsersTreeWidget) {
  auto desktop = SpecialFolderLinuxPath(CSIDL_DESKTOP);
  ASSERT_TRUE(desktop);
  // The child list is compared exactly, so folders left on the desktop by earlier runs must go
  // first.
  std::filesystem::remove_all(*desktop);
  Make(*desktop, {"zed/", "Alpha/", "Alpha/inner/"});
  auto widget = std::make_unique<CEkEasyTree>();
  CFolderTreeNodes tree(*widget);
  IFolderTree::Node root = tree.AppendTopNode(DesktopFolder().m_strName, nullptr, TRUE);
  RebuildTreeRoot(tree, root);
  auto* pRoot = static_cast<CEkEasyTree::Node*>(root);
  EXPECT_TRUE(widget->IsExpanded(pRoot));
  Texts texts;
  for (IFolderTree::Node child = tree.GetFirstChild(root); child; child = tree.GetNextSibling(child))
    texts.push_back(tree.GetText(child));
  EXPECT_EQ(texts, (Texts{DocumentsFolder().m_strName, ComputerFolder().m_strName, u"Alpha", u"zed"}));
  EXPECT_EQ(CFolderTreeNodes::NodePath(pRoot), nullptr);
  // The lookup ignores case: "alpha" finds the node "Alpha".
  CEkEasyTree::Node* alpha = widget->FindChild(pRoot, u"alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_TRUE(alpha->m_bExpandable);
  EXPECT_EQ(*CFolderTreeNodes::NodePath(alpha), DesktopFolder().m_strPath + u"\\Alpha");

  // Expanding twice must refill the children, not append them again.
  ExpandTreeNode(tree, alpha, TRUE, TRUE);
  ExpandTreeNode(tree, alpha, TRUE, TRUE);
  ASSERT_NE(alpha->m_pChild, nullptr);
  // Siblings form a ring, so a lone child is its own next.
  EXPECT_EQ(alpha->m_pChild->m_pNext, alpha->m_pChild);  // one child, not two
  EXPECT_EQ(std::u16string(alpha->m_pChild->m_pszText), u"inner");
  // The next expansion reads the disk again: it drops the vanished child and, with none left, the
  // expandable flag.
  std::filesystem::remove_all(*desktop + "/Alpha/inner");
  ExpandTreeNode(tree, alpha, TRUE, TRUE);
  EXPECT_EQ(alpha->m_pChild, nullptr);
  EXPECT_FALSE(alpha->m_bExpandable);

  CEkEasyTree::Node* computer = widget->FindChild(pRoot, ComputerFolder().m_strName.c_str());
  ExpandTreeNode(tree, computer, TRUE, TRUE);
  EXPECT_NE(widget->FindChild(computer, u"DATA (E:)"), nullptr);
  RebuildTreeRoot(tree, root);  // the old nodes' paths are freed by the release callback
  EXPECT_EQ(widget->GetCursor(), 0);
}

}  // namespace
}  // namespace kestu::test
