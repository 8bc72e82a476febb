#pragma once
// The browser's tree widget as the tree the growth rules work on: a node's path is its item data (a heap
// string the tree frees through its release callback; none for the root), its has-subfolders flag is the
// node's expand glyph.

#include "library/FolderTree.h"
#include "toolkit/CEkEasyTree.h"

#include <string>

class CFolderTreeNodes : public IFolderTree {
 public:
  // Installs the release callback that frees the nodes' paths.
  explicit CFolderTreeNodes(CEkEasyTree& tree);

  // Appends a top-level node (the desktop root of the browser has no path).
  Node AppendTopNode(const std::u16string& text, const std::u16string* path, BOOL hasSubfolders);

  Node GetFirstChild(Node node) override;
  Node GetNextSibling(Node node) override;
  std::u16string GetText(Node node) override;
  const std::u16string* GetPath(Node node) override;
  Node AppendChild(Node parent, const std::u16string& text, const std::u16string* path, BOOL hasSubfolders) override;
  void DeleteNode(Node node) override;
  void SetHasSubfolders(Node node, BOOL hasSubfolders) override;
  void OpenNode(Node node) override;
  void SortChildren(Node node) override;
  void SelectFirstRow() override;

  // The node's path, null for a node without one.
  static const std::u16string* NodePath(const CEkEasyTree::Node* pNode);

 private:
  static void ReleaseNode(CEkEasyTree::Node* pNode);

  CEkEasyTree& m_tree;  // the widget; not owned
};
