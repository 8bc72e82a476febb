#pragma once
// Files for the foundation tests, made in the test program's home folder (drive C:).

#include "platform/base/Types.h"

#include <string>
#include <vector>

namespace kestu::test {

// Writes the bytes to home/<name> and returns the file's Windows path.
std::u16string WriteTestFile(const std::string& name, const std::vector<BYTE>& bytes);
// Reads home/<name> back.
std::vector<BYTE> ReadTestFile(const std::string& name);
// The Windows path of home/<name>, whether or not it exists.
std::u16string TestFilePath(const std::string& name);
// Bytes of ASCII text.
std::vector<BYTE> Bytes(const std::string& text);

}  // namespace kestu::test
