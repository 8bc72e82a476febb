/*
 * Maps errno values, timestamps and fstatat results to their Windows forms. AttributesOfPath looks
 * at the path itself first and at a link's target second, and reports a failure of the first look
 * through WinErrorFromErrno and the last error.
 */
#include "platform/sys/PosixError.h"

#include <cerrno>
#include <cstring>

namespace kestu {

DWORD WinErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    // Codes without a case of their own end here, so callers always get a nonzero error for a
    // nonzero errno.
    default: return ERROR_GEN_FAILURE;
  }
}

FILETIME FileTimeFromTimespec(const timespec& time) {
  // 100 ns units since 1601-01-01; the Unix epoch is 11644473600 seconds later.
  constexpr ULONGLONG kEpochDelta = 11644473600ULL * 10000000ULL;
  // Second 0 with 250 ns gives 2 units; the rest below 100 ns is dropped.
  LONGLONG units = static_cast<LONGLONG>(time.tv_sec) * 10000000LL + time.tv_nsec / 100;
  // The signed comparison comes first: times before 1601 become 0, while those between 1601 and
  // 1970 are negative here and come out right through unsigned wrap-around.
  ULONGLONG value = units < -static_cast<LONGLONG>(kEpochDelta) ? 0 : static_cast<ULONGLONG>(units) + kEpochDelta;
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

DWORD AttributesOfPath(const std::string& path, struct stat* info, int dirFd) {
  struct stat st;
  if (fstatat(dirFd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    SetLastError(WinErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    // A link to a folder (or to nothing) must never look like a folder, so no walk can loop through it.
    if (fstatat(dirFd, path.c_str(), &target, 0) != 0 || S_ISDIR(target.st_mode)) {
      attributes = FILE_ATTRIBUTE_REPARSE_POINT;
    } else {
      // A link to anything but a folder is described by its target, including the facts given to
      // info.
      st = target;
    }
  }
  if (attributes == 0) {
    if (S_ISDIR(st.st_mode)) attributes = FILE_ATTRIBUTE_DIRECTORY;
    else attributes = FILE_ATTRIBUTE_ARCHIVE;
    // Only the owner's write bit counts, whoever runs the process.
    if (!S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  }
  size_t slash = path.rfind('/');
  const char* name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
    attributes |= FILE_ATTRIBUTE_HIDDEN;
  // Reached only on success; after a failure info keeps its old contents.
  if (info) *info = st;
  return attributes;
}

}  // namespace kestu
