#pragma once
// A small disk for tests of what happens when one fills: a tmpfs of a given size, mounted in a mount namespace
// of the test program's own, so nothing outside sees it and it goes when the program ends. Needs the right to
// mount (root, as here and on CI); tests say why they skip without it.

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace kestu::test {

// Mounts a tmpfs of size ("600k") at folder (made when missing); the reason when this machine does not allow it.
inline std::optional<std::string> MountSmallDisk(const std::string& folder, const char* size) {
  static bool s_unshared = false;
  if (!s_unshared) {
    if (unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace of its own: ") + std::strerror(errno);
    // Mounts made from here on must not travel back to the namespace the program came from.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("mounts stay shared: ") + std::strerror(errno);
    s_unshared = true;
  }
  std::filesystem::create_directories(folder);
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0)
    return std::string("no tmpfs: ") + std::strerror(errno);
  return std::nullopt;
}

inline void UnmountSmallDisk(const std::string& folder) { umount2(folder.c_str(), MNT_DETACH); }

}  // namespace kestu::test
