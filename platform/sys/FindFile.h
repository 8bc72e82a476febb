#pragma once
// Folder enumeration in the Windows way: "folder\*.*" lists every entry, "." and ".." first in a folder
// that is not a drive's root, then the rest in the file system's own order (as FAT lists them: callers that
// show names in order sort what they keep). Entries are read from the folder as they are asked for.

#include "platform/sys/Files.h"

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes;      // FILE_ATTRIBUTE_* of the entry
  FILETIME ftCreationTime;     // change time of the inode (Linux keeps no creation time everywhere)
  FILETIME ftLastAccessTime;   // last access
  FILETIME ftLastWriteTime;    // last modification
  DWORD nFileSizeHigh;         // size, high half
  DWORD nFileSizeLow;          // size, low half
  DWORD dwReserved0;           // unused
  DWORD dwReserved1;           // unused
  WCHAR cFileName[MAX_PATH];   // the entry's name
  WCHAR cAlternateFileName[14];  // the short name; always empty here
};

// Patterns: '*' and '?' in the last component, matched without regard to the case of A to Z; "*.*" matches
// names without a dot too. Returns INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches and
// ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE FindFirstFile(LPCWSTR pattern, WIN32_FIND_DATA* data);

// Standard and Basic are the same here (there are no short names). FindExInfoNamesAndKinds is this layer's own:
// only the name and the kind attributes (DIRECTORY, REPARSE_POINT, ARCHIVE, HIDDEN), no times, sizes or
// read-only flag, taken from the folder's own entry types where the file system gives them, so that entries are
// looked up one by one only for links and unknown types.
enum FINDEX_INFO_LEVELS { FindExInfoStandard = 0, FindExInfoBasic = 1, FindExInfoNamesAndKinds = 0x100 };
enum FINDEX_SEARCH_OPS { FindExSearchNameMatch = 0, FindExSearchLimitToDirectories = 1 };
// FindFirstFile with a search kind. FindExSearchLimitToDirectories gives only folders and links (their
// attributes tell which), passing over the other entries without looking them up where the file system
// tells an entry's kind. data is a WIN32_FIND_DATA; filter must be null and flags 0.
HANDLE FindFirstFileEx(LPCWSTR pattern, FINDEX_INFO_LEVELS level, void* data, FINDEX_SEARCH_OPS search,
                       void* filter, DWORD flags);
// FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);
