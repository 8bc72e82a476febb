/*
 * Exercises PlayListStore against real files: six user lists saved as text, one line per entry,
 * and an index that names the current list. Tests that check reading write raw bytes, let a new
 * store load them, and compare rows, cursor and resume values. Tests that check saving change a
 * store, save it, and compare the bytes on disk or load them into a second store, so nothing left
 * in memory can pass for file content. The remaining tests follow the cursor, the mark and the
 * shuffle order through additions and removals. Every test depends on SetUp, which empties the
 * program folder and points the global program path at it.
 */
#include "foundation/FoundationGlobals.h"
#include "library/PlayListStore.h"
#include "platform/base/WideText.h"
#include "tests/library/LibraryFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kestu::test {
namespace {

using Texts = std::vector<std::u16string>;

// The helpers reach the files by their Linux paths and the store by the Windows path in
// g_appFolder. Both must mean the same folder, so a change to one in SetUp needs the same change
// to the other.
class PlayListStoreTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The config folder is only named here, not created, so a test starts without one. WriteFile
    // makes it when needed, and a test that only saves relies on the store to do so.
    m_config = m_home + "/app/config";
    // Lists saved by an earlier test would otherwise be loaded by the next one, and the checks for
    // a missing file would fail.
    std::filesystem::remove_all(m_home + "/app");
    std::filesystem::create_directories(m_home + "/app");
    WideCopy(g_appFolder, MAX_PATH, u"C:\\app");
  }

  std::string ListFile(int list) const { return m_config + "/Playlist(" + std::to_string(list) + ").kestu"; }
  std::string IndexFile() const { return m_config + "/Userlist.kestu"; }

  void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(m_config);
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A store
    // that loads the file on the next line sees all the bytes.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static Texts Names(CPlayList& list) {
    Texts names;
    for (int row = 0; row < list.GetCount(); ++row) names.push_back(*list.GetText(row));
    // GetText gives a pointer that is followed without a check, so the loop must stay within
    // GetCount.
    return names;
  }
  static std::vector<PlayListFile> Files(const Texts& paths) {
    std::vector<PlayListFile> files;
    // The name is what follows the last backslash. Without one, rfind gives npos, and npos + 1
    // wraps to 0, so the whole path becomes the name.
    for (const auto& path : paths) files.push_back({path, path.substr(path.rfind(u'\\') + 1)});
    return files;
  }

  std::string m_config;  // the config folder beside the program
};

TEST_F(PlayListStoreTest, AListIsSavedAndReadBackAsItWas) {
  PlayListStore store;
  ASSERT_EQ(store.LoadPlayList(0), 0);  // no file yet: empty, loaded
  store.AppendEntries(Files({u"D:\\Music\\b.mp3", u"D:\\a.avi", u"C:\\x\\Ünï.ogg"}));
  // Row 0 is a.avi although b.mp3 was given first, because AppendEntries has sorted the batch by
  // name. The value 83 must therefore appear on the first line of the saved file.
  store.GetCurrent().GetEntry(0)->m_iResume = 83;  // a.avi
  store.SetMark(2);
  EXPECT_EQ(store.GetListState(0), PlayListStore::kChanged);
  ASSERT_EQ(store.SavePlayList(0), 1);
  EXPECT_EQ(store.GetListState(0), PlayListStore::kUnchanged);
  // The folder is written without its closing backslash, so D:\a.avi becomes "D:" and "a.avi". The
  // three index lines come last: the cursor is 0, where AppendEntries left it, and the play index
  // is 2, from SetMark.
  EXPECT_EQ(ReadFile(ListFile(0)), Utf16(u"|D:|a.avi|83|-1\r\n|D:\\Music|b.mp3|-1|-1\r\n|C:\\x|Ünï.ogg|-1|-1\r\n"
                                         u"|_list_idx_|0\r\n|_play_idx_|2\r\n|_scrl_idx_|0\r\n"));
  // Searching with rfind from position 0 matches only at the start of the name, so this tests for
  // a prefix. The finished file does not match, since its name has no dot after "kestu".
  for (const auto& entry : std::filesystem::directory_iterator(m_config))  // no temporary file left beside it
    EXPECT_NE(entry.path().filename().string().rfind("Playlist(0).kestu.", 0), 0u) << entry.path();

  PlayListStore again;
  ASSERT_EQ(again.LoadPlayList(0), 1);
  CPlayList& list = again.GetList(0);
  EXPECT_EQ(Names(list), (Texts{u"a.avi", u"b.mp3", u"Ünï.ogg"}));
  EXPECT_EQ(list.GetEntry(0)->m_strPath, u"D:\\a.avi");
  EXPECT_EQ(list.GetEntry(0)->m_iResume, 83);
  EXPECT_EQ(list.GetEntry(1)->m_strPath, u"D:\\Music\\b.mp3");
  EXPECT_EQ(list.GetCursor(), 2);  // the row that played last
  // The saved play index only places the cursor. Nothing is playing after a load, so the mark
  // itself stays at -1.
  EXPECT_EQ(list.GetMark(), -1);
  EXPECT_EQ(again.LoadPlayList(0), 1);  // loaded and unchanged: nothing happens
  EXPECT_EQ(list.GetCount(), 3);

  // An empty list is three lines.
  PlayListStore empty;
  empty.LoadPlayList(3);
  // List 3 has no file and no edits, and an unchanged list is not written. Without this call there
  // would be no file to compare.
  empty.SetListChanged(3);
  ASSERT_EQ(empty.SavePlayList(3), 1);
  EXPECT_EQ(ReadFile(ListFile(3)), Utf16(u"|_list_idx_|-1\r\n|_play_idx_|-1\r\n|_scrl_idx_|0\r\n"));
}

