#include "platform/sys/DriveTable.h"

#include "platform/base/LayerFolders.h"
#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/RegularFile.h"
#include "platform/base/TextCompare.h"
#include "platform/sys/Drives.h"
#include "platform/sys/MountText.h"
#include "platform/sys/SpecialFolders.h"

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace kestu {
namespace {

// Far above any real mount table (a few hundred lines of about 150 bytes).
constexpr size_t kMaxMountTableBytes = 16u << 20;

std::string RealFolder(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  std::string out = path;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool Holds(const std::string& root, const std::string& path) {
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

std::string ReadFirstLine(const std::string& path) {
  std::string text = ReadRegularFile(path, 64 << 10).value_or(std::string());
  return text.substr(0, text.find('\n'));
}

bool IsNetworkFileSystem(const std::string& fs) {
  for (const char* name : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "davfs", "fuse.davfs2", "afs",
                           "ceph", "glusterfs", "fuse.glusterfs"})
    if (fs == name) return true;
  return false;
}

bool HasBlockDevice(const std::string& devNumber) { return !devNumber.empty() && devNumber.rfind("0:", 0) != 0; }

std::string SysfsDevice(const std::string& devNumber) { return RealFolder("/sys/dev/block/" + devNumber); }

// The bus of a block device, from where it sits in the sysfs device tree.
std::optional<int> BusOfDevice(const std::string& devNumber) {
  if (!HasBlockDevice(devNumber)) return std::nullopt;
  std::string path = SysfsDevice(devNumber);
  if (path.rfind("/sys/", 0) != 0) return std::nullopt;
  if (path.find("/usb") != std::string::npos) return BusTypeUsb;
  if (path.find("/nvme") != std::string::npos) return BusTypeNvme;
  if (path.find("/mmc") != std::string::npos) {
    // The card's own type tells SD from MMC; the disk's device link leads to the card.
    std::string disk = path.substr(0, path.find("/mmcblk") == std::string::npos ? path.size() : path.find('/', path.find("/mmcblk") + 1));
    std::string type = ReadFirstLine(disk + "/device/type");
    return type == "MMC" ? BusTypeMmc : BusTypeSd;
  }
  if (path.find("/ata") != std::string::npos) return BusTypeSata;
  if (path.find("/ide") != std::string::npos) return BusTypeAta;
  if (path.find("/virtio") != std::string::npos || path.find("/xen") != std::string::npos) return BusTypeVirtual;
  if (path.find("/virtual/") != std::string::npos) return 15;  // loop and similar: a file-backed virtual disk
  if (path.find("/host") != std::string::npos) return BusTypeScsi;
  return BusTypeUnknown;
}

bool IsRemovableDevice(const std::string& devNumber) {
  if (!HasBlockDevice(devNumber)) return false;
  std::string path = SysfsDevice(devNumber);
  // A partition's own folder has no "removable"; its disk (the parent folder) has.
  for (std::string p = path; p.size() > 5; p = p.substr(0, p.rfind('/'))) {
    std::string v = ReadFirstLine(p + "/removable");
    if (!v.empty()) return v == "1";
  }
  return false;
}

std::string LabelOfDevice(const std::string& devNumber) {
  if (!HasBlockDevice(devNumber)) return {};
  std::string target = SysfsDevice(devNumber);
  DIR* dir = opendir("/dev/disk/by-label");
  if (!dir) return {};
  std::string label;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::string link = std::string("/dev/disk/by-label/") + entry->d_name;
    // Compare through the device numbers: the link leads to /dev/sdb1, sysfs knows it by the same numbers.
    std::string dev = RealFolder(link);
    std::string name = dev.substr(dev.rfind('/') + 1);
    std::string numbers = ReadFirstLine("/sys/class/block/" + name + "/dev");
    if (numbers == devNumber) {
      label = UnescapeLabelName(entry->d_name);
      break;
    }
  }
  closedir(dir);
  return label;
}

UINT ParseType(const std::string& text) {
  std::string t = FoldedAZ(std::string_view(text));
  if (t == "removable") return DRIVE_REMOVABLE;
  if (t == "remote" || t == "network") return DRIVE_REMOTE;
  if (t == "cdrom") return DRIVE_CDROM;
  if (t == "ramdisk") return DRIVE_RAMDISK;
  return DRIVE_FIXED;
}

std::optional<int> ParseBus(const std::string& text) {
  static const std::pair<const char*, int> kNames[] = {{"unknown", BusTypeUnknown}, {"scsi", BusTypeScsi},
                                                       {"atapi", BusTypeAtapi},     {"ata", BusTypeAta},
                                                       {"usb", BusTypeUsb},         {"sata", BusTypeSata},
                                                       {"sd", BusTypeSd},           {"mmc", BusTypeMmc},
                                                       {"virtual", BusTypeVirtual}, {"nvme", BusTypeNvme}};
  if (text.empty() || EqualsNoCaseAZ(std::string_view(text), "none")) return std::nullopt;
  for (const auto& [name, value] : kNames)
    if (EqualsNoCaseAZ(std::string_view(text), name)) return value;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 0);
  if (end != text.c_str()) return static_cast<int>(v);
  return std::nullopt;
}

std::string UserName() {
  if (passwd* pw = getpwuid(getuid())) return pw->pw_name;
  return {};
}

}  // namespace

