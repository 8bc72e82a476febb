#pragma once
// One read of a folder's entries for the scanning rules, "." and ".." left out.

#include "platform/base/Types.h"
#include "platform/sys/FindFile.h"

#include <string>
#include <vector>

struct FolderEntry {
  std::u16string m_strName;  // as the file system reports it
  DWORD m_dwAttributes;      // FILE_ATTRIBUTE_*
};

// The entries of "<folder>\*.*" in the file system's order, which is arbitrary, with their kinds (folder, link,
// file, hidden); a link to a folder is a folder too (it keeps FILE_ATTRIBUTE_REPARSE_POINT). Empty when the folder
// cannot be read; a folder the user may not read is said so on the library log channel. With foldersOnly, only
// folders and links.
std::vector<FolderEntry> ReadFolderEntries(const std::u16string& folder, bool foldersOnly = false);
// The entry a search found, with a link to a folder marked a folder as ReadFolderEntries marks it.
FolderEntry EntryOf(const std::u16string& folder, const WIN32_FIND_DATA& data);
// One line on the library log channel when the last error says the user may not read the folder.
void LogIfRefused(const std::u16string& folder);
// The order in which the scanning rules take names: by text without regard to the case of A to Z.
bool NameBefore(const std::u16string& a, const std::u16string& b);
// Puts entries in that order; equal names keep their order.
void SortEntriesByName(std::vector<FolderEntry>& entries);
// A folder that listings show and walks enter: a directory, or a link to one (a walk knows a folder it has been
// in by its file index, so a link that loops back is entered once), whose name keeps the path pointing at it.
// A '\' in a Linux name would split it into two folders of the path, which may be another folder altogether.
bool IsFolder(const FolderEntry& entry);
// A file the media library shows and collects: not a folder or link, a media ending, and a path that a play
// list can keep.
bool IsListableMediaFile(const std::u16string& folder, const FolderEntry& entry);
// The rows' order: by text without regard to the case of A to Z, ascending or descending; equal texts keep
// their order.
void SortByTextNoCase(std::vector<std::u16string>& texts, bool ascending);