TEST_F(PlayListStoreTest, SavingAnUnchangedListLeavesItsFileButTheIndexIsAlwaysWritten) {
  // These bytes are ANSI text without index lines, while a save writes UTF-16 with them. Any
  // rewrite would show up, even one that kept the same entry.
  WriteFile(ListFile(1), "|C:|kept.mp3|-1|-1\r\n");
  WriteFile(IndexFile(), "stale");
  PlayListStore store;
  // Only list 1 is loaded, so the index must give it a total of 1 and the other five a total of 0.
  store.LoadPlayList(1);
  store.SaveAllLists();
  EXPECT_EQ(ReadFile(ListFile(1)), "|C:|kept.mp3|-1|-1\r\n");
  EXPECT_FALSE(std::filesystem::exists(ListFile(0)));  // never loaded, never changed
  std::u16string index;
  for (int i = 0; i < 6; ++i)
    index += u"|_listname_|User List(" + Utf8ToWide(std::to_string(i)) + u")\r\n|_totalnum_|" + (i == 1 ? u"1" : u"0") + u"\r\n";
  EXPECT_EQ(ReadFile(IndexFile()), Utf16(index + u"|_currlist_|0\r\n"));
}

TEST_F(PlayListStoreTest, TheRestoredRowFollowsTheSavedIndexes) {
  // The play index wins if it names a row, then the list index, then row 0. With five rows, 4 is
  // the last valid index and 5 is refused. The number reader skips blanks, accepts a plus sign and
  // stops at the first other character, so "  +2 rows" is 2. In the last case the play index is
  // -2^40: cut to 32 bits it would be 0 and win with row 0, but it must count as out of range, so
  // that the list index 2 is used.
  const struct {
    const char16_t* keys;  // key lines after five entries
    int cursor;
  } cases[] = {
      {u"|_list_idx_|1\r\n|_play_idx_|4\r\n", 4}, {u"|_list_idx_|7\r\n|_play_idx_|-1\r\n", 0},
      {u"|_list_idx_|3\r\n|_play_idx_|-1\r\n", 3}, {u"", 0},
      {u"|_play_idx_|5\r\n", 0},                   {u"|_list_idx_|-5\r\n", 0},
      {u"|_LIST_IDX_|  +2 rows\r\n", 2},           {u"|_list_idx_|1099511627776\r\n", 0},
      {u"|_play_idx_|-1099511627776\r\n|_list_idx_|2\r\n", 2},
  };
  for (const auto& c : cases) {
    std::u16string text;
    for (char16_t name = u'a'; name <= u'e'; ++name) text += u"|C:\\m|" + std::u16string(1, name) + u".mp3|-1|-1\r\n";
    WriteFile(ListFile(2), Utf16(text + c.keys));
    PlayListStore store;
    store.LoadPlayList(2);
    EXPECT_EQ(store.GetList(2).GetCount(), 5);
    EXPECT_EQ(store.GetList(2).GetCursor(), c.cursor) << WideToUtf8(c.keys);
    EXPECT_EQ(store.GetList(2).GetMark(), -1);
  }
  // Index lines without any entry must not leave the cursor on a row that does not exist, so it is
  // -1 and neither 3 nor 0.
  WriteFile(ListFile(2), Utf16(u"|_list_idx_|3\r\n"));
  PlayListStore store;
  store.LoadPlayList(2);
  EXPECT_EQ(store.GetList(2).GetCursor(), -1);
}