CDriveTable& CDriveTable::Instance() {
  static CDriveTable table;
  return table;
}

std::vector<CDriveTable::Mount> CDriveTable::ReadMounts(bool volumesOnly) const {
  std::vector<Mount> mounts;
  // The mount table can be replaced by a file of the same format, so tests can mount and unmount volumes.
  // Only a regular file within a bound is read: a FIFO or a device named there would hold the start for ever.
  std::istringstream in(
      ReadRegularFile(PlatformConfigString("drives", "mount_table", "/proc/self/mountinfo"), kMaxMountTableBytes)
          .value_or(std::string()));
  std::string line;
  std::string runMedia = "/run/media/" + UserName() + "/";
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, dev, root, point, word;
    fields >> id >> parent >> dev >> root >> point;
    bool separated = false;
    while (!separated && fields >> word) separated = word == "-";
    Mount m;
    m.point = UnescapeMountField(point);
    m.devNumber = dev;
    fields >> m.fileSystem;
    if (!separated || m.fileSystem.empty() || m.point.empty() || m.point[0] != '/') continue;  // not a mount line
    bool network = IsNetworkFileSystem(m.fileSystem);
    bool place = m.point.rfind("/media/", 0) == 0 || m.point.rfind(runMedia, 0) == 0 || m.point.rfind("/mnt/", 0) == 0 ||
                 m.point == "/mnt";
    // Only real volumes: a disk (block device), a network share or a user's FUSE mount, never tmpfs and kin.
    bool volume = HasBlockDevice(dev) || network || m.fileSystem.rfind("fuse", 0) == 0;
    if (!volumesOnly || network || (place && volume)) mounts.push_back(std::move(m));
  }
  return mounts;
}

DriveInfo CDriveTable::DescribeMount(WCHAR letter, const Mount& mount) const {
  DriveInfo d;
  d.letter = letter;
  d.root = mount.point;
  d.fileSystem = mount.fileSystem;
  d.label = LabelOfDevice(mount.devNumber);
  d.bus = BusOfDevice(mount.devNumber);
  if (IsNetworkFileSystem(mount.fileSystem)) d.type = DRIVE_REMOTE;
  else if (mount.fileSystem == "iso9660" || mount.fileSystem == "udf") d.type = DRIVE_CDROM;
  else if (IsRemovableDevice(mount.devNumber) || d.bus == BusTypeSd || d.bus == BusTypeMmc) d.type = DRIVE_REMOVABLE;
  else d.type = DRIVE_FIXED;
  return d;
}

WCHAR CDriveTable::FreeLetterLocked() const {
  for (WCHAR c = u'D'; c <= u'Z'; ++c) {
    bool used = m_drives.count(c) != 0;
    for (const auto& [point, letter] : m_mountLetters) used = used || letter == c;
    // Letters declared in platform.ini stay reserved even while their folder is missing.
    std::string key(1, static_cast<char>(c));
    if (!used && PlatformConfigString("drives", key).empty()) return c;
  }
  return 0;
}

