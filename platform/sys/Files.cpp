/*
 * Carries out Windows-style file calls with POSIX descriptors, reporting failures through the last
 * error, or through errno in _wfopen. A Windows path is first mapped to a Linux path, which the
 * system calls then use. CreateFile and CreateTempFileBeside wrap the descriptor in a kernel
 * object, list it in g_open and return a handle; calls given a file handle look the object up and
 * work on its descriptor. The object remembers the access and sharing asked for, because Linux has
 * no such sharing modes: later opens and DeleteFile are checked against it under g_openLock.
 */
#include "platform/sys/Files.h"

#include "platform/base/PlatformConfig.h"
#include "platform/base/RegularFile.h"
#include "platform/base/WideText.h"
#include "platform/sys/Drives.h"
#include "platform/sys/KernelObject.h"
#include "platform/sys/Library.h"
#include "platform/sys/PosixError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <vector>

namespace kestu {
namespace {

// One open file or folder behind a handle. It owns the descriptor, which closes when the last
// shared reference goes, so a call still holding the object keeps the descriptor valid. Device and
// inode come from fstat on the open descriptor, so two paths to the same file compare equal and a
// rename does not change the identity.
class CFileObject : public CKernelObject {
 public:
  CFileObject(int fd, DWORD access, DWORD share, dev_t device, ino_t inode)
      : m_fd(fd), m_access(access), m_share(share), m_device(device), m_inode(inode) {}
  ~CFileObject() override { close(m_fd); }