TEST_F(PlayListStoreTest, LinesAreTakenByTheirSeparators) {
  // An entry needs four bars. Text before the first and after the fourth is ignored, so "junk" and
  // "extra" do no harm. An empty name or one with a slash gives no entry. A resume value without
  // digits reads as 0, and one too large for an int stops at 2147483647.
  const struct {
    const char* line;
    const char16_t* path;  // null: no entry
    int resume;
  } cases[] = {
      {"|D:\\Music|a.mp3|83", nullptr, 0},
      {"|D:\\Music|a.mp3|83|-1|extra", u"D:\\Music\\a.mp3", 83},
      {"junk|D:\\M|b.mp3|  -7xyz|-1", u"D:\\M\\b.mp3", -7},
      {"|D:\\M|c.mp3|none|-1", u"D:\\M\\c.mp3", 0},
      {"|D:\\M|d.mp3|99999999999|-1", u"D:\\M\\d.mp3", 2147483647},
      {"|D:\\M|sub/e.mp3|1|-1", nullptr, 0},
      {"|D:\\M||1|-1", nullptr, 0},
      {"no separators at all", nullptr, 0},
      {"|_list_idx_", nullptr, 0},
  };
  for (const auto& c : cases) {
    WriteFile(ListFile(0), std::string(c.line) + "\r\n");
    PlayListStore store;
    store.LoadPlayList(0);
    CPlayList& list = store.GetList(0);
    if (!c.path) {
      EXPECT_EQ(list.GetCount(), 0) << c.line;
      continue;
    }
    ASSERT_EQ(list.GetCount(), 1) << c.line;
    EXPECT_EQ(list.GetEntry(0)->m_strPath, c.path);
    EXPECT_EQ(list.GetEntry(0)->m_iResume, c.resume);
  }
}

TEST_F(PlayListStoreTest, FilesWithoutTheMarkAreAnsiText) {
  // CP1252 by default: 0xE9 is é. The mark makes the same bytes UTF-16 instead.
  WriteFile(ListFile(0), "|C:\\caf\xE9|song.mp3|5|-1\n|_list_idx_|0\n");
  PlayListStore store;
  store.LoadPlayList(0);
  ASSERT_EQ(store.GetList(0).GetCount(), 1);
  EXPECT_EQ(store.GetList(0).GetEntry(0)->m_strPath, u"C:\\café\\song.mp3");
  // The last line has no line end and must still count as an entry.
  WriteFile(ListFile(1), Utf16(u"|C:\\카메라|클립.avi|7|-1"));
  store.LoadPlayList(1);
  ASSERT_EQ(store.GetList(1).GetCount(), 1);
  EXPECT_EQ(store.GetList(1).GetEntry(0)->m_strPath, u"C:\\카메라\\클립.avi");
}

TEST_F(PlayListStoreTest, TheIndexFileNamesTheCurrentList) {
  // An index outside 0 to 5 falls back to list 0. Keys match in either case and a later line
  // overrides an earlier one, so 4 followed by 5 gives 5. A line without its leading bar is
  // ignored, yet the file still counts as opened.
  const struct {
    const char16_t* text;  // null: no file
    int opened, current;
  } cases[] = {
      {nullptr, 0, 0},
      {u"|_currlist_|3", 1, 3},
      {u"|_currlist_|9", 1, 0},
      {u"|_currlist_|-2", 1, 0},
      {u"|_CURRLIST_|4\r\n|_listname_|User List(0)\r\n|_currlist_|5", 1, 5},
      {u"|_currlist_|1099511627776", 1, 0},
      {u"_currlist_|2", 1, 0},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(IndexFile());
    if (c.text) WriteFile(IndexFile(), Utf16(c.text));
    PlayListStore store;
    // Starts from list 2, so an expected 0 shows that loading resets the choice and did not merely
    // leave the initial value alone.
    store.SelectList(2, FALSE);
    EXPECT_EQ(store.LoadUserListIndex(), c.opened);
    EXPECT_EQ(store.GetCurrentList(), c.current);
  }
  PlayListStore store;
  store.SelectList(4, FALSE);
  ASSERT_EQ(store.SaveUserListIndex(), 1);
  PlayListStore again;
  again.LoadUserListIndex();
  EXPECT_EQ(again.GetCurrentList(), 4);
}

