/*
 * Runs ExpandTreeNode, ExpandFolderNode and RebuildTreeRoot against real folders on disk and
 * compares the nodes they leave in an in-memory tree. PlainTree implements IFolderTree with
 * TreeNode addresses as its Node handles, so a test can call through the interface and then read
 * texts, paths and flags directly. Folders are made by their Linux paths, while the tree knows
 * them by the C: form. Between calls the tests change the disk or the drives to see what a
 * repeated call adds, keeps or drops.
 */
#include "library/DriveScan.h"
#include "library/FolderTree.h"
#include "library/ShellFolders.h"
#include "platform/base/TextCompare.h"
#include "platform/sys/SpecialFolders.h"
#include "tests/library/LibraryFixture.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace kestu::test {
namespace {

// The folder tree as plain nodes.
class PlainTree : public IFolderTree {
 public:
  // A node owns its children through unique_ptr and points back at its parent, which is null for
  // the root. Handles survive appending and sorting because only the owning pointers move, not the
  // nodes.
  struct TreeNode {
    std::u16string text;
    // No value and an empty string differ: the computer row has an empty path, while a node
    // appended with a null path has none.
    std::optional<std::u16string> path;
    BOOL hasSubfolders = FALSE;
    bool open = false;
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;
  };

  PlainTree() { m_root.text = u"Desktop"; }

  Node GetFirstChild(Node node) override {
    auto* n = static_cast<TreeNode*>(node);
    return n->children.empty() ? nullptr : n->children.front().get();
  }
  // Scans the parent's list for the node, so it needs a node that has a parent, not the root. The
  // loop stops one short of the end, which leaves null for the last child.
  Node GetNextSibling(Node node) override {
    auto* n = static_cast<TreeNode*>(node);
    auto& siblings = n->parent->children;
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
      if (siblings[i].get() == n) return siblings[i + 1].get();
    return nullptr;
  }
  std::u16string GetText(Node node) override { return static_cast<TreeNode*>(node)->text; }
  const std::u16string* GetPath(Node node) override {
    auto* n = static_cast<TreeNode*>(node);
    return n->path ? &*n->path : nullptr;
  }
  Node AppendChild(Node parent, const std::u16string& text, const std::u16string* path, BOOL hasSubfolders) override {
    auto* p = static_cast<TreeNode*>(parent);
    auto child = std::make_unique<TreeNode>();
    child->text = text;
    if (path) child->path = *path;
    child->hasSubfolders = hasSubfolders;
    child->parent = p;
    p->children.push_back(std::move(child));
    return p->children.back().get();
  }
  // Erasing the owner frees the node and its whole subtree, so a caller walking the siblings must
  // fetch the next one before deleting.
  void DeleteNode(Node node) override {
    auto* n = static_cast<TreeNode*>(node);
    auto& siblings = n->parent->children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [n](const auto& c) { return c.get() == n; }));
  }
  void SetHasSubfolders(Node node, BOOL value) override { static_cast<TreeNode*>(node)->hasSubfolders = value; }
  void OpenNode(Node node) override { static_cast<TreeNode*>(node)->open = true; }
  void SortChildren(Node node) override {
    auto& children = static_cast<TreeNode*>(node)->children;
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return CompareNoCaseAZ(a->text, b->text) < 0; });
  }
  void SelectFirstRow() override { ++m_selections; }

  static std::vector<std::u16string> Texts(const TreeNode& node) {
    std::vector<std::u16string> texts;
    for (const auto& child : node.children) texts.push_back(child->text);
    return texts;
  }

  TreeNode m_root;
  int m_selections = 0;
};

using Texts = std::vector<std::u16string>;

TEST_F(LibraryTest, ExpandingTwiceAddsNothingAndAVanishedFolderIsPruned) {
  const std::string folder = Fresh("tree");
  Make(folder, {"b/", "A/", "A/inner/", "c/", "file.mp3"});
  PlainTree tree;
  const std::u16string path = u"C:\\tree";
  auto* node = static_cast<PlainTree::TreeNode*>(tree.AppendChild(&tree.m_root, u"tree", &path, FALSE));
  ExpandTreeNode(tree, node, TRUE, TRUE);
  EXPECT_EQ(PlainTree::Texts(*node), (Texts{u"A", u"b", u"c"}));
  EXPECT_TRUE(node->hasSubfolders);
  EXPECT_TRUE(node->open);
  EXPECT_TRUE(node->children[0]->hasSubfolders);   // A holds inner
  EXPECT_FALSE(node->children[1]->hasSubfolders);
  EXPECT_EQ(*node->children[0]->path, u"C:\\tree\\A");

  ExpandTreeNode(tree, node, TRUE, TRUE);
  EXPECT_EQ(PlainTree::Texts(*node), (Texts{u"A", u"b", u"c"}));

  // With b gone and d new, one call must drop the first, add the second and keep A and c.
  std::filesystem::remove_all(folder + "/b");
  Make(folder, {"d/"});
  ExpandFolderNode(tree, node, path, FALSE, FALSE);
  EXPECT_EQ(PlainTree::Texts(*node), (Texts{u"A", u"c", u"d"}));

  // With the folder itself gone, the node loses its children and also the mark that it has
  // subfolders.
  std::filesystem::remove_all(folder);
  ExpandFolderNode(tree, node, path, FALSE, FALSE);
  EXPECT_TRUE(node->children.empty());
  EXPECT_FALSE(node->hasSubfolders);
}

