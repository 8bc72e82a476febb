/*
 * Presents the tree widget through the IFolderTree interface, whose node handles are the widget's
 * own node pointers. Each path is a heap string kept in the node's item data: AppendChild
 * allocates it, NodePath lends it out, and ReleaseNode frees it.
 */
#include "library/CFolderTreeNodes.h"

namespace {

CEkEasyTree::Node* AsNode(IFolderTree::Node node) { return static_cast<CEkEasyTree::Node*>(node); }

}  // namespace

// The callback is installed before this adapter adds a node, so that each path it attaches has a
// way to be freed.
CFolderTreeNodes::CFolderTreeNodes(CEkEasyTree& tree) : m_tree(tree) { m_tree.m_pfnRelease = &ReleaseNode; }

// A node without a path holds 0, which delete accepts. Zeroing the data keeps a repeated release
// from freeing the string twice.
void CFolderTreeNodes::ReleaseNode(CEkEasyTree::Node* pNode) {
  delete reinterpret_cast<std::u16string*>(pNode->m_lParam);
  pNode->m_lParam = 0;
}

const std::u16string* CFolderTreeNodes::NodePath(const CEkEasyTree::Node* pNode) {
  return pNode ? reinterpret_cast<const std::u16string*>(pNode->m_lParam) : nullptr;
}

IFolderTree::Node CFolderTreeNodes::AppendTopNode(const std::u16string& text, const std::u16string* path,
                                                  BOOL hasSubfolders) {
  return AppendChild(nullptr, text, path, hasSubfolders);
}

IFolderTree::Node CFolderTreeNodes::GetFirstChild(Node node) { return AsNode(node)->m_pChild; }

// With children A, B and C, the node after C is A, the parent's first child, so C gives null and a
// walk ends. A node without a parent also gives null.
IFolderTree::Node CFolderTreeNodes::GetNextSibling(Node node) {
  CEkEasyTree::Node* pNode = AsNode(node);
  // Siblings form a ring: the one after the last is the parent's first child again.
  return pNode->m_pParent && pNode->m_pNext != pNode->m_pParent->m_pChild ? pNode->m_pNext : nullptr;
}

std::u16string CFolderTreeNodes::GetText(Node node) { return AsNode(node)->m_pszText; }

const std::u16string* CFolderTreeNodes::GetPath(Node node) { return NodePath(AsNode(node)); }

IFolderTree::Node CFolderTreeNodes::AppendChild(Node parent, const std::u16string& text, const std::u16string* path,
                                                BOOL hasSubfolders) {
  CEkEasyTree::Node* pNode = m_tree.InsertNode(AsNode(parent), text.c_str(), hasSubfolders);
  // The string is allocated only once the node exists, so a failed insertion leaves nothing to
  // free. It is a copy; the caller keeps its own.
  if (pNode && path) m_tree.SetNodeData(pNode, reinterpret_cast<LPARAM>(new std::u16string(*path)));
  return pNode;
}

void CFolderTreeNodes::DeleteNode(Node node) { m_tree.DeleteNode(AsNode(node)); }

void CFolderTreeNodes::SetHasSubfolders(Node node, BOOL hasSubfolders) { AsNode(node)->m_bExpandable = hasSubfolders; }

void CFolderTreeNodes::OpenNode(Node node) { m_tree.ExpandNode(AsNode(node)); }

void CFolderTreeNodes::SortChildren(Node node) { m_tree.SortChildren(AsNode(node), TRUE); }

void CFolderTreeNodes::SelectFirstRow() { m_tree.SetCursor(nullptr, nullptr, 0, FALSE); }