TEST_F(PlayListStoreTest, AnAddedBatchIsSortedByItselfAndTheCursorGoesToItsFirstRow) {
  PlayListStore store;
  store.LoadPlayList(0);
  store.AppendEntries(Files({u"C:\\z.mp3", u"C:\\y.mp3"}));
  EXPECT_EQ(Names(store.GetCurrent()), (Texts{u"y.mp3", u"z.mp3"}));
  store.SetMark(1);
  // The batch plays its third file at once: the mark follows that entry through the sort.
  const int playing = store.AppendEntries(
      Files({u"C:\\d\\c.mp3", u"C:\\d\\B.avi", u"C:\\d\\a.mp3", u"C:\\d\\bad|name.mp3", u"C:\\d\\b.ogg"}), 2);
  // Only the new rows are sorted, without regard to case, and they follow the old ones: a.mp3
  // comes after z.mp3. The name with a bar is dropped, as the bar separates fields in the file.
  EXPECT_EQ(Names(store.GetCurrent()), (Texts{u"y.mp3", u"z.mp3", u"a.mp3", u"B.avi", u"b.ogg", u"c.mp3"}));
  // The third file given is a.mp3, at index 2 of the batch. It sorts to the front of the batch,
  // which starts after the two old rows, so it lands on row 2.
  EXPECT_EQ(playing, 2);
  EXPECT_EQ(store.GetCurrent().GetMark(), 2);
  EXPECT_EQ(store.GetCurrent().GetCursor(), 2);
  EXPECT_EQ(store.GetCurrent().GetEntry(2)->m_iResume, -1);

  // A full list takes no more, and says how many it left out.
  std::vector<PlayListFile> many;
  for (int i = 0; i < CPlayList::kCapacity + 100; ++i)
    many.push_back({u"C:\\m\\" + Utf8ToWide(std::to_string(i)) + u".mp3", Utf8ToWide(std::to_string(i)) + u".mp3"});
  store.AppendEntries(many);
  EXPECT_EQ(store.GetCurrent().GetCount(), CPlayList::kCapacity);
  // Six rows were already there, so only kCapacity - 6 of the kCapacity + 100 files fit: 100 + 6
  // are left out. The cursor goes to row 6, the first of the batch.
  EXPECT_EQ(store.GetLeftOutCount(), 106);
  EXPECT_EQ(store.GetCurrent().GetCursor(), 6);
  EXPECT_EQ(store.AppendEntries(Files({u"C:\\more.mp3"}), 0), -1);
  // The count covers the latest batch alone: it is 1 here, not 107.
  EXPECT_EQ(store.GetLeftOutCount(), 1);
}

TEST_F(PlayListStoreTest, RemovingAndClearingKeepTheIndexRules) {
  PlayListStore store;
  store.LoadPlayList(0);
  store.AppendEntries(Files({u"C:\\a.mp3", u"C:\\b.mp3", u"C:\\c.mp3", u"C:\\d.mp3"}));
  // Saving sets the list back to unchanged, so the kChanged expected below must come from the
  // steps that follow.
  store.SaveAllLists();
  CPlayList& list = store.GetCurrent();
  store.SetMark(2);
  store.SetCursor(0);
  EXPECT_EQ(store.RemoveCursorEntry(), 1);  // a row above the mark
  // The mark stays with c.mp3, which moves up from row 2 to row 1 when a.mp3 goes.
  EXPECT_EQ(list.GetMark(), 1);
  EXPECT_EQ(store.GetListState(0), PlayListStore::kChanged);
  store.SetCursor(1);
  store.RemoveCursorEntry();  // the playing row
  EXPECT_EQ(list.GetMark(), -1);
  EXPECT_EQ(Names(list), (Texts{u"b.mp3", u"d.mp3"}));
  // The cursor keeps its row number, so it now stands on d.mp3, which moved up. It steps back only
  // when the last row is removed.
  EXPECT_EQ(list.GetCursor(), 1);
  store.RemoveCursorEntry();  // the last row under the cursor
  EXPECT_EQ(list.GetCursor(), 0);
  EXPECT_EQ(store.ClearCurrentList(), 1);
  EXPECT_EQ(list.GetCursor(), -1);
  EXPECT_EQ(store.ClearCurrentList(), 0);
  EXPECT_EQ(store.RemoveCursorEntry(), 0);
}

