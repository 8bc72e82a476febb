#include "platform/base/RegularFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestu {

bool IsRegularFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  errno = EINVAL;
  return false;
}

int OpenRegularFileForReading(const std::string& path) {
  // O_NONBLOCK keeps a FIFO without a writer from holding the open; it means nothing for a regular file, and
  // is cleared anyway so later reads behave as usual.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (!IsRegularFile(fd)) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes) {
  int fd = OpenRegularFileForReading(path);
  if (fd < 0) return std::nullopt;
  std::string text;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<unsigned long long>(st.st_size) <= maxBytes)
    text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      close(fd);
      errno = error;
      return std::nullopt;
    }
    if (n == 0) break;
    if (text.size() + static_cast<size_t>(n) > maxBytes) {
      close(fd);
      errno = EFBIG;
      return std::nullopt;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

namespace {

// The umask cannot be read without setting it, which would race with other threads creating files; the
// kernel reports it in the process status instead.
unsigned CurrentUmask() {
  auto status = ReadRegularFile("/proc/self/status", 1 << 16);
  size_t at = status ? status->find("\nUmask:") : std::string::npos;
  if (at == std::string::npos) return 022;
  return static_cast<unsigned>(std::strtoul(status->c_str() + at + 7, nullptr, 8)) & 0777;
}

}  // namespace

void RemoveStaleTempFiles(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp-";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(entry->d_name + prefix.size(), &end, 10);
    // A live writer's file is still in use (a process of another user answers EPERM and is left alone).
    if (pid > 0 && (*end == 0 || *end == '-') && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

int CreateTempFileBeside(const std::string& path, std::string* tempPath, unsigned mode) {
  RemoveStaleTempFiles(path);
  // mkostemp opens with O_CREAT|O_EXCL, so neither a planted file nor a link in its place is followed.
  std::string name = path + ".tmp-" + std::to_string(getpid()) + "-XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if ((mode & 0777) != 0600 && fchmod(fd, mode & 0777 & ~CurrentUmask()) != 0) {
    int error = errno;
    close(fd);
    unlink(name.c_str());
    errno = error;
    return -1;
  }
  *tempPath = name;
  return fd;
}

bool ReplaceFileWith(const std::string& path, const std::string& text, bool durable, unsigned mode) {
  std::string temp;
  int fd = CreateTempFileBeside(path, &temp, mode);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      ok = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  ok = ok && (!durable || fsync(fd) == 0);
  int error = errno;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    if (ok) error = errno;
    unlink(temp.c_str());
    errno = error;
    return false;
  }
  return true;
}

}  // namespace kestu
