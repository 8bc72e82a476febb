#pragma once
// Files over POSIX with Windows-style paths ("D:\Music\a.mp3"); see Drives.h for the mapping.

#include "platform/base/LastError.h"
#include "platform/base/Types.h"

#include <cstdio>
#include <string>

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

struct FILETIME {
  DWORD dwLowDateTime;   // low half of the count of 100 ns since 1601-01-01 UTC
  DWORD dwHighDateTime;  // high half
};

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;        // FILE_ATTRIBUTE_* of the open file
  FILETIME ftCreationTime;       // change time of the inode
  FILETIME ftLastAccessTime;     // last access
  FILETIME ftLastWriteTime;      // last modification
  DWORD dwVolumeSerialNumber;    // the device the file lives on (its device number)
  DWORD nFileSizeHigh;           // size, high half
  DWORD nFileSizeLow;            // size, low half
  DWORD nNumberOfLinks;          // hard links
  DWORD nFileIndexHigh;          // the file's number on its volume (inode), high half
  DWORD nFileIndexLow;           // low half
};

// Opens or creates a file. Sharing is checked between the handles of this process. A folder opens only with
// FILE_FLAG_BACKUP_SEMANTICS. Returns INVALID_HANDLE_VALUE and sets the last error on failure.
HANDLE CreateFile(LPCWSTR path, DWORD access, DWORD shareMode, void* security, DWORD disposition, DWORD flags,
                  HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
BOOL FlushFileBuffers(HANDLE file);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL SetEndOfFile(HANDLE file);
// Volume serial number and file index together name one file or folder, whatever path reached it (a walk uses
// them to see a folder it has been in before).
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
BOOL DeleteFile(LPCWSTR path);
BOOL MoveFile(LPCWSTR from, LPCWSTR to);
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
// With MOVEFILE_REPLACE_EXISTING the target is replaced in one step (never half there); with
// MOVEFILE_WRITE_THROUGH the folder entry is on disk before it returns.
BOOL MoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags);
// Attributes of a file or folder; a symbolic link to a folder is FILE_ATTRIBUTE_REPARSE_POINT, never a folder.
DWORD GetFileAttributes(LPCWSTR path);
BOOL CreateDirectory(LPCWSTR path, void* security);
BOOL RemoveDirectory(LPCWSTR path);
// The program file (module null) or a library from LoadLibrary, as a Windows path. Returns the length written;
// when the buffer is too small the text is cut, terminated, size is returned and ERROR_INSUFFICIENT_BUFFER set.
DWORD GetModuleFileName(HMODULE module, LPWSTR out, DWORD size);
// The C library's wide fopen: modes "r", "rb", "w", "wb", "a", "ab", with "+" allowed.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);

namespace kestu {

// A new file for writing beside path, made as CREATE_NEW would make it but under a name nobody could have
// taken first and never through a link, to be written whole and then put in place with MoveFileEx. Its
// Windows path goes to *tempPath. INVALID_HANDLE_VALUE and the last error on failure.
HANDLE CreateTempFileBeside(LPCWSTR path, std::u16string* tempPath);

}  // namespace kestu
