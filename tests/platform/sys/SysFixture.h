#pragma once
// Every sys test starts from the same drives: C: is the test home, E: a declared removable drive labelled
// DATA, no real mounts; the program's own folder gets the first free letter (D:). The registry is read anew.

#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/sys/Drives.h"
#include "platform/sys/Registry.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kestu::test {

class SysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home = TestRoot() + "/home";
    m_removable = TestRoot() + "/stick";
    std::filesystem::create_directories(m_removable);
    PlatformConfigOverride("drives", "mounts", "off");
    PlatformConfigOverride("drives", "E", m_removable);
    PlatformConfigOverride("drives", "E.type", "removable");
    PlatformConfigOverride("drives", "E.label", "DATA");
    PlatformConfigOverride("drives", "E.bus", "usb");
    ResetDrives();
    RegistryReload();
  }

  // A fresh folder under the home folder, returned as its Windows path.
  std::u16string MakeFolder(const std::string& name) {
    std::filesystem::remove_all(m_home + "/" + name);
    std::filesystem::create_directories(m_home + "/" + name);
    return u"C:\\" + Utf8ToWide(name);
  }

  static void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string m_home;       // C:
  std::string m_removable;  // E:
};

}  // namespace kestu::test
