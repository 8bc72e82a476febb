/*
 * Checks the version, computer name and special folder calls against the configured system family
 * and the XDG folder settings of the test home. The tests set config overrides or write a
 * user-dirs.dirs file, make the Windows-style call and compare its result. Both suites are aliases
 * of SysTest, so its SetUp resets the drives and rereads the registry before each test. It
 * restores neither the system family nor the .config folder, so tests that change these put them
 * back themselves.
 */
#include "SysFixture.h"

#include "platform/base/LastError.h"
#include "platform/sys/SpecialFolders.h"
#include "platform/sys/SystemInfo.h"

namespace kestu::test {
namespace {

using SystemInfoTest = SysTest;
using SpecialFoldersTest = SysTest;

TEST_F(SystemInfoTest, VersionFollowsTheConfiguredFamily) {
  struct Case {
    const char* family;  // [system] windows
    DWORD major, minor;
  };
  // Case does not matter and 7 is also taken with its "Windows " prefix. An empty or unknown
  // family falls back to 6.0, so "Windows 95" gives 6.0 and not 4.0.
  const Case cases[] = {{"", 6, 0},  {"Vista", 6, 0}, {"vista", 6, 0}, {"7", 6, 1},         {"Windows 7", 6, 1},
                        {"XP", 5, 1}, {"8", 6, 2},    {"10", 10, 0},   {"Windows 95", 6, 0}};
  for (const auto& c : cases) {
    PlatformConfigOverride("system", "windows", c.family);
    OSVERSIONINFOEX info{};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionEx(&info)) << c.family;
    EXPECT_EQ(info.dwMajorVersion, c.major) << c.family;
    EXPECT_EQ(info.dwMinorVersion, c.minor) << c.family;
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
    // The size field tells the call which structure it was handed, so the shorter one must be
    // accepted as well.
    OSVERSIONINFO basic{};
    basic.dwOSVersionInfoSize = sizeof(basic);
    ASSERT_TRUE(GetVersionEx(&basic));
    EXPECT_EQ(basic.dwMajorVersion, c.major);
  }
  PlatformConfigOverride("system", "windows", "");
  OSVERSIONINFOEX wrong{};
  wrong.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionEx(&wrong));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(SystemInfoTest, ComputerNameInCapitalsWithWindowsSizes) {
  WCHAR name[MAX_COMPUTERNAME_LENGTH + 1];
  // The size goes in as the buffer's capacity with the terminator and comes back as the length
  // without it. On failure it comes back as the capacity needed: a five-letter name gives 5 here
  // and 6 below.
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerName(name, &size));
  std::u16string text(name);
  EXPECT_EQ(size, text.size());
  EXPECT_FALSE(text.empty());
  EXPECT_LE(text.size(), MAX_COMPUTERNAME_LENGTH);
  for (WCHAR c : text) EXPECT_FALSE(c >= u'a' && c <= u'z');
  // Room for one character holds only the terminator, so any non-empty name must fail.
  DWORD small = 1;
  EXPECT_FALSE(GetComputerName(name, &small));
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(small, text.size() + 1);
}

TEST_F(SpecialFoldersTest, DocumentsAndDesktopAreTheXdgFoldersOfHome) {
  // Leftovers would spoil the test: an old user-dirs.dirs could rename the folders, and an
  // existing folder would fail the checks that asking creates nothing.
  std::filesystem::remove_all(m_home + "/.config");
  std::filesystem::remove_all(m_home + "/Documents");
  WCHAR path[MAX_PATH], name[MAX_PATH];
  std::filesystem::remove_all(m_home + "/Desktop");
  // Asking where a folder is makes nothing; only a caller about to write into it has it made.
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, FALSE));
  EXPECT_EQ(std::u16string(path), u"C:\\Documents");
  EXPECT_FALSE(std::filesystem::exists(m_home + "/Documents"));
  ASSERT_TRUE(GetSpecialFolderDisplayName(CSIDL_PERSONAL, name, MAX_PATH));
  EXPECT_EQ(std::u16string(name), u"Documents");
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_DESKTOP, FALSE));
  EXPECT_EQ(std::u16string(path), u"C:\\Desktop");
  EXPECT_FALSE(std::filesystem::exists(m_home + "/Desktop"));
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE));
  EXPECT_EQ(std::u16string(path), u"C:\\Documents");
  EXPECT_TRUE(std::filesystem::is_directory(m_home + "/Documents"));
  EXPECT_FALSE(std::filesystem::exists(m_home + "/Desktop"));

  // Localised folders named in user-dirs.dirs, with their own names as display names.
  std::filesystem::create_directories(m_home + "/.config");
  // No ResetDrives follows, so the next lookup itself must notice the new file. $HOME stands for
  // the root of C:, which makes "$HOME/문서" C:\문서.
  WriteText(m_home + "/.config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/바탕 화면\"\nXDG_DOCUMENTS_DIR=\"$HOME/문서\"\n"
            "XDG_MUSIC_DIR=\"$HOME\"\n");
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE));
  EXPECT_EQ(std::u16string(path), u"C:\\문서");
  EXPECT_TRUE(std::filesystem::is_directory(m_home + "/문서"));
  ASSERT_TRUE(GetSpecialFolderDisplayName(CSIDL_DESKTOP, name, MAX_PATH));
  EXPECT_EQ(std::u16string(name), u"바탕 화면");
  std::filesystem::remove_all(m_home + "/.config");
}

TEST_F(SpecialFoldersTest, ADocumentsFolderOutsideHomeGetsADriveOfItsOwn) {
  std::string elsewhere = TestRoot() + "/elsewhere/Docs";
  std::filesystem::create_directories(m_home + "/.config");
  WriteText(m_home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + elsewhere + "\"\n");
  // SetUp set up the drives before this file existed, so they are reset to take in the folder. It
  // lies beside the home folder, where no path on C: leads.
  ResetDrives();
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, FALSE));
  EXPECT_EQ(std::u16string(path), u"F:\\");  // D: is the program's, E: is declared
  EXPECT_EQ(*WindowsToLinuxPath(u"F:\\My Kestu"), elsewhere + "/My Kestu");
  // Only a declared drive such as E: is given a bus in the config; this one has none to report.
  EXPECT_FALSE(GetStorageBusType(u'F'));
  std::filesystem::remove_all(m_home + "/.config");
  // Comes after the file is removed, or the extra drive would be found again.
  ResetDrives();
}

TEST_F(SpecialFoldersTest, TheComputerFolderHasANameButNoPath) {
  // The junk shows that a failed call empties the buffer rather than leaving it untouched.
  WCHAR path[MAX_PATH] = u"junk", name[MAX_PATH];
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_DRIVES, FALSE));
  EXPECT_EQ(path[0], 0);
  const std::pair<const char*, const char16_t*> names[] = {{"Vista", u"Computer"}, {"7", u"Computer"},
                                                           {"XP", u"My Computer"}, {"10", u"This PC"}};
  for (const auto& [family, expected] : names) {
    PlatformConfigOverride("system", "windows", family);
    ASSERT_TRUE(GetSpecialFolderDisplayName(CSIDL_DRIVES, name, MAX_PATH));
    EXPECT_EQ(std::u16string(name), expected);
  }
  PlatformConfigOverride("system", "windows", "");
  // The name still holds "This PC" from the last pass of the loop, so the empty string checked
  // next must come from this failing call.
  EXPECT_FALSE(GetSpecialFolderDisplayName(42, name, MAX_PATH));
  EXPECT_EQ(name[0], 0);
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 42, FALSE));
}

}  // namespace
}  // namespace kestu::test