TEST_F(PlayListStoreTest, TheShuffleIsTheSameInEveryRun) {
  PlayListStore store;
  store.LoadPlayList(0);
  store.AppendEntries(Files({u"C:\\a.mp3", u"C:\\b.mp3", u"C:\\c.mp3"}));
  // AppendEntries reshuffles twice (through SelectList and once more): the third set of draws orders the rows.
  PlayListStore twin;
  twin.LoadPlayList(0);
  twin.AppendEntries(Files({u"C:\\a.mp3", u"C:\\b.mp3", u"C:\\c.mp3"}));
  // Both stores live in one process. Were the draws shared between them, the second would continue
  // where the first stopped and could end in another order.
  EXPECT_EQ(store.GetShuffleOrder(), twin.GetShuffleOrder());
  PlayListStore fresh;
  fresh.LoadPlayList(0);
  // Inserting straight into the list goes round AppendEntries and its two reshuffles, so the
  // Reshuffle below uses the store's first three draws.
  fresh.GetCurrent().InsertItem(-1, u"a", nullptr);
  fresh.GetCurrent().InsertItem(-1, u"b", nullptr);
  fresh.GetCurrent().InsertItem(-1, u"c", nullptr);
  fresh.Reshuffle();  // draws 41, 18467, 6334
  EXPECT_EQ(fresh.GetShuffleOrder(), (std::vector<int>{2, 1, 0}));
  // The next row never is the one that just played; with two rows it is that row again.
  for (int turn = 0; turn < 6; ++turn) EXPECT_NE(fresh.NextShuffledRow(1), 1);
  fresh.GetCurrent().DeleteItem(0);
  EXPECT_EQ(fresh.NextShuffledRow(1), 1);
}

