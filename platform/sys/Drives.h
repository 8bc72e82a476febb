#pragma once
// Drive letters over Linux folders. C: is the user's home folder ([paths] home); mounted volumes under /media,
// /run/media/<user>, /mnt and network mounts get letters from D: on, stable for the run; [drives] in
// platform.ini may declare more. When the program's folder is on no drive it gets a letter of its own.

#include "platform/base/Types.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

// Storage bus types of the storage property query.
inline constexpr int BusTypeUnknown = 0;
inline constexpr int BusTypeScsi = 1;
inline constexpr int BusTypeAtapi = 2;
inline constexpr int BusTypeAta = 3;
inline constexpr int BusTypeUsb = 7;
inline constexpr int BusTypeSata = 11;
inline constexpr int BusTypeSd = 12;
inline constexpr int BusTypeMmc = 13;
inline constexpr int BusTypeVirtual = 14;
inline constexpr int BusTypeNvme = 17;

// Bit n set when drive 'A' + n exists now.
DWORD GetLogicalDrives();
// Root path such as "D:\" (or "D:"); DRIVE_NO_ROOT_DIR for a letter that is not mapped.
UINT GetDriveType(LPCWSTR root);
// Only the label and the file system name are filled; serial number and flags are 0, the length limit 255.
BOOL GetVolumeInformation(LPCWSTR root, LPWSTR label, DWORD labelSize, DWORD* serial, DWORD* maxComponent,
                          DWORD* flags, LPWSTR fileSystem, DWORD fileSystemSize);

namespace kestu {

// The bus of the device that holds a drive (the storage property query); none when the drive is not
// mapped or its device cannot be told, as for the program's own drive.
std::optional<int> GetStorageBusType(WCHAR drive);
// "D:\Music\a.mp3" (or with '/' separators, or "\\?\D:\...") to the Linux path. Components that exist in
// another case are found in that case. None for paths without a mapped drive (error ERROR_PATH_NOT_FOUND) or
// that leave it through ".." (ERROR_ACCESS_DENIED).
std::optional<std::string> WindowsToLinuxPath(std::u16string_view path, DWORD* error = nullptr);
// The Windows form of a Linux path on a mapped drive ("C:\" for the home folder itself); none otherwise.
std::optional<std::u16string> LinuxToWindowsPath(std::string_view path);
// The Linux folder of a drive letter; none when not mapped.
std::optional<std::string> DriveRootFolder(WCHAR drive);
// Forgets the drive table so that it is built again from platform.ini and the mount table (tests).
void ResetDrives();

}  // namespace kestu
