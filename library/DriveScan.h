#pragma once
// Which drives the media library offers and how it names them, and the two folder checks every listing
// and collection starts from.

#include "platform/base/Types.h"

#include <string>
#include <vector>

// The browser's row kinds, which are also the list's icon indexes.
inline constexpr int kRowKindDrive = 0;
inline constexpr int kRowKindFolder = 1;
inline constexpr int kRowKindMedia = 2;

// The media library offers every drive type and every bus; NVMe (17) and later buses lie above bit 15.
inline constexpr DWORD kAllDriveTypes = 0xFFFF;
inline constexpr DWORD kAllBusTypes = 0xFFFFFFFF;

struct DriveEntry {
  std::u16string m_strText;  // "DATA (E:)", or "(E:)" for a volume without a label
  std::u16string m_strPath;  // "E:", without a backslash
  WCHAR m_cLetter = 0;
};

// The letter 'A' + index when that drive exists, its type is in the type mask and is removable, fixed,
// remote, CD-ROM or RAM disk, and (fixed drives only) its storage bus is in the bus mask; otherwise 0.
WCHAR DriveLetterIfAccepted(int index, DWORD typeMask, DWORD busMask);
// The volume name of "<letter>:\", empty when there is none or the query fails.
std::u16string VolumeLabel(WCHAR letter);
// Every accepted drive from B: upwards (A: is never offered), with its label, in letter order.
std::vector<DriveEntry> EnumerateDrives();
// True when the drive part of the path (its first two characters, such as "D:") exists now.
BOOL DriveExists(const std::u16string& path);
// True when the folder holds at least one folder other than "." and "..".
BOOL HasSubfolders(const std::u16string& folder);
