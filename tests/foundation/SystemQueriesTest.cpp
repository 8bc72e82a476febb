#include "foundation/SystemQueries.h"
#include "foundation/FoundationGlobals.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/sys/Files.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(SystemQueries, ModuleFolderIsTheProgramPathWithoutItsName) {
  WCHAR program[MAX_PATH];
  ASSERT_GT(GetModuleFileName(nullptr, program, MAX_PATH), 0u);
  WCHAR folder[MAX_PATH];
  ASSERT_EQ(GetModuleFolder(folder), 1);
  const std::u16string path(program), result(folder);
  ASSERT_FALSE(result.empty());
  EXPECT_NE(result.back(), u'\\');
  EXPECT_EQ(path, result + u"\\test_foundation");
}

TEST(SystemQueries, OsDisplayNameByWindowsFamily) {
  const std::vector<std::pair<const char*, std::u16string>> cases = {
      {"7", u"Microsoft Windows 7"},
      {"Vista", u"Microsoft Windows Vista"},
      {"XP", u"Microsoft Windows XP"},
      {"8", u""},
      {"10", u""},
  };
  for (const auto& [family, expected] : cases) {
    kestu::PlatformConfigOverride("system", "windows", family);
    WCHAR name[MAX_PATH] = u"stale";
    GetOsDisplayName(name, nullptr, nullptr);
    EXPECT_EQ(std::u16string(name), expected) << family;
  }
  kestu::PlatformConfigOverride("system", "windows", "");
}

TEST(SystemQueries, SpecialFoldersAndComputerName) {
  for (int csidl : {5, 0}) {
    WCHAR name[MAX_PATH] = u"stale", path[MAX_PATH] = u"stale";
    EXPECT_EQ(GetSpecialFolderPath(name, path, csidl), 1) << csidl;
    EXPECT_EQ(std::u16string(path).rfind(u"C:\\", 0), 0u) << "under the home folder";
    EXPECT_NE(std::u16string(name), u"");
    EXPECT_NE(std::u16string(name), u"stale");
    EXPECT_EQ(GetSpecialFolderPath(nullptr, path, csidl), 1);
  }
  WCHAR name[MAX_PATH] = u"stale", path[MAX_PATH] = u"stale";
  EXPECT_EQ(GetSpecialFolderPath(name, path, 0x7A), 0);
  EXPECT_EQ(path[0], 0);
  EXPECT_EQ(name[0], 0);

  WCHAR computer[MAX_PATH] = u"", second[MAX_PATH] = u"stale";
  EXPECT_EQ(GetMyComputerName(computer, second), 1);
  EXPECT_NE(std::u16string(computer), u"");
  EXPECT_EQ(second[0], 0);
}

// A program whose folder takes new files keeps its files in "config" there; one that cannot write its folder
// (an installed program; here a folder that is not there, since the tests may run as root) uses the user's
// configuration folder.
TEST(SystemQueries, ConfigFolderBesideAWritableProgramElseInTheUsersFolders) {
  namespace fs = std::filesystem;
  const fs::path home = fs::path(kestu::test::TestRoot()) / "home";
  fs::create_directories(home / "portable");
  fs::remove_all(home / "installed");
  const std::u16string saved = g_appFolder;
  const struct {
    const char16_t* program;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\portable", u"C:\\portable\\config"},
      {u"C:\\installed", u"C:\\.config\\kestuCam"},
  };
  for (const auto& c : cases) {
    kestu::WideCopy(g_appFolder, MAX_PATH, c.program);
    WCHAR folder[MAX_PATH] = u"stale";
    EXPECT_EQ(GetConfigFolder(folder), 1);
    EXPECT_EQ(std::u16string(folder), c.expected);
  }
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(home / "portable"), {}), std::vector<fs::path>{})
      << "the trial file is removed";
  // A link planted under the trial file's old name is neither written through nor in the way.
  fs::remove_all(home / "planted");
  fs::create_directories(home / "planted");
  std::ofstream(home / "victim.txt") << "precious";
  fs::create_symlink(home / "victim.txt", home / "planted" / ".kestuCam-write-test");
  kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\planted");
  WCHAR folder[MAX_PATH] = u"stale";
  EXPECT_EQ(GetConfigFolder(folder), 1);
  EXPECT_EQ(std::u16string(folder), u"C:\\planted\\config");
  std::ifstream victim(home / "victim.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
  kestu::WideCopy(g_appFolder, MAX_PATH, saved);
}

// The answer is found once per run: a folder gone since the first question still gives the first answer, and
// no trial file is made in it again.
TEST(SystemQueries, ConfigFolderTrialIsMadeOncePerRun) {
  namespace fs = std::filesystem;
  const fs::path program = fs::path(kestu::test::TestRoot()) / "home" / "once";
  fs::create_directories(program);
  const std::u16string saved = g_appFolder;
  kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\once");
  WCHAR first[MAX_PATH] = u"stale";
  ASSERT_EQ(GetConfigFolder(first), 1);
  EXPECT_EQ(std::u16string(first), u"C:\\once\\config");
  fs::remove_all(program);
  for (int i = 0; i < 3; ++i) {
    WCHAR again[MAX_PATH] = u"stale";
    EXPECT_EQ(GetConfigFolder(again), 1);
    EXPECT_EQ(std::u16string(again), u"C:\\once\\config");
  }
  EXPECT_FALSE(fs::exists(program));
  kestu::WideCopy(g_appFolder, MAX_PATH, saved);
}

}  // namespace
