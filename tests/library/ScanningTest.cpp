#include "library/DriveScan.h"
#include "library/FolderCollector.h"
#include "library/FolderListing.h"
#include "library/ShellFolders.h"
#include "platform/base/Log.h"
#include "platform/sys/Files.h"
#include "platform/sys/SpecialFolders.h"
#include "tests/library/LibraryFixture.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/fsuid.h>
#include <unistd.h>

namespace kestu::test {
namespace {

// The browser's list as a plain table.
class TableList : public IBrowserList {
 public:
  struct Row {
    std::u16string text, path;
    int kind;
  };
  int GetRowCount() const override { return static_cast<int>(m_rows.size()); }
  void DeleteAllRows() override { m_rows.clear(); }
  // A full list refuses the row with 0 and stays as it is, which is how ListFolder can meet the
  // limit.
  int AppendRow(const std::u16string& text, const std::u16string& path, int kind) override {
    if (m_rows.size() >= kBrowserListCapacity) return 0;
    m_rows.push_back({text, path, kind});
    return 1;
  }
  void SetCursorRow(int row) override { m_cursor = row; }

  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (const auto& row : m_rows) texts.push_back(row.text);
    return texts;
  }

  std::vector<Row> m_rows;
  // Starts at -2, which is no row, so a cursor of 0 in a test shows that SetCursorRow was called.
  int m_cursor = -2;
};

using Texts = std::vector<std::u16string>;

TEST_F(LibraryTest, DrivesAreOfferedWithTheirLabels) {
  std::vector<std::u16string> texts, paths;
  for (const DriveEntry& drive : EnumerateDrives()) {
    texts.push_back(drive.m_strText);
    paths.push_back(drive.m_strPath);
  }
  // C: is the home's disk; D: (the program's folder, no bus) and G: (bus unknown) are not offered.
  EXPECT_EQ(texts, (Texts{u"(C:)", u"DATA (E:)", u"(F:)"}));
  EXPECT_EQ(paths, (Texts{u"C:", u"E:", u"F:"}));
  // The first argument counts letters from A: as 0, so 4 is E:. The masks hold one bit for each
  // drive type or bus; clearing the bit of the drive's own type or bus turns the letter into 0.
  EXPECT_EQ(DriveLetterIfAccepted(4, kAllDriveTypes, kAllBusTypes), u'E');
  EXPECT_EQ(DriveLetterIfAccepted(4, kAllDriveTypes & ~(1u << DRIVE_REMOVABLE), kAllBusTypes), 0);
  EXPECT_EQ(DriveLetterIfAccepted(2, kAllDriveTypes, kAllBusTypes & ~(1u << *GetStorageBusType(u'C'))), 0);
  // Index 6 is G:, whose unknown bus matches no bit, so even the full mask refuses it.
  EXPECT_EQ(DriveLetterIfAccepted(6, kAllDriveTypes, kAllBusTypes), 0);
  EXPECT_EQ(DriveLetterIfAccepted(25, kAllDriveTypes, kAllBusTypes), 0);  // Z: does not exist
  EXPECT_EQ(VolumeLabel(u'E'), u"DATA");
  EXPECT_EQ(VolumeLabel(u'Q'), u"");

  TableList list;
  ListDrives(list);
  EXPECT_EQ(list.Texts(), (Texts{u"(C:)", u"DATA (E:)", u"(F:)"}));
  EXPECT_EQ(list.m_rows[1].kind, kRowKindDrive);
  EXPECT_EQ(list.m_cursor, 0);
}

TEST_F(LibraryTest, DriveAndFolderChecks) {
  const std::string folder = Fresh("checks");
  Make(folder, {"only-files/", "only-files/a.mp3", "nested/", "nested/inner/", "linked/", "linked/a.mp3", "broken/",
                "broken/b.mp3", "split/", "split/x\\y/"});
  std::filesystem::create_directory_symlink(folder + "/nested", folder + "/linked/link");
  std::filesystem::create_directory_symlink(folder + "/nowhere", folder + "/broken/link");
  std::filesystem::create_symlink(folder + "/only-files/a.mp3", folder + "/only-files/song.mp3");
  const struct {
    const char16_t* path;
    BOOL drive, subfolders;
  } cases[] = {
      {u"C:\\checks", TRUE, TRUE},       {u"C:\\checks\\nested", TRUE, TRUE},
      {u"C:\\checks\\only-files", TRUE, FALSE},  // a link to a file is a file
      {u"C:\\checks\\linked", TRUE, TRUE},       // a linked folder counts
      {u"C:\\checks\\broken", TRUE, FALSE},      // a link to nothing does not
      {u"C:\\checks\\split", TRUE, FALSE},       // nor a name no path can reach
      {u"C:\\checks\\gone", TRUE, FALSE}, {u"Q:\\checks", FALSE, FALSE}, {u"E:", TRUE, FALSE},
      {u"C", FALSE, FALSE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DriveExists(c.path), c.drive) << WideToUtf8(c.path);
    EXPECT_EQ(HasSubfolders(c.path), c.subfolders) << WideToUtf8(c.path);
  }
}

TEST_F(LibraryTest, AFolderListsItsFoldersThenItsMediaFilesEachInNameOrder) {
  const std::string folder = Fresh("listing");
  Make(folder, {"b/", "A/", "c/", "z.mp3", "Y.avi", "readme.txt", "bar|x.mp3", "line\nbreak.mp3", "back\\slash.avi",
                "back\\slash/", "back\\slash/f.wav"});
  // A linked folder is a folder, whatever its name; a link to nothing is neither folder nor file.
  std::filesystem::create_directory_symlink(folder + "/A", folder + "/linked.avi");
  std::filesystem::create_directory_symlink(folder + "/gone", folder + "/dangling.mp3");
  const struct {
    BOOL ascending;
    Texts texts;
  } cases[] = {
      {TRUE, {u"A", u"b", u"c", u"linked.avi", u"Y.avi", u"z.mp3"}},
      {FALSE, {u"linked.avi", u"c", u"b", u"A", u"z.mp3", u"Y.avi"}},
  };
  const std::u16string path = u"C:\\listing";
  for (const auto& c : cases) {
    TableList list;
    list.AppendRow(u"old", u"", 1);
    ListFolder(list, &path, TRUE, c.ascending);
    EXPECT_EQ(list.Texts(), c.texts);
    EXPECT_EQ(list.m_cursor, 0);
    EXPECT_EQ(list.m_rows[0].kind, kRowKindFolder);
    EXPECT_EQ(list.m_rows[3].kind, kRowKindFolder);
    EXPECT_EQ(list.m_rows[4].kind, kRowKindMedia);
    EXPECT_EQ(list.m_rows[0].path, c.ascending ? u"C:\\listing\\A" : u"C:\\listing\\linked.avi");
  }

  // Without clearing the rows stay; a folder on a missing drive lists as nothing.
  TableList list;
  list.AppendRow(u"kept", u"", 1);
  const std::u16string missing = u"Q:\\Music";
  ListFolder(list, &missing, FALSE, TRUE);
  EXPECT_EQ(list.Texts(), (Texts{u"kept"}));
  EXPECT_EQ(list.m_cursor, 0);
}

// The ten old rows and the folder leave room for 989 of the 1005 files in a list of 1000, which
// are f10000 to f10988. The cut comes before the sort: sorted first, the descending list would
// start with f11004.
TEST_F(LibraryTest, AListingStopsAtTheListsCapacity) {
  const std::string folder = Fresh("many");
  std::vector<std::string> names{"sub/"};
  for (int i = 0; i < 1005; ++i) names.push_back(std::string("f").append(std::to_string(10000 + i)).append(".mp3"));
  Make(folder, names);
  TableList list;
  for (int i = 0; i < 10; ++i) list.AppendRow(u"row", u"", 1);
  const std::u16string path = u"C:\\many";
  ListFolder(list, &path, FALSE, FALSE);
  ASSERT_EQ(list.GetRowCount(), kBrowserListCapacity);
  EXPECT_EQ(list.m_rows[10].text, u"sub");
  // The first files by name fill the room, whatever order the folder gives them in, then they are sorted
  // (descending here).
  EXPECT_EQ(list.m_rows[11].text, u"f10988.mp3");
  EXPECT_EQ(list.m_rows.back().text, u"f10000.mp3");
}

TEST_F(LibraryTest, TheRootViewShowsDocumentsTheComputerAndTheDesktop) {
  const ShellFolder desktop = DesktopFolder();
  auto desktopLinux = SpecialFolderLinuxPath(CSIDL_DESKTOP);
  ASSERT_TRUE(desktopLinux);
  std::filesystem::remove_all(*desktopLinux);
  Make(*desktopLinux, {"Zeta/", "alpha/", "b.mp3", "a.avi", "notes.txt"});
  TableList list;
  // A null path asks for the root view: two fixed rows, then the desktop's folders and media
  // files, sorted as in any other folder.
  ListFolder(list, nullptr, FALSE, TRUE);
  const ShellFolder documents = DocumentsFolder();
  EXPECT_EQ(list.Texts(), (Texts{documents.m_strName, ComputerFolder().m_strName, u"alpha", u"Zeta", u"a.avi", u"b.mp3"}));
  EXPECT_EQ(list.m_rows[0].path, documents.m_strPath);
  EXPECT_EQ(list.m_rows[1].path, u"");
  EXPECT_EQ(list.m_rows[2].path, desktop.m_strPath + u"\\alpha");
  EXPECT_EQ(list.m_cursor, 0);
  // The computer row lists the drives.
  const std::u16string computer;
  ListFolder(list, &computer, FALSE, TRUE);
  EXPECT_EQ(list.GetRowCount(), 3);
}

// The folders of one level are taken in name order, each with its own subfolders first. So later
// comes before sub, sub\deeper before the files of sub, and y.mp3 at the top is last.
TEST_F(LibraryTest, CollectingTakesSubfoldersFirstAndSkipsWhatAListCannotKeep) {
  const std::string folder = Fresh("collect");
  Make(folder, {"sub/", "sub/x.mp3", "sub/deeper/", "sub/deeper/w.wav", "y.mp3", "a.txt", "pipe|d.mp3", "later/",
                "later/v.avi"});
  std::filesystem::create_directory_symlink(folder, folder + "/sub/loop");  // would walk for ever
  std::vector<PlayListFile> batch;
  EXPECT_EQ(CollectFolder(u"C:\\collect", batch, 1000), 4);
  std::vector<std::u16string> paths, names;
  for (const auto& file : batch) {
    paths.push_back(file.m_strPath);
    names.push_back(file.m_strName);
  }
  EXPECT_EQ(paths, (Texts{u"C:\\collect\\later\\v.avi", u"C:\\collect\\sub\\deeper\\w.wav", u"C:\\collect\\sub\\x.mp3",
                          u"C:\\collect\\y.mp3"}));
  EXPECT_EQ(names, (Texts{u"v.avi", u"w.wav", u"x.mp3", u"y.mp3"}));

  // The walk stops when the batch is full.
  batch.assign(1, PlayListFile{u"C:\\already.mp3", u"already.mp3"});
  // The limit of 3 counts the whole batch, with the entry already in it, while the result counts
  // the added files. Two fit, v.avi and w.wav, and the walk ends inside sub.
  EXPECT_EQ(CollectFolder(u"C:\\collect", batch, 3), 2);
  EXPECT_EQ(batch.back().m_strName, u"w.wav");
  batch.clear();
  EXPECT_EQ(CollectFolder(u"Q:\\collect", batch, 1000), 0);
}

// A music folder linked into the home is collected like its own folder; a link back up the walk is entered
// once; a folder whose name holds '\\' would read as two folders of the path and is left out, so no entry opens
// the file of "x/y" for the one of "x\\y".
TEST_F(LibraryTest, CollectingFollowsLinkedFoldersOnceAndLeavesOutNamesThatSplit) {
  const std::string folder = Fresh("linked");
  Make(TestRoot() + "/elsewhere/music", {"m.mp3", "album/", "album/n.ogg"});
  Make(folder, {"x/", "x/y/", "x/y/f.wav", "x\\y/", "x\\y/f.wav", "x\\y/g.wav", "own.mp3"});
  std::filesystem::create_directory_symlink(TestRoot() + "/elsewhere/music", folder + "/Music");
  std::filesystem::create_directory_symlink(folder, TestRoot() + "/elsewhere/music/album/up");   // a/b -> a
  std::filesystem::create_directory_symlink(TestRoot() + "/elsewhere/music", folder + "/Music again");
  std::vector<PlayListFile> batch;
  EXPECT_EQ(CollectFolder(u"C:\\linked", batch, 1000), 4);
  Texts paths;
  for (const auto& file : batch) paths.push_back(file.m_strPath);
  EXPECT_EQ(paths, (Texts{u"C:\\linked\\Music\\album\\n.ogg", u"C:\\linked\\Music\\m.mp3",
                          u"C:\\linked\\x\\y\\f.wav", u"C:\\linked\\own.mp3"}));
  // Each path opens the file it was taken from.
  for (const auto& file : batch) EXPECT_NE(GetFileAttributes(file.m_strPath.c_str()), INVALID_FILE_ATTRIBUTES);

  // The link that loops back is a folder of the listing; it lists the folder it leads to.
  TableList list;
  const std::u16string loop = u"C:\\linked\\Music\\album\\up";
  ListFolder(list, &loop, TRUE, TRUE);
  EXPECT_EQ(list.Texts(), (Texts{u"Music", u"Music again", u"x", u"own.mp3"}));
  const std::u16string x = u"C:\\linked\\x";
  ListFolder(list, &x, TRUE, TRUE);
  EXPECT_EQ(list.Texts(), (Texts{u"y"}));
}

TEST_F(LibraryTest, CollectingTheComputerEntersEachFolderOnce) {
  // E: lies inside C:, so its files are reached from C: and from E:; they are taken once, by the first route.
  for (const auto& entry : std::filesystem::directory_iterator(m_home))
    if (entry.path().filename() != "stick") std::filesystem::remove_all(entry.path());
  // This folder is both C:\stick and the root of E:, and the card folder is F:. The expected paths
  // name C: because that drive is walked first.
  Make(m_home + "/stick", {"s.mp3", "music/", "music/t.ogg"});
  Make(TestRoot() + "/card", {"c.avi"});
  std::vector<PlayListFile> batch;
  CollectFolder(u"", batch, 1000);
  Texts paths;
  for (const auto& file : batch) paths.push_back(file.m_strPath);
  EXPECT_EQ(paths, (Texts{u"C:\\stick\\music\\t.ogg", u"C:\\stick\\s.mp3", u"F:\\c.avi"}));
}

// Checks the folders as an ordinary user would: root reads every folder, so as root the file system checks run
// as nobody for the time (setfsuid and setfsgid: this thread only), with the folders above the test's opened
// to others.
class AsOrdinaryUser {
 public:
  explicit AsOrdinaryUser(const std::vector<std::string>& above) {
    if (geteuid() != 0) return;
    for (const std::string& folder : above) {
      m_modes.push_back({folder, std::filesystem::status(folder).permissions()});
      std::filesystem::permissions(folder, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                   std::filesystem::perm_options::add);
    }
    setfsgid(65534);
    setfsuid(65534);
    m_active = static_cast<int>(setfsuid(static_cast<uid_t>(-1))) == 65534;
  }
  ~AsOrdinaryUser() {
    if (geteuid() == 0) {
      setfsuid(0);
      setfsgid(0);
    }
    for (const auto& [folder, mode] : m_modes) std::filesystem::permissions(folder, mode);
  }
  // False where root could not give up its reading rights: the check means nothing then.
  bool Active() const { return geteuid() != 0 || m_active; }

