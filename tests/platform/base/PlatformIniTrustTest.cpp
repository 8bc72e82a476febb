// The platform.ini beside the program says where the user's photographs and registry go; one that another
// user could have put there, or whose folder they could change, is not read.
#include "platform/base/PlatformConfig.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestu {
namespace {

namespace fs = std::filesystem;

// chown takes a bare number, so no account with this id has to exist on the machine.
constexpr uid_t kOtherUser = 65534;

TEST(PlatformIniTrust, OnlyTheUsersOwnFileInTheUsersOwnFolderIsRead) {
  // Giving files away with chown needs root, and the table's owner 0 counts as "the user" only
  // while the test runs as uid 0.
  if (geteuid() != 0) GTEST_SKIP() << "acting as a second user (uid 65534) needs root";
  enum Plant { kNone, kFile, kOthersFile, kOthersLink, kOwnLink };
  const struct {
    const char* name;
    unsigned folderMode;
    uid_t folderOwner;
    Plant plant;
    // Applied to planted regular files only; the link cases and the empty folder leave it unused.
    unsigned fileMode;
    bool used;
  } cases[] = {
      {"the user's file in the user's folder", 0755, 0, kFile, 0644, true},
      {"a link of the user's to a file of theirs", 0755, 0, kOwnLink, 0644, true},
      {"no file", 0755, 0, kNone, 0644, false},
      {"a folder anyone may write, even with the sticky bit", 01777, 0, kFile, 0644, false},
      {"a folder its group may write", 0775, 0, kFile, 0644, false},
      {"another user's folder", 0755, kOtherUser, kFile, 0644, false},
      {"another user's file", 0755, 0, kOthersFile, 0644, false},
      {"another user's link to the user's file", 0755, 0, kOthersLink, 0644, false},
      {"a file anyone may write", 0755, 0, kFile, 0666, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's owner and mode from reaching the next. The
    // increment happens here, so the first case pairs program-0 with elsewhere-1.ini.
    const std::string folder = test::TestRoot() + "/program-" + std::to_string(n++);
    const std::string ini = folder + "/platform.ini";
    const std::string elsewhere = test::TestRoot() + "/elsewhere-" + std::to_string(n) + ".ini";
    fs::create_directories(folder);
    std::ofstream(elsewhere) << "[paths]\nhome = /somewhere/else\n";
    if (c.plant == kFile || c.plant == kOthersFile) std::ofstream(ini) << "[paths]\nhome = /somewhere/else\n";
    if (c.plant == kOthersLink || c.plant == kOwnLink) fs::create_symlink(elsewhere, ini);
    if (c.plant == kFile || c.plant == kOthersFile) {
      // Set explicitly because the umask trims the mode at creation: under 022 the 0666 case would
      // otherwise be 0644 and test nothing.
      ASSERT_EQ(chmod(ini.c_str(), c.fileMode), 0);
    }
    if (c.plant == kOthersFile) {
      ASSERT_EQ(chown(ini.c_str(), kOtherUser, kOtherUser), 0);
    }
    if (c.plant == kOthersLink) {
      // lchown changes the link itself; chown would follow it and give away the target, leaving
      // the link the user's.
      ASSERT_EQ(lchown(ini.c_str(), kOtherUser, kOtherUser), 0);
    }
    ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);

    testing::internal::CaptureStderr();
    const std::string path = TrustedPlatformIni(folder);
    const std::string said = testing::internal::GetCapturedStderr();
    // For the user's own link the expected path is the link's, not its target's.
    EXPECT_EQ(path, c.used ? ini : std::string());
    // A missing file is normal and stays silent; a file that is present but rejected must give
    // exactly one line on stderr, naming it.
    const bool refused = c.plant != kNone && !c.used;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), refused ? 1 : 0) << said;
    if (refused) {
      EXPECT_NE(said.find(ini + " is not used"), std::string::npos) << said;
    }
  }
}

}  // namespace
}  // namespace kestu
