#include "foundation/SystemQueries.h"
#include "platform/base/PlatformConfig.h"
#include "platform/sys/Files.h"

#include <gtest/gtest.h>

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

}  // namespace
