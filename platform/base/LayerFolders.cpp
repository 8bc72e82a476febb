#include "platform/base/LayerFolders.h"

#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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

bool PrivateFolder(const std::string& folder) {
  struct stat st;
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && !(st.st_mode & (S_IWGRP | S_IWOTH));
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
  MakeFolders(folder);
  if (PrivateFolder(folder)) return folder;
  // Someone else could have made it first (a shared /tmp): locks kept there could be tampered with.
  std::string fallback = DataFolder() + "/run";
  KLOG("paths", "runtime folder %s is not private; using %s", folder.c_str(), fallback.c_str());
  MakeFolders(fallback);
  return fallback;
}

}  // namespace kestu
