#include "platform/base/LayerFolders.h"

#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace kestu {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : "";
}

void MakeFolders(const std::string& folder) {
  for (size_t at = 1; at != std::string::npos; at = folder.find('/', at + 1)) mkdir(folder.substr(0, at).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
}

// Makes folder when missing and says whether it is this user's alone: a real folder (not a link to one) owned
// by the user and writable by nobody else, who could have planted links in it. One that others may only read
// is closed to them (mode 0700): lock and socket names say what the user is doing.
bool PrivateFolder(const std::string& folder) {
  MakeFolders(folder);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool mine = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
              !(st.st_mode & (S_IWGRP | S_IWOTH));
  if (mine && (st.st_mode & 07777) != 0700) mine = fchmod(fd, 0700) == 0;
  close(fd);
  return mine;
}

}  // namespace

std::string HomeFolder() {
  std::string home = PlatformConfigString("paths", "home");
  if (home.empty()) home = Env("HOME");
  return home.empty() ? "/" : home;
}

std::string DataFolder() {
  std::string data = PlatformConfigString("paths", "data");
  if (!data.empty()) return data;
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty()) return xdg + "/kestu";
  return HomeFolder() + "/.local/share/kestu";
}

std::string RuntimeFolder() {
  std::string folder = PlatformConfigString("paths", "runtime");
  if (folder.empty()) folder = Env("XDG_RUNTIME_DIR");
  if (folder.empty()) folder = "/tmp/kestu-" + std::to_string(getuid());
  if (PrivateFolder(folder)) return folder;
  // Someone else could have made it first (a shared /tmp): locks and state kept there could be tampered with,
  // and files written there could be links to the user's own files.
  std::string fallback = DataFolder() + "/run";
  KLOG("paths", "runtime folder %s is not private; using %s", folder.c_str(), fallback.c_str());
  if (PrivateFolder(fallback)) return fallback;
  // Neither is usable: a folder of this process's own, made afresh where nobody can have prepared it.
  static std::mutex lock;
  static std::string own;
  std::lock_guard<std::mutex> guard(lock);
  if (own.empty() || !PrivateFolder(own)) {
    std::string name = "/tmp/kestu-" + std::to_string(getuid()) + "-XXXXXX";
    own = mkdtemp(name.data()) ? name : std::string();
    LogPrint("paths", "no private runtime folder; using %s for this run", own.c_str());
  }
  return own;
}

}  // namespace kestu
