#include "platform/sys/FindFile.h"

#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/sys/Drives.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/KernelObject.h"
#include "platform/sys/PosixError.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kestu {
namespace {

// A search reads its folder as the caller asks for entries, so the first entry of a folder of 100,000 files
// costs one read of the folder, not 100,000 look-ups.
class CFindObject : public CKernelObject {
 public:
  ~CFindObject() override {
    if (m_pDir) closedir(m_pDir);
  }
  bool ClosedByCloseHandle() const override { return false; }

  DIR* m_pDir = nullptr;                  // the open folder, read on at each FindNextFile
  std::u16string m_strPattern;            // the name pattern of the last component
  bool m_bFoldersOnly = false;            // skip what the folder's own entry type shows is no folder
  bool m_bKindsOnly = false;              // names and kinds: look an entry up only when its type is not given
  std::vector<WIN32_FIND_DATA> m_dots;    // "." and ".." still to report (never more than two)
  size_t m_nextDot = 0;                   // the entry of m_dots reported next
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

// The entry types that are certainly no folder and no link; the rest need a look at the entry itself.
bool CannotBeFolder(unsigned char type) { return type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN; }

// The kind attributes an entry's type in its folder tells without a look-up (what AttributesOfPath would give
// for them); 0 for links and unknown types, which only a look-up can tell.
DWORD KindOfType(const dirent& entry) {
  if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) return 0;
  const DWORD kind = entry.d_type == DT_DIR ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  return entry.d_name[0] == '.' ? kind | FILE_ATTRIBUTE_HIDDEN : kind;
}

// The next entry of the search into data; false at the end of the folder.
bool NextEntry(CFindObject& find, WIN32_FIND_DATA& data) {
  if (find.m_nextDot < find.m_dots.size()) {
    data = find.m_dots[find.m_nextDot++];
    return true;
  }
  while (dirent* entry = readdir(find.m_pDir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (find.m_bFoldersOnly && CannotBeFolder(entry->d_type)) continue;
    std::u16string name = FileNameToWide(entry->d_name);
    if (!Matches(find.m_strPattern, name)) continue;
    struct stat st {};
    DWORD attributes = find.m_bKindsOnly ? KindOfType(*entry) : 0;
    if (attributes == 0) {
      attributes = AttributesOfPath(entry->d_name, &st, dirfd(find.m_pDir));
      if (attributes == INVALID_FILE_ATTRIBUTES) continue;  // vanished while listing
      if (find.m_bKindsOnly) {
        attributes &= FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE |
                      FILE_ATTRIBUTE_HIDDEN;
        st = {};
      }
    }
    if (find.m_bFoldersOnly && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) continue;
    if (Fill(data, name, attributes, st)) return true;
  }
  return false;
}

}  // namespace
}  // namespace kestu

HANDLE FindFirstFile(LPCWSTR pattern, WIN32_FIND_DATA* data) {
  return FindFirstFileEx(pattern, FindExInfoStandard, data, FindExSearchNameMatch, nullptr, 0);
}

HANDLE FindFirstFileEx(LPCWSTR pattern, FINDEX_INFO_LEVELS level, void* output, FINDEX_SEARCH_OPS search,
                       void* filter, DWORD flags) {
  auto* data = static_cast<WIN32_FIND_DATA*>(output);
  const bool knownLevel = level == FindExInfoStandard || level == FindExInfoBasic || level == FindExInfoNamesAndKinds;
  const bool knownSearch = search == FindExSearchNameMatch || search == FindExSearchLimitToDirectories;
  if (!pattern || !data || !knownLevel || !knownSearch || filter || flags) {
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
  find->m_pDir = dir;
  find->m_strPattern = namePattern;
  find->m_bFoldersOnly = search == FindExSearchLimitToDirectories;
  find->m_bKindsOnly = level == FindExInfoNamesAndKinds;
  // A folder other than a drive's root starts with "." and "..", as Windows lists them.
  auto root = kestu::DriveRootFolder(folderPart.size() >= 2 && folderPart[1] == u':' ? folderPart[0] : folderPart[4]);
  if (!(root && *root == *folder)) {
    std::string parent = folder->substr(0, folder->rfind('/'));
    const std::pair<const char16_t*, std::string> dots[] = {{u".", *folder}, {u"..", parent.empty() ? "/" : parent}};
    for (const auto& [name, path] : dots) {
      struct stat st;
      if (!kestu::Matches(namePattern, name) || stat(path.c_str(), &st) != 0) continue;
      kestu::Fill(find->m_dots.emplace_back(), name, FILE_ATTRIBUTE_DIRECTORY, st);
    }
  }
  if (!kestu::NextEntry(*find, *data)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return kestu::RegisterKernelObject(find);
}

BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATA* data) {
  auto find = kestu::LookupKernelObjectAs<kestu::CFindObject>(handle);
  if (!find || !data) {
    SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!kestu::NextEntry(*find, *data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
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
