#pragma once
// Folder enumeration in the Windows way: "folder\*.*" lists every entry, "." and ".." first in a folder
// that is not a drive's root.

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
// FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);