 private:
  std::vector<std::pair<std::string, std::filesystem::perms>> m_modes;  // folders opened, with their modes before
  bool m_active = false;                                                 // the checks run as nobody
};

// A folder the user may not read lists as nothing and adds nothing, and each refusal says so in one line on
// the library log channel; the folders beside it are read as before.
TEST_F(LibraryTest, AFolderTheUserMayNotReadIsLeftOutWithOneLogLine) {
  const std::string folder = Fresh("private");
  Make(folder, {"locked/", "locked/x.mp3", "open/", "open/y.mp3"});
  std::filesystem::permissions(folder + "/locked", std::filesystem::perms::none);
  SetLogChannels("library");
  std::string said;
  std::vector<PlayListFile> batch;
  TableList list;
  {
    AsOrdinaryUser user({TestRoot(), m_home, folder, folder + "/open"});
    if (!user.Active()) {
      SetLogChannels("");
      std::filesystem::permissions(folder + "/locked", std::filesystem::perms::owner_all);
      GTEST_SKIP() << "root keeps reading every folder here";
    }
    ::testing::internal::CaptureStderr();
    CollectFolder(u"C:\\private", batch, 1000);
    const std::u16string locked = u"C:\\private\\locked";
    ListFolder(list, &locked, TRUE, TRUE);
    said = ::testing::internal::GetCapturedStderr();
  }
  SetLogChannels("");
  std::filesystem::permissions(folder + "/locked", std::filesystem::perms::owner_all);
  ASSERT_EQ(batch.size(), 1u) << said;
  EXPECT_EQ(batch[0].m_strPath, u"C:\\private\\open\\y.mp3");
  EXPECT_EQ(list.GetRowCount(), 0);
  const std::string line = "[library] the folder C:\\private\\locked may not be read; it is left out\n";
  EXPECT_EQ(said, line + line);
}

}  // namespace
}  // namespace kestu::test
