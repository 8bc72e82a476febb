#include "platform/sys/NamedMutex.h"

#include "platform/base/LayerFolders.h"
#include "platform/base/WideText.h"
#include "platform/sys/KernelObject.h"
#include "platform/sys/PosixError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace kestu {
namespace {

// Holds a shared flock on the name's lock file for as long as the handle lives; the kernel drops it when
// the process dies, so a crashed first instance never blocks the next start.
class CNamedMutex : public CKernelObject {
 public:
  explicit CNamedMutex(int fd) : m_fd(fd) {}
  ~CNamedMutex() override { close(m_fd); }

 private:
  int m_fd;  // the lock file, holding LOCK_SH
};

// Object names may hold any character; the file name keeps letters, digits, '_' and '-' and escapes the rest.
std::string FileNameOf(std::u16string_view name) {
  std::string out = "mutex-";
  for (unsigned char c : WideToUtf8(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", c);
      out += hex;
    }
  }
  return out + ".lock";
}

int OpenLockFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  return fd;
}

void LockBlocking(int fd, int operation) {
  while (flock(fd, operation) != 0 && errno == EINTR) {
  }
}

}  // namespace
}  // namespace kestu

HANDLE CreateMutex(void* security, BOOL initialOwner, LPCWSTR name) {
  (void)security;
  (void)initialOwner;  // ownership is not tracked: the system only uses the name's existence
  if (!name || !name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);  // unnamed mutexes are not needed by the system
    return nullptr;
  }
  std::string folder = kestu::RuntimeFolder();
  std::string path = folder + "/" + kestu::FileNameOf(name);
  // One guard file serialises the check-then-hold step across processes, so two starts at the same moment
  // cannot both see the name as free.
  int guard = kestu::OpenLockFile(folder + "/mutex-guard.lock");
  int fd = guard >= 0 ? kestu::OpenLockFile(path) : -1;
  if (fd < 0) {
    SetLastError(kestu::WinErrorFromErrno(errno));
    if (guard >= 0) close(guard);
    return nullptr;
  }
  kestu::LockBlocking(guard, LOCK_EX);
  bool existed = flock(fd, LOCK_EX | LOCK_NB) != 0;
  kestu::LockBlocking(fd, LOCK_SH);
  close(guard);  // releases the guard
  HANDLE handle = kestu::RegisterKernelObject(std::make_shared<kestu::CNamedMutex>(fd));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}
