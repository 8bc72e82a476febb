#include "platform/base/LayerFolders.h"
#include "platform/base/PlatformConfig.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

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
  PlatformConfigOverride("paths", "runtime", root + "/runtime");
}

}  // namespace
}  // namespace kestu
