#pragma once
// How the browser's folder tree grows and is pruned. The root stands for the desktop (no path); below it the
// documents folder, the computer (an empty path; its children are the drives) and the desktop's folders.
// A node's children are read only when it is opened.

#include "platform/base/Types.h"

#include <string>

// What the rules need of a tree: the browser's tree widget, or a plain tree in tests. Node handles are the
// tree's own.
class IFolderTree {
 public:
  using Node = void*;

  virtual ~IFolderTree() = default;
  virtual Node GetFirstChild(Node node) = 0;
  // The next sibling, null after the last.
  virtual Node GetNextSibling(Node node) = 0;
  virtual std::u16string GetText(Node node) = 0;
  // The node's path, null for a node without one (the root).
  virtual const std::u16string* GetPath(Node node) = 0;
  // Appends a last child that keeps its own copy of the path (none when path is null); null when the tree is full.
  virtual Node AppendChild(Node parent, const std::u16string& text, const std::u16string* path, BOOL hasSubfolders) = 0;
  virtual void DeleteNode(Node node) = 0;
  virtual void SetHasSubfolders(Node node, BOOL hasSubfolders) = 0;
  virtual void OpenNode(Node node) = 0;
  // Children by text, ascending, without regard to the case of A to Z.
  virtual void SortChildren(Node node) = 0;
  virtual void SelectFirstRow() = 0;
};

// Empties the root, selects the first row, then adds documents, the computer and the desktop's folders and
// opens the root. Done at start and after every drive change.
void RebuildTreeRoot(IFolderTree& tree, IFolderTree::Node root);
// Adds the drives that are not children yet (drives that went away stay until the root is rebuilt), then
// opens the computer node.
void GrowComputerNode(IFolderTree& tree, IFolderTree::Node computer);
// Drops children whose folders are gone, refreshes the node's has-subfolders flag, adds the folders that
// are not children yet; then opens and sorts the node when asked.
void ExpandFolderNode(IFolderTree& tree, IFolderTree::Node node, const std::u16string& folder, BOOL open, BOOL sort);
// The step the browser takes when a node is opened for the first time: by the node's path, the computer
// grows its drives and a folder node expands; the root is rebuilt.
void ExpandTreeNode(IFolderTree& tree, IFolderTree::Node node, BOOL open, BOOL sort);
