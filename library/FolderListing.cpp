/*
 * Fills the browser's list with a folder, the drives or the root view, chosen by ListFolder from
 * the path. Folder contents are read once, split into folders and media files, and each group is
 * cut to the room left before it is sorted and appended. ListFolder, ListDrives and ListRootView
 * finish by putting the cursor on row 0; AppendFolderRows leaves that to its caller.
 */
#include "library/FolderListing.h"

#include "library/DriveScan.h"
#include "library/FolderEntries.h"
#include "library/ShellFolders.h"

#include <algorithm>
#include <vector>

namespace {

// Takes as many names as the list has room for, the first in name order, sorts them and appends them. The
// folder's own order is arbitrary, so the cut is made by name, choosing in one pass rather than sorting all.
void AppendGroup(IBrowserList& list, const std::u16string& folder, std::vector<std::u16string> names, int kind,
                 BOOL ascending) {
  // Counted anew for each group: with 2 rows present and 900 folders appended, 98 media files
  // still fit. The clamp keeps a negative difference from becoming a huge size_t.
  const size_t room = static_cast<size_t>(std::max(0, kBrowserListCapacity - list.GetRowCount()));
  if (names.size() > room) {
    // Moves the first names to the front in no particular order; the sort below arranges them. The
    // cut ignores the direction: with room for 2, "c", "a", "b" keeps "a" and "b", shown as "b",
    // "a" when descending.
    std::nth_element(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(room), names.end(), NameBefore);
    names.resize(room);
  }
  SortByTextNoCase(names, ascending != FALSE);
  for (const auto& name : names)
    if (!list.AppendRow(name, folder + u"\\" + name, kind)) break;
}

}  // namespace

void AppendFolderRows(IBrowserList& list, const std::u16string& folder, BOOL ascending) {
  const std::vector<FolderEntry> entries = ReadFolderEntries(folder);
  std::vector<std::u16string> folders, files;
  for (const FolderEntry& entry : entries) {
    if (IsFolder(entry)) folders.push_back(entry.m_strName);
    else if (IsListableMediaFile(folder, entry)) files.push_back(entry.m_strName);
  }
  // Folders go first and so have first claim on the capacity; files get what remains.
  AppendGroup(list, folder, std::move(folders), kRowKindFolder, ascending);
  AppendGroup(list, folder, std::move(files), kRowKindMedia, ascending);
}

void ListFolder(IBrowserList& list, const std::u16string* path, BOOL clear, BOOL ascending) {
  if (!path) {
    ListRootView(list, ascending);
    return;
  }
  if (path->empty()) {
    ListDrives(list);
    return;
  }
  if (clear) list.DeleteAllRows();
  // When the drive is gone nothing is appended, and without clear the earlier rows stay.
  if (DriveExists(*path)) AppendFolderRows(list, *path, ascending);
  list.SetCursorRow(0);
}

void ListDrives(IBrowserList& list) {
  list.DeleteAllRows();
  for (const DriveEntry& drive : EnumerateDrives())
    if (!list.AppendRow(drive.m_strText, drive.m_strPath, kRowKindDrive)) break;
  list.SetCursorRow(0);
}

void ListRootView(IBrowserList& list, BOOL ascending) {
  list.DeleteAllRows();
  const ShellFolder documents = DocumentsFolder();
  list.AppendRow(documents.m_strName, documents.m_strPath, kRowKindFolder);
  // The empty path is what makes ListFolder show the drives when this row's path is passed to it.
  list.AppendRow(ComputerFolder().m_strName, std::u16string(), kRowKindFolder);
  const ShellFolder desktop = DesktopFolder();
  if (!desktop.m_strPath.empty() && DriveExists(desktop.m_strPath)) AppendFolderRows(list, desktop.m_strPath, ascending);
  list.SetCursorRow(0);
}
