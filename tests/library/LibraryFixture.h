#pragma once
// Library tests start from the same drives: C: is the test home; E: a removable stick labelled DATA inside
// the home folder (so the walk meets it by two routes); F: a removable card without a label; G: a fixed disk
// whose bus cannot be told (not offered). The program's folder gets D: (no bus, not offered either).

#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/sys/Drives.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestu::test {

// The bytes of a UTF-16LE text file, with the mark FF FE unless told otherwise.
inline std::string Utf16(const std::u16string& text, bool mark = true) {
  std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home = TestRoot() + "/home";
    std::filesystem::remove_all(m_home + "/stick");
    std::filesystem::remove_all(TestRoot() + "/card");
    std::filesystem::remove_all(TestRoot() + "/disk");
    for (const char* folder : {"/home/stick", "/card", "/disk"}) std::filesystem::create_directories(TestRoot() + folder);
    PlatformConfigOverride("drives", "mounts", "off");
    Declare("E", m_home + "/stick", "removable", "DATA", "usb");
    Declare("F", TestRoot() + "/card", "removable", "", "sd");
    Declare("G", TestRoot() + "/disk", "fixed", "", "none");
    ResetDrives();
  }

  static void Declare(const std::string& letter, const std::string& folder, const char* type, const char* label,
                      const char* bus) {
    PlatformConfigOverride("drives", letter, folder);
    PlatformConfigOverride("drives", letter + ".type", type);
    PlatformConfigOverride("drives", letter + ".label", label);
    PlatformConfigOverride("drives", letter + ".bus", bus);
  }

  // Makes the files and folders (a name ending in '/' is a folder) under the Linux folder.
  static void Make(const std::string& folder, const std::vector<std::string>& names) {
    std::filesystem::create_directories(folder);
    for (const auto& name : names) {
      if (!name.empty() && name.back() == '/') std::filesystem::create_directories(folder + "/" + name);
      else std::ofstream(folder + "/" + name) << "x";
    }
  }

  // A fresh folder under the home folder, as its Linux path.
  std::string Fresh(const std::string& name) {
    std::filesystem::remove_all(m_home + "/" + name);
    std::filesystem::create_directories(m_home + "/" + name);
    return m_home + "/" + name;
  }

  std::string m_home;  // C:
};

}  // namespace kestu::test
