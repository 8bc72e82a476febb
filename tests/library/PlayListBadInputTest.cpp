/*
 * Feeds damaged, oversized and interrupted playlist files to PlayListStore and checks what
 * survives loading and saving. The tests work on list 0, whose file the fixture places under a
 * fresh program folder. LoadSaveReload is the shared round trip: one store loads and saves, and a
 * second one reads the result back for comparison.
 */
#include "foundation/FoundationGlobals.h"
#include "library/PlayListFiles.h"
#include "library/PlayListStore.h"
#include "platform/base/WideText.h"
#include "tests/library/LibraryFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace kestu::test {
namespace {

class PlayListBadInputTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // C: is the test home, so this file lies inside C:\app, the program folder set below.
    m_file = m_home + "/app/config/Playlist(0).kestu";
    std::filesystem::remove_all(m_home + "/app");
    std::filesystem::create_directories(m_home + "/app/config");
    WideCopy(g_appFolder, MAX_PATH, u"C:\\app");
  }

  void Write(const std::string& bytes) { std::ofstream(m_file, std::ios::binary) << bytes; }

  // Loads list 0 from the file, saves it, and checks that the saved file reads back to the same list.
  void LoadSaveReload(const std::string& what) {
    PlayListStore store;
    store.LoadPlayList(0);
    CPlayList& list = store.GetList(0);
    EXPECT_LE(list.GetCount(), CPlayList::kCapacity) << what;
    store.SetListChanged(0);
    ASSERT_EQ(store.SavePlayList(0), 1) << what;
    PlayListStore again;
    again.LoadPlayList(0);
    CPlayList& back = again.GetList(0);
    // The loop below reads both lists by the same row numbers, so the counts must agree first. A
    // failure leaves only this helper, and the caller goes on with its next case.
    ASSERT_EQ(back.GetCount(), list.GetCount()) << what;
    for (int row = 0; row < list.GetCount(); ++row) {
      EXPECT_EQ(*back.GetText(row), *list.GetText(row)) << what;
      EXPECT_EQ(back.GetEntry(row)->m_strPath, list.GetEntry(row)->m_strPath) << what;
      EXPECT_EQ(back.GetEntry(row)->m_iResume, list.GetEntry(row)->m_iResume) << what;
    }
    EXPECT_EQ(back.GetCursor(), list.GetCount() ? list.GetCursor() : -1) << what;
  }

  std::string m_file;
};

TEST_F(PlayListBadInputTest, DamagedFilesLoadWhatTheRulesAllowAndSaveCleanly) {
  std::mt19937 random(7);
  std::string junk(70000, '\0');
  for (auto& c : junk) c = static_cast<char>(random());
  std::string entries;
  for (int i = 0; i < CPlayList::kCapacity + 2000; ++i) entries += "|C:\\m|" + std::to_string(i) + ".mp3|" + std::to_string(i) + "|-1\n";
  const std::string longLine = "|C:\\m|" + std::string(100000, 'x') + ".mp3|1|-1\n|C:\\m|after.mp3|2|-1\n";
  const struct {
    const char* what;
    std::string bytes;
    int count;  // -1: whatever fits
  } cases[] = {
      {"empty", "", 0},
      {"only the mark", "\xFF\xFE", 0},
      {"binary junk", junk, -1},
      {"UTF-16 with an odd byte count", Utf16(u"|C:\\m|a.mp3|3|-1\r\n|C:\\m|b.mp3|4|-1") + "\x41", 2},
      {"a line of 100,000 characters", longLine, 1},
      {"2,000 entry lines more than a list holds", entries, CPlayList::kCapacity},
      {"indexes far out of range", "|C:|a.mp3|1|-1\n|_list_idx_|1099511627776\n|_play_idx_|-1099511627776\n", 1},
      // The line ends at the NUL for the reader, which leaves a key line of an unknown key.
      {"NUL bytes in UTF-16", Utf16(std::u16string(u"|C:\\m|a.mp3|1|-1\r\n|C:\\m|b\0c.mp3|1|-1\r\n", 34)), 1},
  };
  for (const auto& c : cases) {
    Write(c.bytes);
    PlayListStore store;
    store.LoadPlayList(0);
    // Random bytes have no count to expect, so for them only the checks in LoadSaveReload apply.
    if (c.count >= 0) {
      EXPECT_EQ(store.GetList(0).GetCount(), c.count) << c.what;
    }
    LoadSaveReload(c.what);
  }
}

