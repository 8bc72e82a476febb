#include "platform/base/LayerFolders.h"
#include "platform/base/PlatformConfig.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace kestu {
namespace {

TEST(LayerFolders, ARuntimeFolderOthersMayWriteIsNotUsed) {
  namespace fs = std::filesystem;
  std::string root = test::TestRoot();
  EXPECT_EQ(RuntimeFolder(), root + "/runtime");

  std::string shared = root + "/shared-runtime";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);  // as a folder someone else prepared in /tmp could be
  PlatformConfigOverride("paths", "runtime", shared);
  EXPECT_EQ(RuntimeFolder(), root + "/data/run");
  fs::create_directory_symlink(root + "/runtime", root + "/linked-runtime");
  PlatformConfigOverride("paths", "runtime", root + "/linked-runtime");
  EXPECT_EQ(RuntimeFolder(), root + "/data/run");
  // A missing folder is made, for this user only.
  PlatformConfigOverride("paths", "runtime", root + "/fresh/run");
  EXPECT_EQ(RuntimeFolder(), root + "/fresh/run");
  EXPECT_EQ(fs::status(root + "/fresh/run").permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  // A folder of the user's that others may read is closed to them; another user's is never used.
  fs::create_directories(root + "/readable-run");
  fs::permissions(root + "/readable-run", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                                              fs::perms::group_exec | fs::perms::others_exec);
  PlatformConfigOverride("paths", "runtime", root + "/readable-run");
  EXPECT_EQ(RuntimeFolder(), root + "/readable-run");
  EXPECT_EQ(fs::status(root + "/readable-run").permissions(), fs::perms::owner_all);
  if (geteuid() == 0) {
    fs::create_directories(root + "/their-run");
    ASSERT_EQ(chown((root + "/their-run").c_str(), 65534, 65534), 0);
    fs::permissions(root + "/their-run", fs::perms::owner_all);
    PlatformConfigOverride("paths", "runtime", root + "/their-run");
    EXPECT_EQ(RuntimeFolder(), root + "/data/run");
  }
  // When the fallback is not private either, a fresh folder of this process's own is used.
  PlatformConfigOverride("paths", "runtime", root + "/linked-runtime");
  PlatformConfigOverride("paths", "data", root + "/shared-runtime");
  fs::create_directories(root + "/shared-runtime/run");
  fs::permissions(root + "/shared-runtime/run", fs::perms::all);
  std::string own = RuntimeFolder();
  EXPECT_EQ(own.rfind("/tmp/kestu-" + std::to_string(getuid()) + "-", 0), 0u) << own;
  EXPECT_EQ(RuntimeFolder(), own);
  EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
  fs::remove_all(own);
  PlatformConfigOverride("paths", "data", root + "/data");
  PlatformConfigOverride("paths", "runtime", root + "/runtime");
}

}  // namespace
}  // namespace kestu
