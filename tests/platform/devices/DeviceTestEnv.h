#pragma once
// The device libraries are separate components that read platform.ini themselves (in-memory overrides do not
// reach them), so these tests write the file the test main points KESTU_PLATFORM at.

#include <string>
#include <vector>

namespace kestu::test {

// Rewrites platform.ini with the test folders plus the given "[section]" and "key = value" lines.
void WriteDevicePlatformIni(const std::vector<std::string>& extraLines = {});

}  // namespace kestu::test