TEST_F(PlayListBadInputTest, AFiftyMegabyteFileLoadsWhatFitsAndKeepsTheRest) {
  const std::string line = "|C:\\long\\folder\\name|file-with-a-longer-name.mp3|12345|-1\r\n";
  int lines = 0;
  {
    std::ofstream out(m_file, std::ios::binary);
    // A line is 59 bytes, so passing 52,428,800 bytes takes 888,624 lines.
    for (size_t written = 0; written < 50u << 20; written += line.size(), ++lines) out << line;
    // The index follows all the entry lines, so a loader that stopped reading once the list was
    // full would miss it.
    out << "|_list_idx_|999\r\n";
  }
  PlayListStore store;
  store.LoadPlayList(0);
  EXPECT_EQ(store.GetList(0).GetCount(), CPlayList::kCapacity);
  EXPECT_EQ(store.GetUnloadedCount(0), lines - CPlayList::kCapacity);
  EXPECT_EQ(store.GetList(0).GetCursor(), 999);
  LoadSaveReload("50 MB");
  // The save inside LoadSaveReload must have written the entries that did not fit as well, or this
  // count would drop.
  PlayListStore again;
  again.LoadPlayList(0);
  EXPECT_EQ(again.GetUnloadedCount(0), lines - CPlayList::kCapacity);
}

// A writer killed at any moment leaves the old list or the new one, never a cut-off file.
TEST_F(PlayListBadInputTest, AWriterKilledWhileSavingNeverLeavesADamagedList) {
  // Names number from 100000, so the last one proves the length: 100299.mp3 for 300 entries,
  // 100699.mp3 for 700.
  auto fill = [](PlayListStore& store, int count) {
    std::vector<PlayListFile> files;
    for (int i = 0; i < count; ++i) {
      std::u16string name = Utf8ToWide(std::to_string(100000 + i)) + u".mp3";
      files.push_back({u"C:\\music\\" + name, name});
    }
    store.GetCurrent().DeleteAllItems();
    store.AppendEntries(files);
  };
  {
    // A complete list of 300 must be on disk first, so that a kill during the very first save
    // still has an old list to leave behind.
    PlayListStore first;
    first.LoadPlayList(0);
    fill(first, 300);
    ASSERT_EQ(first.SavePlayList(0), 1);
  }
  for (int round = 0; round < 8; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      PlayListStore store;
      store.LoadPlayList(0);
      for (int turn = 0;; ++turn) {
        // Even turns save 700 entries and odd turns 300, so the old and the new list differ at
        // each save. The loop has no exit; the child ends by the parent's kill.
        fill(store, turn % 2 ? 300 : 700);
        if (turn == round) (void)!write(ready[1], "x", 1);  // the parent kills from here on, mid-save somewhere
        store.SavePlayList(0);
      }
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of blocking forever.
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // The delay grows with the round, from none to 140,000 spins, to move the kill to different
    // points of the save. The empty asm keeps the loop from being optimized away.
    for (int spin = 0; spin < round * 20000; ++spin) asm volatile("");
    kill(child, SIGKILL);
    // Waits until the child is gone, so nothing writes the file while it is checked.
    waitpid(child, nullptr, 0);
    close(ready[0]);

    PlayListStore store;
    ASSERT_EQ(store.LoadPlayList(0), 1);
    const int count = store.GetList(0).GetCount();
    EXPECT_TRUE(count == 300 || count == 700) << "round " << round << ": " << count << " entries";
    EXPECT_EQ(*store.GetList(0).GetText(count - 1), Utf8ToWide(std::to_string(100000 + count - 1)) + u".mp3");
  }
}

}  // namespace
}  // namespace kestu::test
