/*
 * Turns a folder's search results into entries and holds the rules by which scans sort and filter
 * them. ReadFolderEntries passes each result through EntryOf, which settles where a link leads, so
 * that IsFolder can later decide from the stored attributes and name alone. Failures to open a
 * folder give an empty result, and only a refusal of access is logged.
 */
#include "library/FolderEntries.h"

#include "library/MediaTypes.h"
#include "library/PlayListEntry.h"
#include "platform/base/LastError.h"
#include "platform/base/Log.h"
#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObject.h"

#include <algorithm>
#include <string_view>

namespace {

// The layer reports a link to a folder (and one to nothing) as a reparse point alone; what it names tells which.
bool LeadsToFolder(const std::u16string& path) {
  // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows the link, so the attributes read below
  // are the target's. FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory at all. A link to
  // nothing fails here and counts as no folder.
  HANDLE handle = CreateFile(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool folder = GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(handle);
  return folder;
}

}  // namespace

void LogIfRefused(const std::u16string& folder) {
  // Relies on the last error of the call that just failed, so callers must come here before making
  // any other system call.
  if (GetLastError() == ERROR_ACCESS_DENIED)
    KLOG("library", "the folder %s may not be read; it is left out", kestu::WideToUtf8(folder).c_str());
}

FolderEntry EntryOf(const std::u16string& folder, const WIN32_FIND_DATA& data) {
  FolderEntry entry{std::u16string(data.cFileName), data.dwFileAttributes};
  const DWORD kind = entry.m_dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  // Only an entry with the reparse bit alone costs an extra open. A link to a folder goes from
  // 0x400 to 0x410; a link to a file stays 0x400, which IsListableMediaFile turns down.
  if (kind == FILE_ATTRIBUTE_REPARSE_POINT && LeadsToFolder(folder + u"\\" + entry.m_strName))
    entry.m_dwAttributes |= FILE_ATTRIBUTE_DIRECTORY;
  return entry;
}

std::vector<FolderEntry> ReadFolderEntries(const std::u16string& folder, bool foldersOnly) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFileEx((folder + u"\\*.*").c_str(), FindExInfoNamesAndKinds, &data,
                                foldersOnly ? FindExSearchLimitToDirectories : FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    LogIfRefused(folder);
    return entries;
  }
  do {
    std::u16string_view name(data.cFileName);
    if (name == u"." || name == u"..") continue;
    entries.push_back(EntryOf(folder, data));
  } while (FindNextFile(find, &data));
  FindClose(find);
  return entries;
}

bool NameBefore(const std::u16string& a, const std::u16string& b) {
  // Strictly less, as the sorting algorithms require: "Music" and "music" compare equal, so
  // neither comes before the other.
  return kestu::CompareNoCaseAZ(std::u16string_view(a), std::u16string_view(b)) < 0;
}

void SortEntriesByName(std::vector<FolderEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FolderEntry& a, const FolderEntry& b) { return NameBefore(a.m_strName, b.m_strName); });
}

bool IsFolder(const FolderEntry& entry) {
  return (entry.m_dwAttributes & FILE_ATTRIBUTE_DIRECTORY) && entry.m_strName.find(u'\\') == std::u16string::npos;
}

bool IsListableMediaFile(const std::u16string& folder, const FolderEntry& entry) {
  // The reparse bit also shuts out links to files, so a linked song is neither listed nor
  // collected.
  if (entry.m_dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  if (!FindMediaType(entry.m_strName.c_str())) return false;
  return PathFitsPlayList(folder + u"\\" + entry.m_strName, entry.m_strName);
}

void SortByTextNoCase(std::vector<std::u16string>& texts, bool ascending) {
  std::stable_sort(texts.begin(), texts.end(), [ascending](const std::u16string& a, const std::u16string& b) {
    const int order = kestu::CompareNoCaseAZ(std::u16string_view(a), std::u16string_view(b));
    // Descending tests for greater rather than negating the ascending test: equal texts must give
    // false both ways, or the order would be invalid for stable_sort.
    return ascending ? order < 0 : order > 0;
  });
}
