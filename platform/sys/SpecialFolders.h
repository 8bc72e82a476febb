#pragma once
// The shell's special folders: documents and desktop are the XDG user folders under the home folder, the
// application data folder is the XDG configuration folder.

#include "platform/base/Types.h"

#include <optional>
#include <string>

inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_DRIVES = 0x0011;
inline constexpr int CSIDL_APPDATA = 0x001A;

// Writes the folder's Windows path into path (MAX_PATH units) and returns TRUE. With create, a missing documents,
// desktop or application data folder is made (with its parents); without, the path is given whether or not the
// folder exists yet. CSIDL_DRIVES has no path: FALSE and empty text.
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int csidl, BOOL create);

namespace kestu {

// The name the shell shows for the folder: the XDG folder's own (possibly localised) name for documents and
// desktop, "Computer" (or the family's wording) for CSIDL_DRIVES. FALSE and empty text for others.
BOOL GetSpecialFolderDisplayName(int csidl, LPWSTR name, DWORD size);
// The Linux folder of documents, desktop or application data, whether or not it exists yet; none for other folders.
std::optional<std::string> SpecialFolderLinuxPath(int csidl);

}  // namespace kestu
