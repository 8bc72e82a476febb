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

}  // namespace kestu
