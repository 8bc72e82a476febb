#pragma once
// The table of drive letters behind Drives.h: which Linux folder each letter stands for, and the facts the
// drive queries report. Built on first use, kept for the run; mounted volumes are re-read on every query of
// the drive list so that media inserted later get a letter (and keep it).

#include "platform/base/Types.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestu {

struct DriveInfo {
  WCHAR letter = 0;          // 'C' to 'Z'
  std::string root;          // Linux folder, absolute, no trailing slash ("/" only for the root itself)
  UINT type = 0;             // DRIVE_FIXED, DRIVE_REMOVABLE, ...
  std::string label;         // volume label, empty when none
  std::string fileSystem;    // file system name as Linux reports it ("ext4", "vfat"...)
  std::optional<int> bus;    // storage bus type; none when the device cannot be told
};

class CDriveTable {
 public:
  static CDriveTable& Instance();

  // The drive of a letter (either case) when it exists now.
  std::optional<DriveInfo> Find(WCHAR letter);
  // The Linux folder of a drive letter (either case) when it exists now. C: is the home folder and needs no
  // look at the mount table, so a run that only opens files under it never reads the table.
  std::optional<std::string> Root(WCHAR letter);
  // The drive whose folder holds the (normalised, absolute) Linux path, the deepest one when drives nest.
  std::optional<DriveInfo> DriveHolding(const std::string& path);
  // Every drive that exists now, mounted volumes re-read first.
  std::vector<DriveInfo> Present();
  void Reset();

 private:
  struct Mount {
    std::string point;       // mount point
    std::string fileSystem;  // file system type
    std::string devNumber;   // "major:minor"
  };

  void BuildLocked();
  const std::string& HomeRootLocked();
  void ScanMountsLocked();
  // Every mount, or only the volumes that get drive letters.
  std::vector<Mount> ReadMounts(bool volumesOnly) const;
  DriveInfo DescribeMount(WCHAR letter, const Mount& mount) const;
  WCHAR FreeLetterLocked() const;

  std::mutex m_lock;                                // guards everything below
  bool m_built = false;                             // the fixed part (home, declared, program) is built
  std::optional<std::string> m_homeRoot;            // C:'s folder once asked for; the built table agrees
  std::map<WCHAR, DriveInfo> m_drives;              // present drives by letter
  std::map<std::string, WCHAR> m_mountLetters;      // mount point -> letter given this run
  std::vector<Mount> m_mounts;                      // the mount table last read
};

}  // namespace kestu
