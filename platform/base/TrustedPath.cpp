#include "platform/base/TrustedPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace kestu {
namespace {

bool TrustedOwner(const struct stat& st) { return st.st_uid == 0 || st.st_uid == geteuid(); }

// Why an entry is not trusted, or empty: owned by root or the user and writable by no one else; for folders
// above the one judged, root's sticky folders are fine too.
std::string Distrust(const struct stat& st, bool stickyAllowed) {
  if (!TrustedOwner(st)) return "belongs to user " + std::to_string(st.st_uid);
  if (!(st.st_mode & (S_IWGRP | S_IWOTH))) return std::string();
  if (stickyAllowed && st.st_uid == 0 && (st.st_mode & S_ISVTX)) return std::string();
  return st.st_mode & S_IWOTH ? "may be written by anyone" : "may be written by its group";
}

// Every folder from the root down to folder (a resolved path); why one is not trusted, or empty.
std::string DistrustFolderChain(const std::string& folder) {
  std::string at = folder;
  for (;;) {
    const char* name = at.empty() ? "/" : at.c_str();
    struct stat st;
    if (stat(name, &st) != 0 || !S_ISDIR(st.st_mode)) return std::string("folder ") + name + " cannot be checked";
    if (std::string why = Distrust(st, true); !why.empty()) return std::string("folder ") + name + " " + why;
    if (at.empty()) return std::string();
    at.resize(at.rfind('/'));
  }
}

std::optional<std::string> Resolved(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return std::nullopt;
  return std::string(buf);
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

TrustJudgement JudgeTrustedFile(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode) && !TrustedOwner(st))
    return {std::nullopt, "the link belongs to user " + std::to_string(st.st_uid)};
  auto where = Resolved(ParentOf(path));
  auto file = Resolved(path);
  if (!where || !file) return {std::nullopt, "cannot be resolved"};
  if (std::string why = DistrustFolderChain(*where == "/" ? std::string() : *where); !why.empty())
    return {std::nullopt, why};
  if (stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {std::nullopt, *file + " is not a regular file"};
  if (std::string why = Distrust(st, false); !why.empty()) return {std::nullopt, *file + " " + why};
  if (std::string why = DistrustFolderChain(file->substr(0, file->rfind('/'))); !why.empty())
    return {std::nullopt, why};
  return {file, std::string()};
}

std::string DistrustFolder(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    const std::string parent = ParentOf(path);
    return parent == path ? "folder " + path + " cannot be checked" : DistrustFolder(parent);
  }
  if (S_ISLNK(st.st_mode)) return path + " is a link";
  // Something else in the folder's place is judged alike: a file of the user's is no one else's doing.
  if (std::string why = Distrust(st, false); !why.empty()) return path + " " + why;
  auto above = Resolved(ParentOf(path));
  if (!above) return "folder " + ParentOf(path) + " cannot be checked";
  return DistrustFolderChain(*above == "/" ? std::string() : *above);
}

}  // namespace kestu