void CDriveTable::BuildLocked() {
  if (m_built) return;
  m_built = true;
  m_drives.clear();
  m_mountLetters.clear();

  DriveInfo home;
  home.letter = u'C';
  home.root = HomeRootLocked();
  home.type = DRIVE_FIXED;
  m_drives[u'C'] = home;

  for (WCHAR c = u'D'; c <= u'Z'; ++c) {
    std::string key(1, static_cast<char>(c));
    std::string folder = PlatformConfigString("drives", key);
    if (folder.empty()) continue;
    DriveInfo d;
    d.letter = c;
    d.root = RealFolder(folder);
    d.type = ParseType(PlatformConfigString("drives", key + ".type", "fixed"));
    d.label = PlatformConfigString("drives", key + ".label");
    d.fileSystem = PlatformConfigString("drives", key + ".filesystem", "NTFS");
    d.bus = ParseBus(PlatformConfigString("drives", key + ".bus", d.type == DRIVE_FIXED ? "sata" : "usb"));
    m_drives[c] = d;
  }
  ScanMountsLocked();

  // The home drive's facts come from the volume that holds the home folder.
  Mount best;
  for (const auto& m : ReadMounts(false)) {
    if (Holds(m.point, home.root) && m.point.size() >= best.point.size()) best = m;
  }
  DriveInfo& c = m_drives[u'C'];
  c.fileSystem = best.fileSystem;
  c.label = LabelOfDevice(best.devNumber);
  // A home folder on no disk of its own (a container's overlay) still is the machine's fixed disk.
  c.bus = HasBlockDevice(best.devNumber) ? BusOfDevice(best.devNumber) : std::optional<int>(BusTypeVirtual);

  // Folders the system must reach but that lie on no drive get a letter of their own: the program's folder (its
  // settings and play lists live there, or in the application data folder when it is read-only) and documents,
  // desktop or configuration folders kept outside the home folder.
  std::vector<std::string> needed{ExecutableFolder()};
  for (int csidl : {CSIDL_PERSONAL, CSIDL_DESKTOP, CSIDL_APPDATA})
    if (auto folder = SpecialFolderLinuxPath(csidl)) needed.push_back(*folder);
  for (const auto& wanted : needed) {
    std::string folder = RealFolder(wanted);
    bool onDrive = false;
    for (const auto& [letter, d] : m_drives) onDrive = onDrive || Holds(d.root, folder);
    WCHAR letter = onDrive ? 0 : FreeLetterLocked();
    if (!letter) continue;
    DriveInfo d;
    d.letter = letter;
    d.root = folder;
    d.type = DRIVE_FIXED;
    d.fileSystem = "NTFS";
    m_drives[letter] = d;  // no bus: the file browser does not offer such a drive among the disks
  }
}

const std::string& CDriveTable::HomeRootLocked() {
  if (!m_homeRoot) m_homeRoot = RealFolder(HomeFolder());
  return *m_homeRoot;
}

void CDriveTable::ScanMountsLocked() {
  if (!PlatformConfigBool("drives", "mounts", true)) return;
  std::vector<Mount> mounts = ReadMounts(true);
  std::sort(mounts.begin(), mounts.end(), [](const Mount& a, const Mount& b) { return a.point < b.point; });
  for (const auto& [point, letter] : m_mountLetters) {
    bool still = std::any_of(mounts.begin(), mounts.end(), [&point = point](const Mount& m) { return m.point == point; });
    if (!still) m_drives.erase(letter);  // the letter stays reserved for this mount point
  }
  for (const auto& m : mounts) {
    auto it = m_mountLetters.find(m.point);
    WCHAR letter = it != m_mountLetters.end() ? it->second : FreeLetterLocked();
    if (!letter) continue;  // more volumes than letters
    m_mountLetters[m.point] = letter;
    if (!m_drives.count(letter)) {
      m_drives[letter] = DescribeMount(letter, m);
      KLOG("drives", "%c: is %s (%s)", static_cast<char>(letter), m.point.c_str(), m.fileSystem.c_str());
    }
  }
}

std::optional<DriveInfo> CDriveTable::Find(WCHAR letter) {
  if (letter >= u'a' && letter <= u'z') letter = static_cast<WCHAR>(letter - u'a' + u'A');
  std::lock_guard<std::mutex> lock(m_lock);
  BuildLocked();
  auto it = m_drives.find(letter);
  if (it == m_drives.end() && letter >= u'D' && letter <= u'Z') {
    ScanMountsLocked();  // a volume mounted since the last look
    it = m_drives.find(letter);
  }
  if (it == m_drives.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> CDriveTable::Root(WCHAR letter) {
  if (letter == u'C' || letter == u'c') {
    std::lock_guard<std::mutex> lock(m_lock);
    return HomeRootLocked();
  }
  auto drive = Find(letter);
  if (!drive) return std::nullopt;
  return drive->root;
}

std::optional<DriveInfo> CDriveTable::DriveHolding(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_lock);
  BuildLocked();
  const DriveInfo* best = nullptr;
  for (const auto& [letter, d] : m_drives)
    if (Holds(d.root, path) && (!best || d.root.size() > best->root.size())) best = &d;
  if (!best) return std::nullopt;
  return *best;
}

std::vector<DriveInfo> CDriveTable::Present() {
  std::lock_guard<std::mutex> lock(m_lock);
  BuildLocked();
  ScanMountsLocked();
  std::vector<DriveInfo> out;
  for (const auto& [letter, d] : m_drives) out.push_back(d);
  return out;
}

void CDriveTable::Reset() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_built = false;
  m_homeRoot.reset();
  m_drives.clear();
  m_mountLetters.clear();
}

}  // namespace kestu
