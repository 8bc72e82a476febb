#pragma once
// The layer's own configuration: platform.ini beside the program, or the file named by KESTU_PLATFORM.
// Keys are documented in docs/platform.md. The system itself never reads this file.

#include <string>
#include <string_view>

namespace kestu {

std::string PlatformConfigString(std::string_view section, std::string_view key, std::string_view fallback = {});
long PlatformConfigInt(std::string_view section, std::string_view key, long fallback);
// For values the layer can only honour within limits: anything else (not a number, out of range) is refused
// with one line on standard error, and fallback is used.
long PlatformConfigIntInRange(std::string_view section, std::string_view key, long fallback, long lowest,
                              long highest);
bool PlatformConfigBool(std::string_view section, std::string_view key, bool fallback);
// Tests and tools set values in memory; an override wins over the file.
void PlatformConfigOverride(std::string_view section, std::string_view key, std::string_view value);
void PlatformConfigClearOverrides();
// Reads the file again (after KESTU_PLATFORM changed, for example).
void PlatformConfigReload();
// Folder of the running program file, no trailing slash.
std::string ExecutableFolder();
// The platform.ini in folder (the program's, when KESTU_PLATFORM names none), if nobody but root and the user
// could have put it there or changed the folder (JudgeTrustedFile and DistrustFolder, platform/base/TrustedPath.h).
// Empty text when there is none, or one line on standard error says why it is not used.
std::string TrustedPlatformIni(const std::string& folder);
// Called by a separate component (a device library with its own copy of this code) before it reads anything:
// its copy then leaves the line about an untrusted platform.ini to the program.
void PlatformConfigInComponent();

}  // namespace kestu
