#include "library/FolderEntries.h"

#include "library/MediaTypes.h"
#include "library/PlayListEntry.h"
#include "platform/base/TextCompare.h"
#include "platform/sys/FindFile.h"

#include <algorithm>
#include <string_view>

std::vector<FolderEntry> ReadFolderEntries(const std::u16string& folder, bool foldersOnly) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFileEx((folder + u"\\*.*").c_str(), FindExInfoNamesAndKinds, &data,
                                foldersOnly ? FindExSearchLimitToDirectories : FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    std::u16string_view name(data.cFileName);
    if (name == u"." || name == u"..") continue;
    entries.push_back({std::u16string(name), data.dwFileAttributes});
  } while (FindNextFile(find, &data));
  FindClose(find);
  return entries;
}

bool NameBefore(const std::u16string& a, const std::u16string& b) {
  return kestu::CompareNoCaseAZ(std::u16string_view(a), std::u16string_view(b)) < 0;
}

void SortEntriesByName(std::vector<FolderEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FolderEntry& a, const FolderEntry& b) { return NameBefore(a.m_strName, b.m_strName); });
}

bool IsPlainFolder(const FolderEntry& entry) {
  return (entry.m_dwAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.m_dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsListableMediaFile(const std::u16string& folder, const FolderEntry& entry) {
  if (entry.m_dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  if (!FindMediaType(entry.m_strName.c_str())) return false;
  return PathFitsPlayList(folder + u"\\" + entry.m_strName, entry.m_strName);
}

void SortByTextNoCase(std::vector<std::u16string>& texts, bool ascending) {
  std::stable_sort(texts.begin(), texts.end(), [ascending](const std::u16string& a, const std::u16string& b) {
    const int order = kestu::CompareNoCaseAZ(std::u16string_view(a), std::u16string_view(b));
    return ascending ? order < 0 : order > 0;
  });
}
