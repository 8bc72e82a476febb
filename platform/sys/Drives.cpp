/*
 * Translates between drive-letter paths and Linux paths and answers the drive queries from the
 * shared CDriveTable. A path coming in is cut at its separators, normalised as text and then
 * followed down the disk one component at a time to pick up the stored case. A path going out is
 * normalised, matched to the deepest drive root and rewritten with backslashes. Nothing is cached
 * here: each call asks the table, which does its own locking and hands back copies.
 */
#include "platform/sys/Drives.h"

#include "platform/base/LastError.h"
#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/sys/DriveTable.h"
#include "platform/sys/FileNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace kestu {
namespace {

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

// Finds an entry of folder whose name equals name without regard to the case of A to Z.
std::optional<std::string> FindNoCase(const std::string& folder, const std::string& name) {
  // A folder that cannot be opened counts as holding no match. When several entries differ only in
  // case, the first one readdir returns wins, and that order is not defined.
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = readdir(dir)) {
    if (EqualsNoCaseAZ(std::string_view(entry->d_name), name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// The root folder already ends in a slash: "/" and "a" give "/a", while "/mnt" and "a" give
// "/mnt/a".
std::string JoinLinux(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

std::optional<std::string> WindowsToLinuxPath(std::u16string_view path, DWORD* error) {
  auto fail = [&](DWORD code) -> std::optional<std::string> {
    if (error) *error = code;
    return std::nullopt;
  };
  // "\\?\D:\..." and "\\.\D:" name the same drive paths.
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == u'?' || path[2] == u'.') &&
      IsSeparator(path[3]))
    path.remove_prefix(4);
  // An embedded NUL is refused because the C calls that get the Linux path would stop at it and
  // reach a different file.
  if (path.size() < 2 || path[1] != u':' || path.find(u'\0') != std::u16string_view::npos)
    return fail(ERROR_PATH_NOT_FOUND);
  auto root = DriveRootFolder(path[0]);
  if (!root) return fail(ERROR_PATH_NOT_FOUND);

  std::vector<std::u16string_view> parts;
  // Parsing starts right after the colon, so "D:a" means the same as "D:\a". ".." is settled on
  // the text before the disk is looked at: "D:\a\..\b" leaves just "b", even when "a" is a link to
  // some other folder.
  size_t i = 2;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    size_t start = i;
    while (i < path.size() && !IsSeparator(path[i])) ++i;
    std::u16string_view part = path.substr(start, i - start);
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (parts.empty()) return fail(ERROR_ACCESS_DENIED);  // would leave the drive
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }

  std::string linux = *root;
  bool resolving = true;  // false once a component is missing: nothing below it can exist
  for (auto part : parts) {
    std::string name = WideToFileName(part);
    std::string next = JoinLinux(linux, name);
    if (resolving) {
      struct stat st;
      // The exact spelling is tried first, so the folder is listed only when that fails. lstat
      // makes a link with a missing target count as existing.
      if (lstat(next.c_str(), &st) != 0) {
        if (auto other = FindNoCase(linux, name)) next = JoinLinux(linux, *other);
        else resolving = false;
      }
    }
    // Missing components are kept as spelled, so the result can name a file that is yet to be
    // created.
    linux = std::move(next);
  }
  if (error) *error = ERROR_SUCCESS;
  return linux;
}

std::optional<std::u16string> LinuxToWindowsPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    size_t start = i;
    while (i < path.size() && path[i] != '/') ++i;
    std::string_view part = path.substr(start, i - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // DriveHolding compares text, so it needs single slashes and none at the end: "/mnt//a/../b/"
  // becomes "/mnt/b".
  std::string normal(1, '/');
  for (auto part : parts) {
    if (normal.size() > 1) normal.push_back('/');
    normal.append(part);
  }

  auto drive = CDriveTable::Instance().DriveHolding(normal);
  if (!drive) return std::nullopt;
  // For the root "/mnt/usb" the path "/mnt/usb/a" leaves "/a", whose slash is then dropped; the
  // root folder itself leaves nothing and gives "D:\".
  std::string_view rest = std::string_view(normal).substr(drive->root == "/" ? 1 : drive->root.size());
  if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
  std::u16string out = std::u16string(1, drive->letter) + u":\\" + FileNameToWide(rest);
  for (auto& c : out)
    if (c == u'/') c = u'\\';
  return out;
}

std::optional<std::string> DriveRootFolder(WCHAR drive) { return CDriveTable::Instance().Root(drive); }

std::optional<int> GetStorageBusType(WCHAR drive) {
  auto entry = CDriveTable::Instance().Find(drive);
  if (!entry) return std::nullopt;
  return entry->bus;
}

void ResetDrives() { CDriveTable::Instance().Reset(); }

}  // namespace kestu

DWORD GetLogicalDrives() {
  DWORD mask = 0;
  // Table letters are upper case from C to Z, so the shift stays within 2 to 25; C alone gives 4.
  for (const auto& drive : kestu::CDriveTable::Instance().Present()) mask |= 1u << (drive.letter - u'A');
  return mask;
}

namespace {

std::optional<kestu::DriveInfo> DriveOfRoot(LPCWSTR root) {
  if (!root || !root[0] || root[1] != u':') return std::nullopt;
  return kestu::CDriveTable::Instance().Find(root[0]);
}

}  // namespace

UINT GetDriveType(LPCWSTR root) {
  auto drive = DriveOfRoot(root);
  return drive ? drive->type : DRIVE_NO_ROOT_DIR;
}

BOOL GetVolumeInformation(LPCWSTR root, LPWSTR label, DWORD labelSize, DWORD* serial, DWORD* maxComponent,
                          DWORD* flags, LPWSTR fileSystem, DWORD fileSystemSize) {
  auto drive = DriveOfRoot(root);
  if (!drive) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::u16string wideLabel = kestu::Utf8ToWide(drive->label);
  std::u16string wideFs = kestu::Utf8ToWide(drive->fileSystem);
  // Both buffers are measured before either is written, so a failure leaves both untouched. The >=
  // keeps room for the terminator: a label of 4 characters needs a labelSize of 5.
  if ((label && wideLabel.size() >= labelSize) || (fileSystem && wideFs.size() >= fileSystemSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (label) kestu::WideCopy(label, labelSize, wideLabel);
  if (fileSystem) kestu::WideCopy(fileSystem, fileSystemSize, wideFs);
  if (serial) *serial = 0;
  if (maxComponent) *maxComponent = 255;
  if (flags) *flags = 0;
  return TRUE;
}
