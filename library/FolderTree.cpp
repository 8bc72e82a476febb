#include "library/FolderTree.h"

#include "library/DriveScan.h"
#include "library/FolderEntries.h"
#include "library/ShellFolders.h"
#include "platform/sys/Drives.h"
#include "platform/sys/Files.h"

#include <vector>

namespace {

using Node = IFolderTree::Node;

// Names are compared exactly: on Linux "Music" and "music" are two folders and both are shown.
bool HasChildWithText(IFolderTree& tree, Node node, const std::u16string& text) {
  for (Node child = tree.GetFirstChild(node); child; child = tree.GetNextSibling(child))
    if (tree.GetText(child) == text) return true;
  return false;
}

}  // namespace

void ExpandFolderNode(IFolderTree& tree, Node node, const std::u16string& folder, BOOL open, BOOL sort) {
  // Only the folder's own subfolders go when they vanish: the desktop node also holds the documents folder, which
  // the program does not make before a photograph goes into it.
  const std::u16string inside = folder + u"\\";
  std::vector<Node> gone;
  for (Node child = tree.GetFirstChild(node); child; child = tree.GetNextSibling(child)) {
    const std::u16string* path = tree.GetPath(child);
    if (path && path->starts_with(inside) && GetFileAttributes(path->c_str()) == INVALID_FILE_ATTRIBUTES)
      gone.push_back(child);
  }
  for (Node child : gone) tree.DeleteNode(child);

  tree.SetHasSubfolders(node, HasSubfolders(folder));
  if (DriveExists(folder)) {
    std::vector<FolderEntry> folders = ReadFolderEntries(folder, true);
    std::erase_if(folders, [](const FolderEntry& entry) { return !IsFolder(entry); });
    // New children come in name order even where the node is not sorted afterwards (the desktop's).
    SortEntriesByName(folders);
    for (const FolderEntry& entry : folders) {
      if (HasChildWithText(tree, node, entry.m_strName)) continue;
      const std::u16string path = folder + u"\\" + entry.m_strName;
      if (!tree.AppendChild(node, entry.m_strName, &path, HasSubfolders(path))) break;
    }
  }
  if (open) tree.OpenNode(node);
  if (sort) tree.SortChildren(node);
}

void GrowComputerNode(IFolderTree& tree, Node computer) {
  tree.SetHasSubfolders(computer, TRUE);
  for (const DriveEntry& drive : EnumerateDrives()) {
    if (HasChildWithText(tree, computer, drive.m_strText)) continue;
    // A network share that does not answer would hold the interface at every opening of the computer; its
    // folders are read only when the user opens the share itself.
    const std::u16string root = drive.m_strPath + u"\\";
    const BOOL subfolders = GetDriveType(root.c_str()) == DRIVE_REMOTE || HasSubfolders(drive.m_strPath);
    if (!tree.AppendChild(computer, drive.m_strText, &drive.m_strPath, subfolders)) break;
  }
  tree.OpenNode(computer);
}

void RebuildTreeRoot(IFolderTree& tree, Node root) {
  // The handles are gathered first for the same reason as in ExpandFolderNode: deleting a child
  // would break the sibling walk.
  std::vector<Node> children;
  for (Node child = tree.GetFirstChild(root); child; child = tree.GetNextSibling(child)) children.push_back(child);
  for (Node child : children) tree.DeleteNode(child);
  tree.SelectFirstRow();

  const ShellFolder documents = DocumentsFolder();
  tree.AppendChild(root, documents.m_strName, &documents.m_strPath, HasSubfolders(documents.m_strPath));
  const std::u16string computerPath;
  tree.AppendChild(root, ComputerFolder().m_strName, &computerPath, TRUE);
  const ShellFolder desktop = DesktopFolder();
  // Expanding the root with the desktop's path adds the desktop's folders after the two fixed
  // nodes. The pruning step runs over those nodes too, so a documents node whose folder does not
  // exist is dropped again.
  if (!desktop.m_strPath.empty()) ExpandFolderNode(tree, root, desktop.m_strPath, FALSE, FALSE);
  tree.OpenNode(root);
}

void ExpandTreeNode(IFolderTree& tree, Node node, BOOL open, BOOL sort) {
  const std::u16string* path = tree.GetPath(node);
  if (!path) RebuildTreeRoot(tree, node);
  else if (path->empty()) GrowComputerNode(tree, node);
  else ExpandFolderNode(tree, node, *path, open, sort);
}
