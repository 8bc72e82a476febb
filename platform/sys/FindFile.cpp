/*
 * Lists a folder as a snapshot. The search call splits the pattern into folder and name mask,
 * translates the folder to a Linux path, reads and filters the entries, sorts them and puts the
 * dot entries in front. The finished list goes into a kernel object whose handle the caller gets
 * together with the first record. Later calls only step through that list, so changes in the
 * folder after the first call do not show up. The object stays in the handle table until the
 * handle is closed here.
 */
#include "platform/sys/FindFile.h"

#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/sys/Drives.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/KernelObject.h"
#include "platform/sys/PosixError.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kestu {
namespace {

class CFindObject : public CKernelObject {
 public:
  // CloseHandle therefore fails with ERROR_INVALID_HANDLE on a search handle and leaves it
  // registered.
  bool ClosedByCloseHandle() const override { return false; }

  std::vector<WIN32_FIND_DATA> m_entries;  // every match, read at FindFirstFile
  size_t m_next = 0;                        // the entry FindNextFile returns next
};

// Windows wildcards: '*' any run, '?' one unit, letters A to Z in either case. A final ".*" also matches
// names without a dot, so "*.*" matches everything.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*" || pattern == u"*.*") return true;
  // A name without a dot is tried again with the ending cut off: "read*.*" matches "readme"
  // because "read*" does.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" && name.find(u'.') == std::u16string_view::npos &&
      Matches(pattern.substr(0, pattern.size() - 2), name))
    return true;
  // star is the last '*' passed and mark is where the text after it was last tried. On a mismatch
  // that '*' takes one more unit and matching resumes behind it. With "*ab" and "aab", 'b' fails
  // against the second 'a', mark becomes 1 and "ab" then fits.
  size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || FoldAZ(pattern[p]) == FoldAZ(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // The name is used up here, so anything but trailing '*' left in the pattern means no match.
  return p == pattern.size();
}

// False means the name and its terminator do not fit cFileName; data is then left untouched.
bool Fill(WIN32_FIND_DATA& data, const std::u16string& name, DWORD attributes, const struct stat& st) {
  if (name.size() >= MAX_PATH) return false;  // not representable; Windows would not have made it
  // Zeroing also leaves the short name empty, the reserved fields 0 and the size of folders and
  // links 0.
  std::memset(&data, 0, sizeof(data));
  data.dwFileAttributes = attributes;
  data.ftCreationTime = FileTimeFromTimespec(st.st_ctim);
  data.ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
  data.ftLastWriteTime = FileTimeFromTimespec(st.st_mtim);
  if (!(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    // A size of 5 GiB (0x140000000) gives high 1 and low 0x40000000.
    data.nFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(st.st_size) >> 32);
    data.nFileSizeLow = static_cast<DWORD>(static_cast<ULONGLONG>(st.st_size) & 0xFFFFFFFF);
  }
  WideCopy(data.cFileName, MAX_PATH, name);
  return true;
}

}  // namespace
}  // namespace kestu

HANDLE FindFirstFile(LPCWSTR pattern, WIN32_FIND_DATA* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view text(pattern);
  size_t cut = text.find_last_of(u"\\/");
  if (cut == std::u16string_view::npos && text.size() >= 2 && text[1] == u':') cut = 1;  // "C:*.*"
  if (cut == std::u16string_view::npos) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The separator stays with the folder: "D:\Music\*.mp3" gives "D:\Music\" and "*.mp3".
  std::u16string folderPart(text.substr(0, cut + 1));
  std::u16string_view namePattern = text.substr(cut + 1);
  if (namePattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DWORD error = ERROR_SUCCESS;
  auto folder = kestu::WindowsToLinuxPath(folderPart, &error);
  if (!folder) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = opendir(folder->c_str());
  if (!dir) {
    SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<kestu::CFindObject>();
  std::vector<WIN32_FIND_DATA> entries;
  while (dirent* entry = readdir(dir)) {
    // The dot entries are added after sorting, since they must come first and a drive's root has
    // none.
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    std::u16string name = kestu::FileNameToWide(entry->d_name);
    if (!kestu::Matches(namePattern, name)) continue;
    struct stat st;
    // The name is looked up relative to the open folder, so this must happen before closedir.
    DWORD attributes = kestu::AttributesOfPath(entry->d_name, &st, dirfd(dir));
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;  // vanished while listing
    WIN32_FIND_DATA d;
    if (kestu::Fill(d, name, attributes, st)) entries.push_back(d);
  }
  closedir(dir);
  // NTFS lists in the order of the upper-cased names ("B" before "_a"); do the same so listings are stable.
  // The records are large, so an order of indexes is sorted and the records are moved once.
  auto upper = [](WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c; };
  // Lengths are measured once, so the comparisons need not scan for terminators. For "b", "_a",
  // "A" the sorted order is 2, 0, 1.
  std::vector<size_t> order(entries.size()), length(entries.size());
  for (size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
    length[i] = kestu::WideLength(entries[i].cFileName);
  }
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const WCHAR* x = entries[a].cFileName;
    const WCHAR* y = entries[b].cFileName;
    return std::lexicographical_compare(x, x + length[a], y, y + length[b],
                                        [&](WCHAR p, WCHAR q) { return upper(p) < upper(q); });
  });
  std::vector<WIN32_FIND_DATA> sorted;
  sorted.reserve(entries.size());
  for (size_t i : order) sorted.push_back(entries[i]);
  entries = std::move(sorted);
  // A folder other than a drive's root starts with "." and "..", as Windows lists them.
  auto root = kestu::DriveRootFolder(folderPart.size() >= 2 && folderPart[1] == u':' ? folderPart[0] : folderPart[4]);
  bool isRoot = root && *root == *folder;
  if (!isRoot) {
    // "/home/music" gives "/home"; "/music" gives an empty string, which stands for "/".
    std::string parent = folder->substr(0, folder->rfind('/'));
    const std::pair<const char16_t*, std::string> dots[] = {{u".", *folder}, {u"..", parent.empty() ? "/" : parent}};
    std::vector<WIN32_FIND_DATA> head;
    for (const auto& [name, path] : dots) {
      struct stat st;
      // The dot entries must pass the mask as well: "*" lists them, "*.mp3" does not.
      if (!kestu::Matches(namePattern, name) || stat(path.c_str(), &st) != 0) continue;
      WIN32_FIND_DATA d;
      kestu::Fill(d, name, FILE_ATTRIBUTE_DIRECTORY, st);
      head.push_back(d);
    }
    entries.insert(entries.begin(), head.begin(), head.end());
  }
  // Tested after the dot entries are in, so "*.*" on an empty folder below the root still
  // succeeds.
  if (entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  find->m_entries = std::move(entries);
  *data = find->m_entries[0];
  // Entry 0 has already gone to the caller.
  find->m_next = 1;
  SetLastError(ERROR_SUCCESS);
  return kestu::RegisterKernelObject(find);
}

BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATA* data) {
  auto find = kestu::LookupKernelObjectAs<kestu::CFindObject>(handle);
  if (!find || !data) {
    // Set here too because the lookup reports only unknown handles; a live handle of another kind
    // just gives null.
    SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // m_next stays put at the end, so further calls fail the same way.
  if (find->m_next >= find->m_entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = find->m_entries[find->m_next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  // The type check keeps a handle to another kind of object from being closed here.
  if (!kestu::LookupKernelObjectAs<kestu::CFindObject>(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  kestu::UnregisterKernelObject(handle);
  return TRUE;
}