TEST_F(LibraryTest, TheRootHoldsDocumentsTheComputerAndTheDesktopFolders) {
  auto desktop = SpecialFolderLinuxPath(CSIDL_DESKTOP);
  ASSERT_TRUE(desktop);
  std::filesystem::remove_all(*desktop);
  Make(*desktop, {"zed/", "Alpha/", "song.mp3", "mid/", "Beta/", "yak/"});
  // A documents folder that does not exist yet is shown all the same, and is not made by looking.
  const std::string documents = *SpecialFolderLinuxPath(CSIDL_PERSONAL);
  std::filesystem::remove_all(documents);
  PlainTree tree;
  // A leftover row; its absence from the expected texts below shows that a rebuild clears the old
  // children.
  tree.AppendChild(&tree.m_root, u"stale", nullptr, FALSE);
  RebuildTreeRoot(tree, &tree.m_root);
  EXPECT_FALSE(std::filesystem::exists(documents));
  EXPECT_EQ(tree.m_selections, 1);
  EXPECT_TRUE(tree.m_root.open);
  const Texts texts = PlainTree::Texts(tree.m_root);
  // The desktop's folders come in name order, whatever order the file system gives them in.
  EXPECT_EQ(texts, (Texts{DocumentsFolder().m_strName, ComputerFolder().m_strName, u"Alpha", u"Beta", u"mid", u"yak",
                          u"zed"}));
  PlainTree::TreeNode& computer = *tree.m_root.children[1];
  EXPECT_EQ(*computer.path, u"");
  EXPECT_TRUE(computer.hasSubfolders);

  // The computer grows its drives once; a drive that goes away stays until the root is rebuilt.
  ExpandTreeNode(tree, &computer, TRUE, TRUE);
  ExpandTreeNode(tree, &computer, TRUE, TRUE);
  // A label goes before the letter, and a drive without one shows the letter alone. D: and G: are
  // absent because their bus is not known.
  EXPECT_EQ(PlainTree::Texts(computer), (Texts{u"(C:)", u"DATA (E:)", u"(F:)"}));
  EXPECT_EQ(*computer.children[1]->path, u"E:");
  PlatformConfigOverride("drives", "F", "");
  ResetDrives();
  ExpandTreeNode(tree, &computer, TRUE, TRUE);
  EXPECT_EQ(computer.children.size(), 3u);
  RebuildTreeRoot(tree, &tree.m_root);
  // The row is fetched again because the rebuild may have freed the node behind the computer
  // reference.
  ExpandTreeNode(tree, tree.m_root.children[1].get(), TRUE, TRUE);
  EXPECT_EQ(PlainTree::Texts(*tree.m_root.children[1]), (Texts{u"(C:)", u"DATA (E:)"}));
}

// A linked folder grows in the tree like its target; one that loops back opens one level at a time, as far as
// the user goes, and a name no path can reach is not shown.
TEST_F(LibraryTest, LinkedFoldersGrowInTheTreeAndALoopOpensLevelByLevel) {
  const std::string folder = Fresh("tree-links");
  // A backslash is legal in a Linux name but separates folders in a C: path, so x\y cannot be
  // addressed and must stay out of the tree.
  Make(folder, {"real/", "real/inner/", "x\\y/", "x\\y/inner/"});
  std::filesystem::create_directory_symlink(folder, folder + "/loop");
  std::filesystem::create_directory_symlink(folder + "/real", folder + "/real-link");
  std::filesystem::create_directory_symlink(folder + "/nowhere", folder + "/broken");
  PlainTree tree;
  const std::u16string path = u"C:\\tree-links";
  auto* node = static_cast<PlainTree::TreeNode*>(tree.AppendChild(&tree.m_root, u"tree-links", &path, FALSE));
  std::u16string expected = path;
  // Each round steps into loop, which leads back to the same folder, so the same three names
  // return while the path grows: C:\tree-links\loop after the first round, C:\tree-links\loop\loop
  // after the second.
  for (int depth = 0; depth < 4; ++depth) {
    SCOPED_TRACE(depth);
    ExpandTreeNode(tree, node, TRUE, TRUE);
    ASSERT_EQ(PlainTree::Texts(*node), (Texts{u"loop", u"real", u"real-link"}));
    for (const auto& child : node->children) EXPECT_TRUE(child->hasSubfolders) << WideToUtf8(child->text);
    node = node->children[0].get();
    expected += u"\\loop";
    EXPECT_EQ(*node->path, expected);
  }
}

}  // namespace
}  // namespace kestu::test
