#include "library/DriveScan.h"

#include "library/FolderEntries.h"
#include "platform/sys/Drives.h"
#include "platform/sys/FindFile.h"

#include <string_view>

WCHAR DriveLetterIfAccepted(int index, DWORD typeMask, DWORD busMask) {
  // Bit 0 stands for A:, so index 3 tests bit 3 for D:. The range check also keeps the shift
  // within 32 bits.
  if (index < 0 || index > 31 || !(GetLogicalDrives() & (1u << index))) return 0;
  const WCHAR letter = static_cast<WCHAR>(u'A' + index);
  const WCHAR root[] = {letter, u':', u'\\', 0};
  const UINT type = GetDriveType(root);
  if (type < DRIVE_REMOVABLE || type > DRIVE_RAMDISK || !(typeMask & (1u << type))) return 0;
  if (type != DRIVE_FIXED) return letter;
  // Fixed disks are offered by the bus they hang on, which is how internal disks are told from others.
  auto bus = kestu::GetStorageBusType(letter);
  // A fixed disk whose bus cannot be determined is refused, even with a full mask. Bus 17 needs
  // bit 17, 0x20000.
  if (!bus || *bus < 0 || *bus > 31 || !(busMask & (1u << *bus))) return 0;
  return letter;
}

std::u16string VolumeLabel(WCHAR letter) {
  const WCHAR root[] = {letter, u':', u'\\', 0};
  WCHAR label[MAX_PATH] = {};
  if (!GetVolumeInformation(root, label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0)) return {};
  return label;
}

std::vector<DriveEntry> EnumerateDrives() {
  std::vector<DriveEntry> drives;
  for (int index = 1; index < 32; ++index) {
    const WCHAR letter = DriveLetterIfAccepted(index, kAllDriveTypes, kAllBusTypes);
    if (!letter) continue;
    DriveEntry drive;
    drive.m_cLetter = letter;
    drive.m_strPath = {letter, u':'};
    const std::u16string label = VolumeLabel(letter);
    drive.m_strText = (label.empty() ? u"(" : label + u" (") + drive.m_strPath + u")";
    drives.push_back(std::move(drive));
  }
  return drives;
}

// Only the drive is checked: "D:\Movies" gives TRUE when D: is there, whether or not the folder
// exists.
BOOL DriveExists(const std::u16string& path) {
  if (path.size() < 2) return FALSE;
  const WCHAR drive[] = {path[0], path[1], 0};
  return GetFileAttributes(drive) != INVALID_FILE_ATTRIBUTES;
}

BOOL HasSubfolders(const std::u16string& folder) {
  WIN32_FIND_DATA data;
  // Only folders and links come back, by the kinds the folder itself records, and the search ends at the first
  // folder: a folder of many files is read through once, without looking any entry up.
  HANDLE find = FindFirstFileEx((folder + u"\\*.*").c_str(), FindExInfoNamesAndKinds, &data,
                                FindExSearchLimitToDirectories, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  BOOL found = FALSE;
  do {
    const std::u16string_view name(data.cFileName);
    // As the listings count folders: a link when it leads to one, no name they leave out.
    found = name != u"." && name != u".." && IsFolder(EntryOf(folder, data));
  } while (!found && FindNextFile(find, &data));
  FindClose(find);
  return found;
}
