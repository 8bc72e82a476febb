/*
 * Exercises bounded reads of regular files, replacement of a file in one step, and how the
 * platform settings behave on top of them. Special files are the main subject: a FIFO, a device or
 * a folder has to be turned down by an error instead of blocking or reading without end. The
 * configuration tests change an environment variable and overrides that the whole process shares,
 * so each one sets them back before it ends.
 */
#include "platform/base/PlatformConfig.h"
#include "platform/base/RegularFile.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestu {
namespace {

namespace fs = std::filesystem;

std::string Fifo(const std::string& name) {
  std::string path = test::TestRoot() + "/" + name;
  // mkfifo fails with EEXIST when the name is taken, so a FIFO left by an earlier run has to go
  // first.
  fs::remove(path);
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  return path;
}

std::string ReadBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RegularFile, OnlyRegularFilesWithinTheBoundAreRead) {
  std::string plain = test::TestRoot() + "/plain.txt";
  std::ofstream(plain) << "twelve bytes";
  struct Case {
    std::string path;
    size_t bound;
    bool read;
    int error;  // errno when not read
  } cases[] = {
      {plain, 12, true, 0},
      {plain, 11, false, EFBIG},
      {Fifo("fifo"), 1 << 20, false, EINVAL},  // would block for ever without a writer
      {"/dev/zero", 1 << 20, false, EINVAL},    // would never end
      {"/dev/null", 1 << 20, false, EINVAL},
      {test::TestRoot(), 1 << 20, false, EINVAL},
      {test::TestRoot() + "/missing", 1 << 20, false, ENOENT},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that an error left by the one before cannot pass for this one's.
    errno = 0;
    auto text = ReadRegularFile(c.path, c.bound);
    EXPECT_EQ(text.has_value(), c.read) << c.path;
    if (!c.read) {
      EXPECT_EQ(errno, c.error) << c.path;
    }
  }
  EXPECT_EQ(*ReadRegularFile(plain, 12), "twelve bytes");
  // Files of /proc say they are empty; what they hold is read all the same, within the bound.
  EXPECT_NE(ReadRegularFile("/proc/self/mountinfo", 16 << 20).value_or("").find(" - "), std::string::npos);
  // The size reported for this file is 0, so a check of the size alone would let it through; the
  // bound must also hold for the bytes that are really read.
  EXPECT_FALSE(ReadRegularFile("/proc/self/mountinfo", 8));
}

TEST(RegularFile, ReplacingNeverFollowsAPlantedLink) {
  std::string victim = test::TestRoot() + "/victim";
  std::string path = test::TestRoot() + "/state";
  std::ofstream(victim) << "precious";
  fs::remove(path);
  fs::create_symlink(victim, path);
  // Opening the path for writing would go through the link and overwrite the victim. The checks
  // below pass only when the link itself gives way to a new file.
  ASSERT_TRUE(ReplaceFileWith(path, "new state\n"));
  EXPECT_EQ(ReadBack(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(ReadBack(path), "new state\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing is left beside it, and a folder that cannot take the file reports it.
  for (const auto& entry : fs::directory_iterator(test::TestRoot()))
    EXPECT_EQ(entry.path().filename().string().find("state.tmp-"), std::string::npos);
  EXPECT_FALSE(ReplaceFileWith(test::TestRoot() + "/missing-folder/state", "x"));
}

TEST(PlatformConfig, ASpecialFileInPlaceOfTheIniGivesTheDefaults) {
  std::string ini = Fifo("platform-fifo.ini");
  setenv("KESTU_PLATFORM", ini.c_str(), 1);
  testing::internal::CaptureStderr();
  PlatformConfigReload();  // would block in open before
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(ini), std::string::npos);
  EXPECT_EQ(PlatformConfigString("system", "windows", "Vista"), "Vista");
  // Without this the tests that follow in the same process would still be configured from the
  // FIFO.
  setenv("KESTU_PLATFORM", (test::TestRoot() + "/platform.ini").c_str(), 1);
  PlatformConfigReload();
}

TEST(PlatformConfig, ValuesOutsideTheirRangeAreRefusedWithOneLine) {
  struct Case {
    const char* text;
    long expected;
    bool said;
  } cases[] = {
      {"", 480, false},       {"1024", 1024, false},        {" 600 ", 600, false},
      {"100000", 480, true},  {"1099511627776", 480, true}, {"0", 480, true},
      {"-5", 480, true},      {"12px", 480, true},          {"99999999999999999999999", 480, true},
  };
  for (const Case& c : cases) {
    PlatformConfigOverride("screen", "height", c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlatformConfigIntInRange("screen", "height", 480, 1, 16384), c.expected) << c.text;
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.said ? 1 : 0) << c.text;
    if (c.said) {
      EXPECT_NE(said.find("[screen] height"), std::string::npos) << said;
    }
  }
  PlatformConfigOverride("screen", "height", "");
}

}  // namespace
}  // namespace kestu