  int m_fd;          // the open descriptor, owned
  // May be narrower than what the descriptor permits, so ReadFile and WriteFile test this and not
  // the descriptor's mode.
  DWORD m_access;    // GENERIC_READ / GENERIC_WRITE as asked
  DWORD m_share;     // FILE_SHARE_* granted to later openers
  dev_t m_device;    // identity of the file, for sharing checks
  ino_t m_inode;
};

std::mutex g_openLock;  // guards g_open; held from the sharing check until the new file is registered
// Weak references, so that being listed here does not keep a file open; entries whose object is
// gone are swept out by the next SharingConflict.
std::vector<std::weak_ptr<CFileObject>> g_open;

// True when an open handle of this process forbids the access (or the open handle's access is not shared).
bool SharingConflict(dev_t device, ino_t inode, DWORD access, DWORD share) {
  // The caller must hold g_openLock, since this sweep changes the list. The test then runs both
  // ways: the new access against what each open handle shares, and each open handle's access
  // against what the newcomer shares. With a file open for reading that shares only
  // FILE_SHARE_READ, a second open asking for GENERIC_WRITE fails the write test, and one that
  // shares nothing fails the first of the reverse tests.
  g_open.erase(std::remove_if(g_open.begin(), g_open.end(), [](const auto& w) { return w.expired(); }), g_open.end());
  for (const auto& weak : g_open) {
    auto f = weak.lock();
    if (!f || f->m_device != device || f->m_inode != inode) continue;
    if ((access & GENERIC_READ) && !(f->m_share & FILE_SHARE_READ)) return true;
    if ((access & GENERIC_WRITE) && !(f->m_share & FILE_SHARE_WRITE)) return true;
    if ((f->m_access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return true;
    if ((f->m_access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return true;
    // DeleteFile passes access 0 and all share bits, so the four tests above cannot match and only
    // the missing FILE_SHARE_DELETE counts.
    if (access == 0 && share == ~0u && !(f->m_share & FILE_SHARE_DELETE)) return true;  // a deletion
  }
  return false;
}

// The entry step for the calls that report through the last error: on failure the error is already
// set, and the caller only has to return its own failure value.
std::optional<std::string> MapPath(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  DWORD error = ERROR_SUCCESS;
  auto linux = WindowsToLinuxPath(path, &error);
  if (!linux) SetLastError(error);
  return linux;
}

// ENOENT means "no such file" when the folder exists and "no such path" when it does not.
DWORD MissingError(const std::string& linux) {
  // For "/a" the folder part is empty, meaning the root, which exists; hence the test for empty
  // before stat.
  std::string folder = linux.substr(0, linux.rfind('/'));
  struct stat st;
  if (folder.empty() || (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

// The error number comes in as an argument because the stat inside MissingError may overwrite
// errno.
void SetErrnoError(int error, const std::string& linux) {
  SetLastError(error == ENOENT ? MissingError(linux) : WinErrorFromErrno(error));
}

// Sets the last error when the handle is not an open file, so callers just return. They should
// hold the returned pointer for the whole call, as it keeps the descriptor open.
std::shared_ptr<CFileObject> FileOf(HANDLE handle) {
  auto file = LookupKernelObjectAs<CFileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

}  // namespace
}  // namespace kestu

using kestu::CFileObject;

HANDLE CreateFile(LPCWSTR path, DWORD access, DWORD shareMode, void* security, DWORD disposition, DWORD flags,
                  HANDLE templateFile) {
  (void)security;
  (void)templateFile;
  auto linux = kestu::MapPath(path);
  if (!linux) return INVALID_HANDLE_VALUE;
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Held from the look at the file until it is in g_open; otherwise two threads could both pass
  // the sharing check before either was listed.
  std::lock_guard<std::mutex> lock(kestu::g_openLock);
  struct stat st;
  bool existed = stat(linux->c_str(), &st) == 0;
  // A folder opens only when the caller passes FILE_FLAG_BACKUP_SEMANTICS.
  if (existed && S_ISDIR(st.st_mode) && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (existed && disposition == CREATE_NEW) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  // A FIFO, socket or device where the program expects a file would block its open or its reads, or never
  // end: it is refused before it is opened.
  if (existed && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (existed && kestu::SharingConflict(st.st_dev, st.st_ino, access, shareMode)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // Access 0, used to query a file without reading it, ends up as O_RDONLY; m_access stays 0, so
  // ReadFile still refuses.
  int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
  int extra = O_CLOEXEC;
  // OPEN_EXISTING adds nothing, and TRUNCATE_EXISTING leaves out O_CREAT, so for both a missing
  // file fails with ENOENT. O_EXCL makes CREATE_NEW fail even if another process creates the file
  // after the stat above.
  switch (disposition) {
    case CREATE_NEW: extra |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: extra |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: extra |= O_CREAT; break;
    case TRUNCATE_EXISTING: extra |= O_TRUNC; break;
    default: break;
  }
  // Windows truncates even for a reader; Linux needs a writable descriptor for that. WriteFile still checks the
  // access the caller asked for.
  if ((extra & O_TRUNC) && mode == O_RDONLY) mode = O_RDWR;
  // open refuses O_CREAT and O_TRUNC on a folder, so they are dropped for one that already exists.
  if (existed && S_ISDIR(st.st_mode)) extra &= ~(O_CREAT | O_TRUNC);
  // Without blocking, and checked again on the open file, for one swapped in after the look above.
  int fd = open(linux->c_str(), mode | extra | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    int error = errno;
    if (error == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else if (error == ENXIO) SetLastError(ERROR_ACCESS_DENIED);  // a FIFO with no reader, opened for writing
    else kestu::SetErrnoError(error, *linux);
    return INVALID_HANDLE_VALUE;
  }
  // Fills st again from the descriptor: a file just created had no data from the first stat, and
  // an existing one may have been replaced since. The identity stored below must be that of the
  // file really opened.
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // O_NONBLOCK was wanted for the open alone; later reads and writes should behave as ordinary
  // blocking ones.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // From here the object owns fd and nothing else may close it.
  auto file = std::make_shared<CFileObject>(fd, access, shareMode, st.st_dev, st.st_ino);
  kestu::g_open.push_back(file);
  HANDLE handle = kestu::RegisterKernelObject(file);
  // Windows reports "it was already there" through the last error even on success.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                        : ERROR_SUCCESS);
  return handle;
}

// Creates a new file next to the given path and returns a write-only handle to it, with its
// Windows name in tempPath. It shares nothing, so until the handle is closed CreateFile with read
// or write access and DeleteFile on it fail with a sharing violation.
HANDLE kestu::CreateTempFileBeside(LPCWSTR path, std::u16string* tempPath) {
  auto linux = MapPath(path);
  if (!linux) return INVALID_HANDLE_VALUE;
  std::string temp;
  int fd = CreateTempFileBeside(*linux, &temp, 0666);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) != 0) {
    // close and unlink can change errno, so the fstat error is put back for the common failure
    // branch below.
    int error = errno;
    close(fd);
    unlink(temp.c_str());
    errno = error;
    fd = -1;
  }
  if (fd < 0) {
    SetErrnoError(errno, *linux);
    return INVALID_HANDLE_VALUE;
  }
  // The Windows name is the asked one with the same added ending.
  *tempPath = std::u16string(path) + Utf8ToWide(temp.substr(linux->size()));
  std::lock_guard<std::mutex> lock(g_openLock);
  auto file = std::make_shared<CFileObject>(fd, GENERIC_WRITE, 0, st.st_dev, st.st_ino);
  g_open.push_back(file);
  SetLastError(ERROR_SUCCESS);
  return RegisterKernelObject(file);
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void* overlapped) {
  (void)overlapped;
  if (read) *read = 0;
  auto file = kestu::FileOf(handle);
  if (!file) return FALSE;
  if (!(file->m_access & GENERIC_READ)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!buffer && toRead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD total = 0;
  // One read may return less than asked, so it repeats until the request is filled or the file
  // ends. If 100 bytes are asked for and 60 remain, the result is TRUE with a count of 60; at the
  // end of the file it is TRUE with 0.
  while (total < toRead) {
    ssize_t n = ::read(file->m_fd, static_cast<char*>(buffer) + total, toRead - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(kestu::WinErrorFromErrno(errno));
      // Bytes that arrived before the error are still counted, and the file position has moved
      // past them.
      if (read) *read = total;
      return FALSE;
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    total += static_cast<DWORD>(n);
  }
  if (read) *read = total;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped) {
  (void)overlapped;
  if (written) *written = 0;
  auto file = kestu::FileOf(handle);
  if (!file) return FALSE;
  if (!(file->m_access & GENERIC_WRITE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!buffer && toWrite) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD total = 0;
  while (total < toWrite) {
    ssize_t n = ::write(file->m_fd, static_cast<const char*>(buffer) + total, toWrite - total);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes for a non-empty request counts as a full disk; going round again could
    // loop forever.
    if (n <= 0) {
      SetLastError(n < 0 ? kestu::WinErrorFromErrno(errno) : ERROR_DISK_FULL);
      if (written) *written = total;
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (written) *written = total;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = kestu::FileOf(handle);
  if (!file) return FALSE;
  if (fsync(file->m_fd) != 0) {
    SetLastError(kestu::WinErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  auto file = kestu::FileOf(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  // With a high part the two halves form one signed 64-bit offset: high 1 and low 0x10 give
  // 0x100000010. The low half goes through DWORD first, or a negative LONG would spread its sign
  // over the high half. Without a high part the distance itself is signed, so -1 moves back one
  // byte.
  LONGLONG offset = distanceHigh ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                         static_cast<DWORD>(distance))
                                 : static_cast<LONGLONG>(distance);
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  off_t result = lseek(file->m_fd, static_cast<off_t>(offset), whence);
  if (result < 0) {
    SetLastError(errno == EINVAL ? 131 /* ERROR_NEGATIVE_SEEK */ : kestu::WinErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  // The high half of the new position replaces the one passed in, so the same variable is both
  // input and output.
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<ULONGLONG>(result) >> 32);
  SetLastError(ERROR_SUCCESS);  // callers tell a real 0xFFFFFFFF position from failure by the last error
  return static_cast<DWORD>(result & 0xFFFFFFFF);
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
  auto file = kestu::FileOf(handle);
  struct stat st;
  // For a bad handle FileOf has already set the error; errno is only meaningful when fstat failed.
  if (!file || fstat(file->m_fd, &st) != 0) {
    if (file) SetLastError(kestu::WinErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(st.st_size) >> 32);
  // Cleared because a size whose low half is 0xFFFFFFFF looks the same as INVALID_FILE_SIZE.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<ULONGLONG>(st.st_size) & 0xFFFFFFFF);
}

BOOL SetEndOfFile(HANDLE handle) {
  auto file = kestu::FileOf(handle);
  if (!file) return FALSE;
  // The new end is the current position, so callers move there with SetFilePointer first. A
  // position past the old end lengthens the file, and the gap reads as zeros.
  off_t at = lseek(file->m_fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(file->m_fd, at) != 0) {
    SetLastError(kestu::WinErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  auto file = kestu::FileOf(handle);
  if (!file) return FALSE;
  struct stat st;
  if (!info || fstat(file->m_fd, &st) != 0) {
    SetLastError(info ? kestu::WinErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto device = static_cast<ULONGLONG>(st.st_dev);
  const auto inode = static_cast<ULONGLONG>(st.st_ino);
  info->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  info->ftCreationTime = kestu::FileTimeFromTimespec(st.st_ctim);
  info->ftLastAccessTime = kestu::FileTimeFromTimespec(st.st_atim);
  info->ftLastWriteTime = kestu::FileTimeFromTimespec(st.st_mtim);
  // Folds the 64-bit device number into 32 bits: 0x100000802 becomes 0x802 ^ 1 = 0x803.
  info->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
  info->nFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(st.st_size) >> 32);
  info->nFileSizeLow = static_cast<DWORD>(static_cast<ULONGLONG>(st.st_size) & 0xFFFFFFFF);
  info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  info->nFileIndexHigh = static_cast<DWORD>(inode >> 32);
  info->nFileIndexLow = static_cast<DWORD>(inode & 0xFFFFFFFF);
  return TRUE;
}

BOOL DeleteFile(LPCWSTR path) {
  auto linux = kestu::MapPath(path);
  if (!linux) return FALSE;
  // Keeps CreateFile in other threads from opening the file between the sharing check and the
  // unlink.
  std::lock_guard<std::mutex> lock(kestu::g_openLock);
  struct stat st;
  // lstat looks at a symbolic link itself, as unlink does, so a link to a folder can be deleted
  // and its target stays.
  if (lstat(linux->c_str(), &st) != 0) {
    kestu::SetErrnoError(errno, *linux);
    return FALSE;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (kestu::SharingConflict(st.st_dev, st.st_ino, 0, ~0u)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(linux->c_str()) != 0) {
    kestu::SetErrnoError(errno, *linux);
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFile(LPCWSTR from, LPCWSTR to) { return MoveFileEx(from, to, 0); }

BOOL MoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
  auto source = kestu::MapPath(from);
  // The target is mapped only when the source was, so the last error still tells of the first path
  // that failed.
  auto target = source ? kestu::MapPath(to) : std::nullopt;
  if (!source || !target) return FALSE;
  struct stat st;
  // Without the replace flag Windows refuses to move onto an existing file; rename would replace it silently.
  if (lstat(target->c_str(), &st) == 0 && (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(st.st_mode))) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (rename(source->c_str(), target->c_str()) != 0) {
    kestu::SetErrnoError(errno, *source);
    return FALSE;
  }
  // The new name lives in the folder, so the folder has to be synced for the rename to last
  // through a crash. This is best effort: the move has already happened, and a failure here is not
  // reported.
  if (flags & MOVEFILE_WRITE_THROUGH) {
    const size_t slash = target->rfind('/');
    // The slash is kept so that "/a" gives "/" and not an empty path.
    const std::string folder = slash == std::string::npos ? std::string(".") : target->substr(0, slash + 1);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
  }
  return TRUE;
}

DWORD GetFileAttributes(LPCWSTR path) {
  auto linux = kestu::MapPath(path);
  if (!linux) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes = kestu::AttributesOfPath(*linux);
  // Refines a plain "not found" into "no such path" when the folder is missing too; other errors
  // stay as they are.
  if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
    SetLastError(kestu::MissingError(*linux));
  return attributes;
}

BOOL CreateDirectory(LPCWSTR path, void* security) {
  (void)security;
  auto linux = kestu::MapPath(path);
  if (!linux) return FALSE;
  // Never writable by the group, whatever the umask: a folder the program makes holds the user's files, and one
  // its group could change (config beside the program) is refused at the next start.
  if (mkdir(linux->c_str(), 0755) != 0) {
    int error = errno;
    // For mkdir, ENOENT speaks of the parent folder, so it is a missing path without asking
    // MissingError.
    SetLastError(error == ENOENT ? ERROR_PATH_NOT_FOUND : kestu::WinErrorFromErrno(error));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectory(LPCWSTR path) {
  auto linux = kestu::MapPath(path);
  if (!linux) return FALSE;
  struct stat st;
  // When lstat fails, the code goes on to rmdir, which then reports the reason.
  if (lstat(linux->c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    SetLastError(S_ISLNK(st.st_mode) ? ERROR_ACCESS_DENIED : 267 /* ERROR_DIRECTORY */);
    return FALSE;
  }
  if (rmdir(linux->c_str()) != 0) {
    kestu::SetErrnoError(errno, *linux);
    return FALSE;
  }
  return TRUE;
}

DWORD GetModuleFileName(HMODULE module, LPWSTR out, DWORD size) {
  std::string linux;
  if (!module) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    // readlink adds no terminating zero, so the length it returns is what bounds the string.
    if (n > 0) linux.assign(buf, static_cast<size_t>(n));
  } else {
    linux = kestu::LoadedLibraryPath(module);
  }
  if (linux.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  auto windows = kestu::LinuxToWindowsPath(linux);
  if (!windows) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  if (!out || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  size_t copied = kestu::WideCopy(out, size, *windows);
  // A short buffer gets a cut path and the full buffer size as result: for a 20-character path and
  // size 10 the call returns 10, with ERROR_INSUFFICIENT_BUFFER set.
  if (copied < windows->size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(copied);
}

FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  std::string m = kestu::WideToUtf8(mode);
  // Only the plain modes; "b" and "t" mean nothing on Linux, "e" keeps the file from child processes.
  std::string posix;
  // Reduces the mode to what fdopen needs: "rb+" becomes "r+" and "wt" becomes "w". Other letters
  // are refused, and the first one kept must be r, w or a.
  for (char c : m) {
    if (c == 'r' || c == 'w' || c == 'a' || c == '+') posix.push_back(c);
    else if (c != 'b' && c != 't') {
      errno = EINVAL;
      return nullptr;
    }
  }
  if (posix.empty() || (posix[0] != 'r' && posix[0] != 'w' && posix[0] != 'a')) {
    errno = EINVAL;
    return nullptr;
  }
  auto linux = kestu::WindowsToLinuxPath(path);
  if (!linux) {
    errno = ENOENT;
    return nullptr;
  }
  // Opened as CreateFile opens: without blocking, and regular files only.
  struct stat st;
  if (stat(linux->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  // Builds the open flags that fopen would use: "r" needs an existing file, "w" creates and
  // empties, "a" creates and appends. "a+" thus gives O_CREAT, O_APPEND and O_RDWR.
  int flags = posix[0] == 'r' ? 0 : O_CREAT | (posix[0] == 'w' ? O_TRUNC : O_APPEND);
  flags |= posix.find('+') != std::string::npos ? O_RDWR : posix[0] == 'r' ? O_RDONLY : O_WRONLY;
  int fd = open(linux->c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  // Repeats the check on the descriptor, as the path may have come to name something else since
  // the stat.
  if (!kestu::IsRegularFile(fd)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(fd, posix.c_str());
  // On success the stream owns fd and fclose closes it; only a failed fdopen leaves it to be
  // closed here.
  if (!file) close(fd);
  return file;
}
