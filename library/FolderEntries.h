#pragma once
// One read of a folder's entries for the scanning rules, "." and ".." left out.

#include "platform/base/Types.h"

#include <string>
#include <vector>

struct FolderEntry {
  std::u16string m_strName;  // as the file system reports it
  DWORD m_dwAttributes;      // FILE_ATTRIBUTE_*
};

// The entries of "<folder>\*.*" in the file system's order, which is arbitrary, with their kinds (folder, link,
// file, hidden); empty when the folder cannot be read. With foldersOnly, only folders and links.
std::vector<FolderEntry> ReadFolderEntries(const std::u16string& folder, bool foldersOnly = false);
// The order in which the scanning rules take names: by text without regard to the case of A to Z.
bool NameBefore(const std::u16string& a, const std::u16string& b);
// Puts entries in that order; equal names keep their order.
void SortEntriesByName(std::vector<FolderEntry>& entries);
// A folder that walks may enter: a directory that is not a link to somewhere else.
bool IsPlainFolder(const FolderEntry& entry);
// A file the media library shows and collects: not a folder or link, a media ending, and a path that a play
// list can keep.
bool IsListableMediaFile(const std::u16string& folder, const FolderEntry& entry);
// The rows' order: by text without regard to the case of A to Z, ascending or descending; equal texts keep
// their order.
void SortByTextNoCase(std::vector<std::u16string>& texts, bool ascending);
