#include "platform/sys/SpecialFolders.h"

#include "platform/base/LayerFolders.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/RegularFile.h"
#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/sys/Drives.h"
#include "platform/sys/SystemInfo.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace kestu {
namespace {

// The user's configuration folder. XDG_CONFIG_HOME belongs to the real home; a home set in platform.ini brings
// its own configuration.
std::string XdgConfigHome() {
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and the .config folder is used
  // instead.
  if (const char* env = std::getenv("XDG_CONFIG_HOME"); env && *env == '/' && PlatformConfigString("paths", "home").empty())
    return env;
  return HomeFolder() + "/.config";
}

// The folder user-dirs.dirs names for key ("XDG_DOCUMENTS_DIR"), with $HOME expanded; none when not named.
std::optional<std::string> XdgUserDir(const char* key) {
  std::string home = HomeFolder();
  // A file that cannot be read, or is over 1 MiB, counts as empty text, so the loop finds nothing
  // and the caller's default applies.
  std::istringstream in(ReadRegularFile(XdgConfigHome() + "/user-dirs.dirs", 1u << 20).value_or(std::string()));
  std::string line;
  while (std::getline(in, line)) {
    // The '=' must follow the key at once, so a longer key that begins the same does not match;
    // the size test keeps that index inside the line.
    if (line.rfind(key, 0) != 0 || line.size() <= std::strlen(key) || line[std::strlen(key)] != '=') continue;
    std::string value = line.substr(std::strlen(key) + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // With home /home/u, "$HOME/Docs/" becomes /home/u/Docs/ and then /home/u/Docs; "$HOME/" ends
    // up equal to home and so means none.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (value.empty() || value[0] != '/') return std::nullopt;  // only absolute or $HOME-relative paths are valid
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // A user folder set to the home folder itself is how XDG says "none".
    if (value == home) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

// An empty path marks a folder that has a name but no place on disk (CSIDL_DRIVES).
struct FolderFacts {
  std::string path;       // Linux folder
  std::u16string name;    // display name
};

std::optional<FolderFacts> Facts(int csidl) {
  bool xp = std::string(WindowsFamilyName()) == "XP";
  switch (csidl) {
    case CSIDL_PERSONAL: {
      // The last path component is the display name: /home/u/Dokumente shows as "Dokumente".
      if (auto dir = XdgUserDir("XDG_DOCUMENTS_DIR")) return FolderFacts{*dir, Utf8ToWide(dir->substr(dir->rfind('/') + 1))};
      return FolderFacts{HomeFolder() + "/Documents", xp ? u"My Documents" : u"Documents"};
    }
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: {
      if (auto dir = XdgUserDir("XDG_DESKTOP_DIR")) return FolderFacts{*dir, Utf8ToWide(dir->substr(dir->rfind('/') + 1))};
      return FolderFacts{HomeFolder() + "/Desktop", u"Desktop"};
    }
    case CSIDL_APPDATA: return FolderFacts{XdgConfigHome(), u"Application Data"};
    case CSIDL_DRIVES: {
      std::string family = WindowsFamilyName();
      return FolderFacts{std::string(), family == "XP" ? u"My Computer" : family == "10" ? u"This PC" : u"Computer"};
    }
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> SpecialFolderLinuxPath(int csidl) {
  auto facts = Facts(csidl);
  if (!facts || facts->path.empty()) return std::nullopt;
  return facts->path;
}

BOOL GetSpecialFolderDisplayName(int csidl, LPWSTR name, DWORD size) {
  if (name && size) name[0] = 0;
  auto facts = Facts(csidl);
  if (!facts || !name || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WideCopy(name, size, facts->name);
  return TRUE;
}

}  // namespace kestu

BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int csidl, BOOL create) {
  (void)owner;
  if (!path) return FALSE;
  path[0] = 0;
  auto facts = kestu::Facts(csidl);
  if (!facts || facts->path.empty()) return FALSE;
  // A folder is made only for a caller that is about to write into it: a program that merely looks at the
  // desktop leaves no empty folder behind in the user's home.
  struct stat st;
  if (create && stat(facts->path.c_str(), &st) != 0) {
    const std::string& folder = facts->path;
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
      mkdir(folder.substr(0, at).c_str(), 0755);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return FALSE;
  }
  auto windows = kestu::LinuxToWindowsPath(facts->path);
  if (!windows || windows->size() >= MAX_PATH) return FALSE;
  kestu::WideCopy(path, MAX_PATH, *windows);
  return TRUE;
}
