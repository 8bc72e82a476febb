#include "foundation/SystemQueries.h"
#include "foundation/FoundationGlobals.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/sys/Files.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Another user who may write the program's folder (or owns it, or config in it) could hand the user a play
// list of theirs, or link config to a folder of theirs and have the user's settings and lists written there:
// then the files live in the user's own folder, and one line on standard error says why.
TEST(SystemQueries, ConfigFolderBesideTheProgramOnlyWhenNoOtherUserCouldChangeIt) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as a second user (uid 65534) needs root";
  namespace fs = std::filesystem;
  constexpr uid_t kOther = 65534;
  enum Config { kAbsent, kOwnFolder, kOthersFolder, kOthersLink, kOwnLink };
  const struct {
    const char* name;
    unsigned mode;     // of the program's folder
    uid_t owner;       // of the program's folder
    Config config;
    bool beside;
  } cases[] = {
      {"the user's folder, no config yet", 0755, 0, kAbsent, true},
      {"the user's folder and config", 0755, 0, kOwnFolder, true},
      {"a folder anyone may write, config linked by another user", 01777, 0, kOthersLink, false},
      {"a folder anyone may write, no config yet", 01777, 0, kAbsent, false},
      {"a folder its group may write", 0775, 0, kOwnFolder, false},
      {"another user's folder", 0755, kOther, kAbsent, false},
      {"config of another user", 0755, 0, kOthersFolder, false},
      {"config a link of the user's", 0755, 0, kOwnLink, false},
  };
  const fs::path home = fs::path(kestu::test::TestRoot()) / "home";
  const fs::path theirs = fs::path(kestu::test::TestRoot()) / "theirs";
  fs::create_directories(theirs);
  const std::u16string saved = g_appFolder;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "shared-" + std::to_string(n++);
    const fs::path program = home / name;
    fs::create_directories(program);
    if (c.config == kOwnFolder || c.config == kOthersFolder) fs::create_directories(program / "config");
    if (c.config == kOthersFolder) {
      ASSERT_EQ(chown((program / "config").c_str(), kOther, kOther), 0);
    }
    if (c.config == kOthersLink || c.config == kOwnLink) fs::create_directory_symlink(theirs, program / "config");
    if (c.config == kOthersLink) {
      ASSERT_EQ(lchown((program / "config").c_str(), kOther, kOther), 0);
    }
    ASSERT_EQ(chown(program.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(program.c_str(), c.mode), 0);

    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\" + kestu::Utf8ToWide(name));
    testing::internal::CaptureStderr();
    WCHAR folder[MAX_PATH] = u"stale";
    EXPECT_EQ(GetConfigFolder(folder), 1);
    WCHAR again[MAX_PATH] = u"stale";
    EXPECT_EQ(GetConfigFolder(again), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::u16string(folder), c.beside ? std::u16string(g_appFolder) + u"\\config" : u"C:\\.config\\kestuCam");
    EXPECT_EQ(std::u16string(again), std::u16string(folder));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.beside ? 0 : 1) << said;
  }
  EXPECT_TRUE(fs::is_empty(theirs)) << "nothing of the user's reaches the other user's folder";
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
