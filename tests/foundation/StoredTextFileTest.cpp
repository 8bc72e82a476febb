/*
 * Saves small lists with WriteStoredLines in the test home folder, then inspects the folder
 * itself: the bytes, the file type and mode, and which neighbouring names remain. Each test plants
 * those neighbours before the save, since what the save does to them is the point. The tests share
 * one folder, so each works on its own file name.
 */
#include "foundation/StoredTextFile.h"
#include "tests/foundation/FoundationTestFiles.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kestu::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> NamesBeside(const std::string& name) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(TestRoot() + "/home")) {
    const std::string found = entry.path().filename().string();
    if (found != name && found.rfind(name, 0) == 0) names.push_back(found);
  }
  return names;
}

TEST(StoredTextFile, ASaveNeverWritesThroughALinkPlantedBesideTheFile) {
  const std::string home = TestRoot() + "/home";
  WriteTestFile("victim.txt", Bytes("precious"));
  WriteTestFile("list.kestu", Bytes("old"));
  // The temporary names earlier versions used, planted as links to a file of the user's.
  for (const char* planted : {"list.kestu.new", "list.kestu.tmp"}) {
    // create_symlink fails on a name that exists; remove takes away a link, not its target.
    fs::remove(home + "/" + planted);
    fs::create_symlink(home + "/victim.txt", home + "/" + planted);
  }
  // A fixed mask makes the mode below predictable: 0666 without 022 is 0644.
  const mode_t oldMask = umask(022);
  ASSERT_EQ(WriteStoredLines(TestFilePath("list.kestu").c_str(), {u"a", u"b"}), 1);
  umask(oldMask);
  EXPECT_EQ(ReadTestFile("victim.txt"), Bytes("precious"));
  // UTF-16 little-endian: the mark FF FE, two bytes a character, and CR LF after the last line
  // too.
  EXPECT_EQ(ReadTestFile("list.kestu"), (std::vector<BYTE>{0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0, '\r', 0, '\n', 0}));
  struct stat st {};
  // lstat does not follow links, so a link left in the file's place would fail the check.
  ASSERT_EQ(lstat((home + "/list.kestu").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "made as any new file of the program is";
  // Only the planted links stay beside it: the save leaves no file of its own.
  EXPECT_EQ(NamesBeside("list.kestu").size(), 2u);
  EXPECT_EQ(WriteStoredLines(TestFilePath("no-folder\\list.kestu").c_str(), {u"a"}), 0);
}

TEST(StoredTextFile, TemporaryFilesOfADeadWriterAreRemovedByTheNextSave) {
  const std::string home = TestRoot() + "/home";
  // The child exits at once and is reaped, so its number names a finished process; unreaped, it
  // would still exist as a zombie.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string stale = "kill.kestu.tmp-" + std::to_string(dead) + "-Ab12Cd";
  const std::string live = "kill.kestu.tmp-" + std::to_string(getpid()) + "-Ef34Gh";
  const std::string other = "other.kestu.tmp-" + std::to_string(dead) + "-Ij56Kl";
  for (const std::string& name : {stale, live, other}) WriteTestFile(name, Bytes("half"));
  ASSERT_EQ(WriteStoredLines(TestFilePath("kill.kestu").c_str(), {u"x"}), 1);
  EXPECT_FALSE(fs::exists(home + "/" + stale));
  EXPECT_TRUE(fs::exists(home + "/" + live)) << "a live writer's file is in use";
  EXPECT_TRUE(fs::exists(home + "/" + other)) << "another file's are not this save's business";
  for (const std::string& name : {live, other}) fs::remove(home + "/" + name);
}

}  // namespace
}  // namespace kestu::test
