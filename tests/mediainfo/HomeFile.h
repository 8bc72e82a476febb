#pragma once
// Test files live in the layer's home folder, which is drive C:.

#include "tests/support/TestEnv.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace test {

// Writes bytes to C:\name and returns that path.
inline std::u16string WriteHomeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(kestu::test::TestRoot() + "/home/" + name, std::ios::binary | std::ios::trunc) << bytes;
  return u"C:\\" + std::u16string(name.begin(), name.end());
}

// Copies a fixture of tests/data into C:\ under its own name.
inline std::u16string CopyFixture(const std::string& relative) {
  std::filesystem::path from = std::filesystem::path(KESTU_TEST_DATA) / relative;
  std::string name = from.filename().string();
  std::filesystem::copy_file(from, kestu::test::TestRoot() + "/home/" + name,
                             std::filesystem::copy_options::overwrite_existing);
  return u"C:\\" + std::u16string(name.begin(), name.end());
}

}  // namespace test
