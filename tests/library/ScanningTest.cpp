#include "library/DriveScan.h"
#include "library/FolderCollector.h"
#include "library/FolderListing.h"
#include "library/ShellFolders.h"
#include "platform/sys/SpecialFolders.h"
#include "tests/library/LibraryFixture.h"

#include <filesystem>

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
  EXPECT_EQ(DriveLetterIfAccepted(4, kAllDriveTypes, kAllBusTypes), u'E');
  EXPECT_EQ(DriveLetterIfAccepted(4, kAllDriveTypes & ~(1u << DRIVE_REMOVABLE), kAllBusTypes), 0);
  EXPECT_EQ(DriveLetterIfAccepted(2, kAllDriveTypes, kAllBusTypes & ~(1u << *GetStorageBusType(u'C'))), 0);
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
  Make(folder, {"only-files/", "only-files/a.mp3", "nested/", "nested/inner/"});
  std::filesystem::create_directory_symlink(folder + "/nested", folder + "/only-files/link");
  const struct {
    const char16_t* path;
    BOOL drive, subfolders;
  } cases[] = {
      {u"C:\\checks", TRUE, TRUE},       {u"C:\\checks\\nested", TRUE, TRUE},
      {u"C:\\checks\\only-files", TRUE, FALSE},  // a linked folder does not count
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
  Make(folder, {"b/", "A/", "c/", "z.mp3", "Y.avi", "readme.txt", "bar|x.mp3", "line\nbreak.mp3", "back\\slash.avi"});
  std::filesystem::create_directory_symlink(folder + "/A", folder + "/linked.avi");
  const struct {
    BOOL ascending;
    Texts texts;
  } cases[] = {
      {TRUE, {u"A", u"b", u"c", u"Y.avi", u"z.mp3"}},
      {FALSE, {u"c", u"b", u"A", u"z.mp3", u"Y.avi"}},
  };
  const std::u16string path = u"C:\\listing";
  for (const auto& c : cases) {
    TableList list;
    list.AppendRow(u"old", u"", 1);
    ListFolder(list, &path, TRUE, c.ascending);
    EXPECT_EQ(list.Texts(), c.texts);
    EXPECT_EQ(list.m_cursor, 0);
    EXPECT_EQ(list.m_rows[0].kind, kRowKindFolder);
    EXPECT_EQ(list.m_rows[4].kind, kRowKindMedia);
    EXPECT_EQ(list.m_rows[0].path, c.ascending ? u"C:\\listing\\A" : u"C:\\listing\\c");
  }

  // Without clearing the rows stay; a folder on a missing drive lists as nothing.
  TableList list;
  list.AppendRow(u"kept", u"", 1);
  const std::u16string missing = u"Q:\\Music";
  ListFolder(list, &missing, FALSE, TRUE);
  EXPECT_EQ(list.Texts(), (Texts{u"kept"}));
  EXPECT_EQ(list.m_cursor, 0);
}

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
  EXPECT_EQ(CollectFolder(u"C:\\collect", batch, 3), 2);
  EXPECT_EQ(batch.back().m_strName, u"w.wav");
  batch.clear();
  EXPECT_EQ(CollectFolder(u"Q:\\collect", batch, 1000), 0);
}

TEST_F(LibraryTest, CollectingTheComputerEntersEachFolderOnce) {
  // E: lies inside C:, so its files are reached from C: and from E:; they are taken once, by the first route.
  for (const auto& entry : std::filesystem::directory_iterator(m_home))
    if (entry.path().filename() != "stick") std::filesystem::remove_all(entry.path());
  Make(m_home + "/stick", {"s.mp3", "music/", "music/t.ogg"});
  Make(TestRoot() + "/card", {"c.avi"});
  std::vector<PlayListFile> batch;
  CollectFolder(u"", batch, 1000);
  Texts paths;
  for (const auto& file : batch) paths.push_back(file.m_strPath);
  EXPECT_EQ(paths, (Texts{u"C:\\stick\\music\\t.ogg", u"C:\\stick\\s.mp3", u"F:\\c.avi"}));
}

}  // namespace
}  // namespace kestu::test
