/*
 * Turns one plain name into two spellings of the same file: a host path under home for the streams
 * here, and a C: path for the code under test.
 */
#include "tests/foundation/FoundationTestFiles.h"

#include "tests/support/TestEnv.h"

#include <fstream>
#include <iterator>

namespace kestu::test {

// Widens char by char, so names must be ASCII.
std::u16string TestFilePath(const std::string& name) {
  std::u16string path = u"C:\\";
  for (char c : name) path.push_back(static_cast<WCHAR>(c));
  return path;
}

std::u16string WriteTestFile(const std::string& name, const std::vector<BYTE>& bytes) {
  std::ofstream out(TestRoot() + "/home/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return TestFilePath(name);
}

// A missing file gives an empty vector, just like an empty one.
std::vector<BYTE> ReadTestFile(const std::string& name) {
  std::ifstream in(TestRoot() + "/home/" + name, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

}  // namespace kestu::test