// A file that is there but cannot be read is the user's list still: it loads empty, is said so on standard
// error, and no save of this run replaces it. Text without the mark is UTF-16 when its zero bytes say so.
TEST_F(PlayListStoreTest, AnUnreadableFileIsKeptAndUtf16WithoutItsMarkIsRead) {
  enum Kind { kReadable, kFifo, kFolder, kNoPermission };
  const std::u16string entries = u"|C:\\m|a.mp3|3|-1\r\n|C:\\카메라|클립.avi|7|-1\r\n|_list_idx_|1\r\n";
  const struct {
    const char* what;
    Kind kind;
    std::string bytes;  // for a readable file
    int count;
  } cases[] = {
      {"UTF-16 without the mark", kReadable, Utf16(entries, false), 2},
      {"UTF-16 without the mark, no line end", kReadable, Utf16(u"|C:\\m|a.mp3|3|-1", false), 1},
      {"ANSI text with the same entries", kReadable, "|C:\\m|a.mp3|3|-1\r\n|C:\\m|b.mp3|7|-1\r\n", 2},
      {"a FIFO", kFifo, "", 0},
      {"a folder", kFolder, "", 0},
      {"no permission", kNoPermission, Utf16(entries), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Permission bits do not stop root, so the load would succeed and the expectations for this
    // case would not hold.
    if (c.kind == kNoPermission && geteuid() == 0) continue;  // root reads it all the same
    std::filesystem::remove_all(m_config);
    std::filesystem::create_directories(m_config);
    if (c.kind == kFifo) {
      // Opening a FIFO that has no writer normally blocks, so a load that simply opened the path
      // would hang here instead of returning 0.
      ASSERT_EQ(mkfifo(ListFile(0).c_str(), 0600), 0);
      ASSERT_EQ(mkfifo(IndexFile().c_str(), 0600), 0);
    } else if (c.kind == kFolder) {
      // On Linux a folder can be opened for reading and fails only at the read, so a successful
      // open does not prove that the file is readable.
      std::filesystem::create_directories(ListFile(0));
      std::filesystem::create_directories(IndexFile());
    } else {
      WriteFile(ListFile(0), c.bytes);
      WriteFile(IndexFile(), Utf16(u"|_currlist_|0\r\n", false));
      if (c.kind == kNoPermission) {
        std::filesystem::permissions(ListFile(0), std::filesystem::perms::none);
        std::filesystem::permissions(IndexFile(), std::filesystem::perms::none);
      }
    }
    const bool unreadable = c.kind != kReadable;
    ::testing::internal::CaptureStderr();
    PlayListStore store;
    EXPECT_EQ(store.LoadPlayList(0), unreadable ? 0 : 1);
    EXPECT_EQ(store.LoadUserListIndex(), unreadable ? 0 : 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("Playlist(0).kestu cannot be read; it is kept") != std::string::npos, unreadable) << said;
    EXPECT_EQ(said.find("Userlist.kestu cannot be read; it is kept") != std::string::npos, unreadable) << said;
    EXPECT_EQ(store.GetList(0).GetCount(), c.count);
    EXPECT_EQ(store.IsKeptUnread(0), unreadable);

    // A file added and everything saved: the unreadable files are as they were, the readable one rewritten.
    store.AppendEntries(Files({u"C:\\new.mp3"}));
    store.SaveAllLists();
    // SaveAllLists has just written the readable list, so 1 here also covers a list with nothing
    // left to save. The unreadable one returns 0, although a file was added to it.
    EXPECT_EQ(store.SavePlayList(0), unreadable ? 0 : 1);
    if (c.kind == kFifo) {
      EXPECT_TRUE(std::filesystem::is_fifo(ListFile(0)));
      EXPECT_TRUE(std::filesystem::is_fifo(IndexFile()));
    } else if (c.kind == kFolder) {
      EXPECT_TRUE(std::filesystem::is_directory(ListFile(0)));
      EXPECT_TRUE(std::filesystem::is_directory(IndexFile()));
    } else if (c.kind == kNoPermission) {
      // The test needs the read permission back to compare the bytes.
      std::filesystem::permissions(ListFile(0), std::filesystem::perms::owner_read);
      EXPECT_EQ(ReadFile(ListFile(0)), c.bytes);
    } else {
      PlayListStore again;
      again.LoadPlayList(0);
      EXPECT_EQ(again.GetList(0).GetCount(), c.count + 1);
      EXPECT_EQ(again.GetList(0).GetEntry(0)->m_iResume, 3);
      // None of the readable cases began with this mark, so finding it proves that the file was
      // rewritten.
      EXPECT_EQ(ReadFile(ListFile(0)).substr(0, 2), "\xFF\xFE");
    }
  }
}

// No line this program writes passes 521 units; a longer one is dropped whole, and its pieces never become
// entries of their own. A line of exactly 521 units is whole.
TEST_F(PlayListStoreTest, AnOverLongLineIsDroppedWhole) {
  const std::u16string entries = u"|C:\\m|a.mp3|1|-1\r\n|C:\\m|b.mp3|2|-1\r\n|C:\\m|c.mp3|2|-1\r\n";
  // "|_list_idx_|2" padded with blanks, which the number reader passes over.
  auto cursorLine = [](size_t units) { return u"|_list_idx_|2" + std::u16string(units - 13, u' '); };
  // At 603 units the folder alone passes the limit. Were the line cut into pieces, a tail such as
  // "yyy|z|x.mp3|5|-1" would have the four bars of an entry and add x.mp3 from a folder z.
  const std::u16string longFolder = u"C:\\" + std::u16string(600, u'y');
  const struct {
    const char* what;
    std::u16string text;
    Texts names;
    int cursor;
  } cases[] = {
      {"a tail with four bars", u"|C:\\m|a.mp3|1|-1\r\n|" + longFolder + u"|z|x.mp3|5|-1\r\n|C:\\m|b.mp3|2|-1\r\n",
       {u"a.mp3", u"b.mp3"}, 0},
      {"over-long at the end of the file", u"|C:\\m|a.mp3|1|-1\n|" + longFolder + u"|z|x.mp3|5|-1", {u"a.mp3"}, 0},
      {"521 units and CR LF", entries + cursorLine(521) + u"\r\n", {u"a.mp3", u"b.mp3", u"c.mp3"}, 2},
      {"520 units and CR LF", entries + cursorLine(520) + u"\r\n", {u"a.mp3", u"b.mp3", u"c.mp3"}, 2},
      {"521 units at the end of the file", entries + cursorLine(521), {u"a.mp3", u"b.mp3", u"c.mp3"}, 2},
      {"522 units", entries + cursorLine(522) + u"\r\n", {u"a.mp3", u"b.mp3", u"c.mp3"}, 0},
  };
  for (const auto& c : cases) {
    // The limit counts the units of the line alone, so neither the mark nor the line end may shift
    // it.
    for (bool mark : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (mark ? ", UTF-16" : ", UTF-16 without the mark"));
      WriteFile(ListFile(0), Utf16(c.text, mark));
      PlayListStore store;
      store.LoadPlayList(0);
      EXPECT_EQ(Names(store.GetList(0)), c.names);
      // The cursor shows whether the padded line was read: it is 2 when the line was kept, and 0,
      // the fallback, when it was dropped at 522 units.
      EXPECT_EQ(store.GetList(0).GetCursor(), c.cursor);
    }
  }
}

}  // namespace
}  // namespace kestu::test
