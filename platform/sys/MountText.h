#pragma once
// The escapes of the texts that name volumes: mount table fields and /dev/disk/by-label names.

#include <string>
#include <string_view>

namespace kestu {

// Mount table fields escape blanks, tabs, new lines and backslashes as a backslash and three octal digits;
// anything else stays as it is.
std::string UnescapeMountField(std::string_view field);
// Names in /dev/disk/by-label write unsafe bytes as \xHH; anything else stays as it is.
std::string UnescapeLabelName(std::string_view name);

}  // namespace kestu
