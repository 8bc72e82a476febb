// The file browser panel on the headless host: walking the tree and the list, both sorts, marking and Add,
// a double tap playing a file with its folder, the repeating scroll buttons on the manual clock, Esc, drives
// arriving and leaving through the mount table the layer watches, and folders that misbehave.
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "foundation/FoundationGlobals.h"
#include "library/CDlgFileBrowser.h"
#include "library/CDlgPlayList.h"
#include "library/PlayListFiles.h"
#include "library/ShellFolders.h"
#include "platform/base/PlatformConfig.h"
#include "platform/devices/DeviceNotification.h"
#include "platform/host/TestDriver.h"
#include "platform/sys/Drives.h"
#include "platform/sys/Files.h"
#include "platform/sys/SpecialFolders.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"
#include "tests/library/LibraryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kestu::test {
namespace {

constexpr RECT kPanelRect = {0, 60, 800, 480};
using Texts = std::vector<std::u16string>;

// The control bar as the panels see it: every file opens; the paths asked for are recorded.
class OpeningFrames : public IPlaybackFrames {
 public:
  int PlayFile(const WCHAR* pszPath, int, int, int iContinue) override {
    m_opened.push_back(pszPath);
    m_continues.push_back(iContinue);
    m_open = true;
    return 1;
  }
  void StopPlayback(BOOL) override { m_open = false; }
  BOOL IsMediaOpen() override { return m_open; }
  LONGLONG GetPosition() override { return 0; }
  void StepViewMode() override {}
  void ShowControlBar() override {}
  HWND GetMovieWindow() override { return nullptr; }
  void NextAudioStream(int) override {}
  void ShowNotice(const WCHAR*, DWORD) override {}
  void ShowPlayListPanel() override {}

  std::vector<std::u16string> m_opened;
  std::vector<int> m_continues;
  bool m_open = false;
};

class FileBrowserTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    UseHeadlessHost();
    RegisterSkinResources();
    g_settings = AppSettings();
    WideCopy(g_appFolder, MAX_PATH, u"C:\\browser-app");
    std::filesystem::remove_all(m_home + "/browser-app");
    std::filesystem::create_directories(m_home + "/browser-app");
    m_desktop = *SpecialFolderLinuxPath(CSIDL_DESKTOP);
    std::filesystem::remove_all(m_desktop);
    std::filesystem::create_directories(m_desktop);
    g_playbackFrames = &m_frames;
    CEkFrameWnd::s_pszOsClass = u"Vista";
  }
  void TearDown() override {
    for (CEkFrameWnd* frame : std::initializer_list<CEkFrameWnd*>{m_browser.get(), m_playList.get()})
      if (frame && frame->m_hWnd) DestroyWindow(frame->m_hWnd);
    m_browser.reset();
    m_playList.reset();
    g_playbackFrames = nullptr;
    CDlgFileBrowser::s_mouseState = 0;
    CDlgFileBrowser::s_upTickSet = FALSE;
    CDlgFileBrowser::s_heldKey = 0;
  }

  // The play list panel and the browser over the movie area, the browser shown.
  void Open() {
    m_playList = std::make_unique<CDlgPlayList>();
    m_browser = std::make_unique<CDlgFileBrowser>();
    m_browser->SetNeighbours(m_playList.get(), nullptr);
    m_playList->SetNeighbours(nullptr, m_browser.get());
    m_hMain = CreateWindowEx(0, u"STATIC", u"main", WS_POPUP, 0, 0, 800, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_playList->CreateFrame(nullptr, m_hMain));
    ASSERT_TRUE(m_browser->CreateFrame(nullptr, m_hMain));
    m_playList->Place(kPanelRect, 0, 0, HWND_NOTOPMOST);
    m_browser->Place(kPanelRect, 1, 1, HWND_NOTOPMOST);
    PumpUntilIdle();
  }

  CEkEasyTree& Tree() { return *m_browser->m_pTree; }
  CEkEasyList& List() { return *m_browser->m_pList; }
  CPlayList& PlayRows() { return m_playList->Store().GetCurrent(); }

  Texts ListTexts() {
    Texts texts;
    for (int row = 0; row < List().GetCount(); ++row) texts.push_back(List().GetItemTexts(row)[0]);
    return texts;
  }
  Texts PlayTexts() {
    Texts texts;
    for (int row = 0; row < PlayRows().GetCount(); ++row) texts.push_back(PlayRows().GetEntry(row)->m_strPath);
    return texts;
  }
  int ListRow(const std::u16string& text) {
    for (int row = 0; row < List().GetCount(); ++row)
      if (List().GetItemTexts(row)[0] == text) return row;
    return -1;
  }
  int TreeIndex(const std::u16string& text) {
    for (int i = 0; i < Tree().GetVisibleCount(); ++i)
      if (Tree().GetNodeAt(i)->m_pszText == text) return i;
    return -1;
  }

  // Taps far enough apart in time not to make double taps, unless twice.
  static void TapAt(int x, int y, bool twice = false) {
    RunFor(1000);
    Tap(kPanelRect.left + x, kPanelRect.top + y);
    if (twice) {
      RunFor(200);
      Tap(kPanelRect.left + x, kPanelRect.top + y);
    }
    PumpUntilIdle();
  }
  // Rows are 36 pixels high from the top of both panes; the list's text starts after its tick box and icon.
  void TapListRow(int row, bool twice = false) { TapAt(600, 36 * (row - List().GetTop()) + 18, twice); }
  void TapTickBox(int row) { TapAt(340, 36 * (row - List().GetTop()) + 18); }
  void TapTreeNode(int index, bool twice = false) { TapAt(250, 36 * (index - Tree().GetTop()) + 18, twice); }
  void TapTreeGlyph(int index) {
    const CEkEasyTree::Node* node = Tree().GetNodeAt(index);
    TapAt(12 + node->m_nDepth * 24 + 10, 36 * (index - Tree().GetTop()) + 18);
  }
  void TapButton(const CEkEasyWnd* button) {
    const RECT& rc = button->m_rcAbs;
    TapAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  // Opens a folder of a drive in both panes, through the computer.
  void WalkTo(const std::u16string& drive, const std::vector<std::u16string>& folders) {
    TapTreeNode(TreeIndex(ComputerFolder().m_strName));
    // The first tap of a double tap moves the cursor, the second opens the cursor row.
    TapListRow(ListRow(drive), true);
    for (const auto& folder : folders) TapListRow(ListRow(folder), true);
  }

  OpeningFrames m_frames;
  std::unique_ptr<CDlgPlayList> m_playList;
  std::unique_ptr<CDlgFileBrowser> m_browser;
  HWND m_hMain = nullptr;
  std::string m_desktop;
};

TEST_F(FileBrowserTest, WalkingTheTreeAndTheListAndGoingUp) {
  Make(m_desktop, {"Zeta/", "alpha/", "alpha/inner/", "clip.avi", "notes.txt"});
  Make(Fresh("walk"), {"b/", "A/", "c/", "z.mp3", "Y.avi", "readme.txt"});
  Open();
  const ShellFolder documents = DocumentsFolder();
  const std::u16string computer = ComputerFolder().m_strName;
  // Created with the root view listed and the desktop's tree: documents, the computer, its folders.
  EXPECT_EQ(ListTexts(), (Texts{documents.m_strName, computer, u"alpha", u"Zeta", u"clip.avi"}));
  EXPECT_EQ(Tree().GetNodeAt(0)->m_pszText, DesktopFolder().m_strName);
  EXPECT_EQ(Tree().GetCursor(), 0);
  EXPECT_GE(TreeIndex(u"alpha"), 0);
  EXPECT_EQ(m_browser->GetFocusedPane(), 0);
  EXPECT_TRUE(m_browser->m_pSortDown->m_bShow);
  EXPECT_FALSE(m_browser->m_pSortUp->m_bShow);

  // A double tap on the computer row selects its node and lists the drives; a double tap on a drive row opens
  // it in both panes.
  TapListRow(ListRow(computer), true);
  EXPECT_EQ(std::u16string(Tree().GetCursorNode()->m_pszText), computer);
  EXPECT_EQ(ListTexts(), (Texts{u"(C:)", u"DATA (E:)", u"(F:)"}));
  TapListRow(0);
  EXPECT_EQ(m_browser->GetFocusedPane(), 1);
  EXPECT_TRUE(Tree().m_bHideCursor);
  EXPECT_FALSE(List().m_bHideCursor);
  TapListRow(0, true);
  EXPECT_EQ(std::u16string(Tree().GetCursorNode()->m_pszText), u"(C:)");
  TapListRow(ListRow(u"walk"));
  TapListRow(ListRow(u"walk"), true);
  EXPECT_EQ(ListTexts(), (Texts{u"A", u"b", u"c", u"Y.avi", u"z.mp3"}));
  EXPECT_EQ(*CBrowserListRows::RowPath(List(), 3), u"C:\\walk\\Y.avi");

  // Up goes to the drive, Up from the drive's root to the computer; the desktop at the top is not gone up to.
  TapButton(m_browser->m_pUp);
  EXPECT_EQ(std::u16string(Tree().GetCursorNode()->m_pszText), u"(C:)");
  EXPECT_GE(ListRow(u"walk"), 0);
  TapButton(m_browser->m_pUp);
  EXPECT_EQ(std::u16string(Tree().GetCursorNode()->m_pszText), computer);
  EXPECT_EQ(ListTexts(), (Texts{u"(C:)", u"DATA (E:)", u"(F:)"}));
  TapButton(m_browser->m_pUp);
  EXPECT_EQ(std::u16string(Tree().GetCursorNode()->m_pszText), computer);
  TapTreeGlyph(TreeIndex(computer));
  EXPECT_EQ(TreeIndex(u"(C:)"), -1);

  // A tap on a tree node lists it and gives the tree the focus; its expander opens and closes it.
  const int alpha = TreeIndex(u"alpha");
  TapTreeNode(alpha);
  EXPECT_EQ(ListTexts(), (Texts{u"inner"}));
  EXPECT_EQ(m_browser->GetFocusedPane(), 0);
  TapTreeGlyph(alpha);
  EXPECT_EQ(TreeIndex(u"inner"), alpha + 1);
  TapTreeNode(alpha + 1);
  TapTreeGlyph(alpha);  // closing over the selection selects the node again and lists it
  EXPECT_EQ(TreeIndex(u"inner"), -1);
  EXPECT_EQ(Tree().GetCursor(), alpha);
  EXPECT_EQ(ListTexts(), (Texts{u"inner"}));
}

TEST_F(FileBrowserTest, SortingDescendingThenADoubleTapPlaysThatFileWithItsFolderInAscendingOrder) {
  Make(Fresh("sorted"), {"b/", "A/", "z.mp3", "Y.avi", "m.wav", "readme.txt"});
  Open();
  WalkTo(u"(C:)", {u"sorted"});
  TapButton(m_browser->m_pSortDown);
  EXPECT_EQ(ListTexts(), (Texts{u"b", u"A", u"z.mp3", u"Y.avi", u"m.wav"}));
  EXPECT_FALSE(m_browser->m_pSortDown->m_bShow);
  EXPECT_TRUE(m_browser->m_pSortUp->m_bShow);
  EXPECT_FALSE(m_browser->IsAscending());
  // Listings follow the direction until it is turned back.
  TapButton(m_browser->m_pUp);
  TapListRow(ListRow(u"sorted"));
  TapListRow(ListRow(u"sorted"), true);
  EXPECT_EQ(ListTexts(), (Texts{u"b", u"A", u"z.mp3", u"Y.avi", u"m.wav"}));

  m_playList->Store().AppendEntries({{u"C:\\old\\first.mp3", u"first.mp3"}});
  TapTickBox(ListRow(u"A"));
  TapListRow(ListRow(u"m.wav"));
  TapListRow(ListRow(u"m.wav"), true);
  ASSERT_EQ(m_frames.m_opened, (Texts{u"C:\\sorted\\m.wav"}));
  EXPECT_EQ(m_frames.m_continues[0], -1);
  EXPECT_EQ(PlayTexts(), (Texts{u"C:\\old\\first.mp3", u"C:\\sorted\\m.wav", u"C:\\sorted\\Y.avi", u"C:\\sorted\\z.mp3"}));
  EXPECT_EQ(PlayRows().GetMark(), 1);
  EXPECT_EQ(PlayRows().GetCursor(), 1);
  EXPECT_FALSE(IsWindowVisible(m_browser->m_hWnd));
  EXPECT_TRUE(IsWindowVisible(m_playList->m_hWnd));
  EXPECT_EQ(m_playList->GetReopenFlag(), 1);
  EXPECT_FALSE(List().GetItemCheck(ListRow(u"A")));

  // Sort ascending turns the order and the buttons back.
  m_browser->Show(TRUE, 1, HWND_NOTOPMOST);
  PumpUntilIdle();
  TapButton(m_browser->m_pSortUp);
  EXPECT_EQ(ListTexts(), (Texts{u"A", u"b", u"m.wav", u"Y.avi", u"z.mp3"}));
  EXPECT_TRUE(m_browser->m_pSortDown->m_bShow);
}

TEST_F(FileBrowserTest, AddPutsTheMarkedFoldersAndFilesIntoThePlayListAsOneSortedBatch) {
  Make(Fresh("add"), {"album/", "album/sub/", "album/sub/x.mp3", "album/y.mp3", "album/a.txt", "b.avi", "c.mp3"});
  Make(m_home + "/stick", {"s.mp3"});
  Make(TestRoot() + "/card", {"dir/", "dir/k.ogg"});
  Open();
  WalkTo(u"(C:)", {u"add"});
  // Add with nothing marked does nothing.
  TapButton(m_browser->m_pAdd);
  EXPECT_TRUE(IsWindowVisible(m_browser->m_hWnd));
  EXPECT_EQ(PlayRows().GetCount(), 0);

  TapButton(m_browser->m_pMarkAll);
  for (int row = 0; row < List().GetCount(); ++row) EXPECT_TRUE(List().GetItemCheck(row)) << row;
  TapButton(m_browser->m_pMarkNone);
  for (int row = 0; row < List().GetCount(); ++row) EXPECT_FALSE(List().GetItemCheck(row)) << row;
  TapTickBox(ListRow(u"album"));
  TapTickBox(ListRow(u"c.mp3"));
  TapTickBox(ListRow(u"b.avi"));
  TapTickBox(ListRow(u"b.avi"));  // a second tap takes the mark off
  EXPECT_EQ(List().GetCursor(), ListRow(u"b.avi"));
  m_playList->Store().AppendEntries({{u"C:\\old\\z.mp3", u"z.mp3"}});
  TapButton(m_browser->m_pAdd);
  EXPECT_EQ(PlayTexts(), (Texts{u"C:\\old\\z.mp3", u"C:\\add\\c.mp3", u"C:\\add\\album\\sub\\x.mp3",
                                u"C:\\add\\album\\y.mp3"}));
  EXPECT_EQ(PlayRows().GetCursor(), 1);
  EXPECT_TRUE(m_frames.m_opened.empty());
  EXPECT_FALSE(IsWindowVisible(m_browser->m_hWnd));
  EXPECT_TRUE(IsWindowVisible(m_playList->m_hWnd));
  EXPECT_EQ(m_playList->GetReopenFlag(), 1);
  for (int row = 0; row < List().GetCount(); ++row) EXPECT_FALSE(List().GetItemCheck(row)) << row;

  // Drive rows are walked from their roots.
  m_playList->Store().ClearCurrentList();
  m_browser->Show(TRUE, 1, HWND_NOTOPMOST);
  TapTreeNode(TreeIndex(ComputerFolder().m_strName));
  TapTickBox(ListRow(u"DATA (E:)"));
  TapTickBox(ListRow(u"(F:)"));
  TapButton(m_browser->m_pAdd);
  EXPECT_EQ(PlayTexts(), (Texts{u"F:\\dir\\k.ogg", u"E:\\s.mp3"}));
}

TEST_F(FileBrowserTest, ScrollButtonsRepeatAfterTheirDelayWhileHeld) {
  std::vector<std::string> files;
  for (int i = 0; i < 60; ++i) files.push_back(std::to_string(100 + i) + ".mp3");
  Make(Fresh("many"), files);
  Open();
  WalkTo(u"(C:)", {u"many"});
  const int page = List().GetPageSlots();
  ASSERT_GT(page, 5);
  const RECT& rc = m_browser->m_pListDown->m_rcAbs;
  const int x = kPanelRect.left + (rc.left + rc.right) / 2, y = kPanelRect.top + (rc.top + rc.bottom) / 2;
  RunFor(1000);
  const int top = List().GetTop();
  Press(x, y);
  PumpUntilIdle();
  EXPECT_EQ(List().GetTop(), top + page);  // at once
  RunFor(300);
  EXPECT_EQ(List().GetTop(), top + page);  // three ticks skipped
  RunFor(100);
  EXPECT_EQ(List().GetTop(), top + 2 * page);
  // Sliding off stops it; coming back starts it again at the tick.
  MoveTo(x - 200, y);
  PumpUntilIdle();
  RunFor(500);
  EXPECT_EQ(List().GetTop(), top + 2 * page);
  MoveTo(x, y);
  PumpUntilIdle();
  RunFor(100);
  EXPECT_GT(List().GetTop(), top + 2 * page);
  const int atRelease = List().GetTop();
  Release(x, y);
  PumpUntilIdle();
  RunFor(1000);
  EXPECT_EQ(List().GetTop(), atRelease);
  // A tap pages once.
  const RECT& up = m_browser->m_pListUp->m_rcAbs;
  TapAt((up.left + up.right) / 2, (up.top + up.bottom) / 2);
  EXPECT_EQ(List().GetTop(), std::max(0, atRelease - page));
}

TEST_F(FileBrowserTest, EscReturnsToThePlayListAndNoOtherKeyActs) {
  Open();
  for (int key : {VK_F8, VK_RETURN, VK_SPACE, VK_LEFT, VK_UP}) {
    SendMessage(m_browser->m_hWnd, WM_KEYDOWN, key, 0);
    SendMessage(m_browser->m_hWnd, WM_KEYUP, key, 0);
    PumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(m_browser->m_hWnd)) << key;
  }
  // A key up without its key down (the press began elsewhere) is not acted on.
  SendMessage(m_browser->m_hWnd, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_TRUE(IsWindowVisible(m_browser->m_hWnd));
  SendMessage(m_browser->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessage(m_browser->m_hWnd, WM_KEYUP, VK_ESCAPE, 0);
  PumpUntilIdle();
  EXPECT_FALSE(IsWindowVisible(m_browser->m_hWnd));
  EXPECT_TRUE(IsWindowVisible(m_playList->m_hWnd));
  EXPECT_EQ(m_playList->GetReopenFlag(), 1);
  // Close does the same.
  m_playList->SetReopenFlag(0);
  m_browser->Show(TRUE, 1, HWND_NOTOPMOST);
  TapButton(m_browser->m_pClose);
  EXPECT_FALSE(IsWindowVisible(m_browser->m_hWnd));
  EXPECT_EQ(m_playList->GetReopenFlag(), 1);
}

// Drives come and go by replacing a mount table file that the layer's watcher reads instead of the kernel's.
class FileBrowserDrivesTest : public FileBrowserTest {
 protected:
  void SetUp() override {
    FileBrowserTest::SetUp();
    std::filesystem::create_directories(TestRoot() + "/browser-mounts");
    m_table = TestRoot() + "/browser-mounts/mountinfo";
    m_share = TestRoot() + "/share";
    std::filesystem::remove_all(m_share);
    Make(m_share, {"films/", "films/f.avi", "song.mp3"});
    Mount(false);
    PlatformConfigOverride("drives", "mounts", "on");
    PlatformConfigOverride("drives", "mount_table", m_table);
    ResetDrives();
  }
  void TearDown() override {
    FileBrowserTest::TearDown();
    PlatformConfigOverride("drives", "mounts", "off");
    PlatformConfigOverride("drives", "mount_table", "");
    ResetDrives();
  }
  void Mount(bool share) {
    std::ofstream(m_table + ".new") << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                    << (share ? "40 1 0:60 / " + m_share + " rw - nfs4 server:/share rw\n" : "");
    std::filesystem::rename(m_table + ".new", m_table);
  }
  // Serves messages until the watcher thread's change of the kind the browser acts on has been handled.
  void ServeUntilDriveChange(WPARAM event, DWORD type) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG msg;
    while (std::chrono::steady_clock::now() < giveUp && GetMessage(&msg, nullptr, 0, 0) > 0) {
      DispatchMessage(&msg);
      if (msg.message != WM_DEVICECHANGE || msg.hwnd != m_browser->m_hWnd || msg.wParam != event) continue;
      if (reinterpret_cast<const DEV_BROADCAST_HDR*>(msg.lParam)->dbch_devicetype != type) continue;
      PumpUntilIdle();
      return;
    }
    FAIL() << "no drive change arrived";
  }
  // The drives view's rows.
  Texts Drives() {
    TapTreeNode(TreeIndex(ComputerFolder().m_strName));
    return ListTexts();
  }

  std::string m_table;
  std::string m_share;
};

TEST_F(FileBrowserDrivesTest, ADriveArrivingAndLeavingRebuildsTheTreeAndTheListing) {
  Open();
  const Texts before = Drives();
  EXPECT_EQ(before, (Texts{u"(C:)", u"DATA (E:)", u"(F:)"}));
  TapTreeGlyph(TreeIndex(ComputerFolder().m_strName));
  ASSERT_GE(TreeIndex(u"DATA (E:)"), 0);

  Mount(true);
  ServeUntilDriveChange(DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME);
  // The root level is built again with the desktop selected and listed; the computer is closed.
  EXPECT_EQ(Tree().GetCursor(), 0);
  EXPECT_EQ(TreeIndex(u"DATA (E:)"), -1);
  EXPECT_EQ(ListTexts()[0], DocumentsFolder().m_strName);
  const Texts after = Drives();
  ASSERT_EQ(after.size(), 4u);
  std::u16string share;
  for (const auto& text : after)
    if (std::find(before.begin(), before.end(), text) == before.end()) share = text;
  ASSERT_EQ(share.size(), 4u);  // "(X:)": a share without a label
  TapListRow(ListRow(share), true);
  EXPECT_EQ(std::u16string(Tree().GetCursorNode()->m_pszText), share);
  EXPECT_EQ(ListTexts(), (Texts{u"films", u"song.mp3"}));
  TapListRow(0, true);
  EXPECT_EQ(ListTexts(), (Texts{u"f.avi"}));

  // Unplugged while its folder is open: the tree and the listing are built again without it.
  Mount(false);
  ServeUntilDriveChange(DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE);
  EXPECT_EQ(Tree().GetCursor(), 0);
  EXPECT_EQ(TreeIndex(share), -1);
  EXPECT_EQ(Drives(), before);
}

// Folders that misbehave list as what can be read, and nothing they hold reaches a play list that it would
// damage.
TEST_F(FileBrowserTest, MisbehavingFoldersListWhatCanBeReadAndDamageNoPlayList) {
  const std::string bad = Fresh("bad");
  Make(bad, {"loop/", "loop/l.mp3", "gone/", "gone/g.mp3", "big/", "pipe|d.mp3", "ok.mp3", "\xEC\x9D\x8C\xEC\x95\x85/",
             "\xEC\x9D\x8C\xEC\x95\x85/\xEB\x85\xB8\xEB\x9E\x98.mp3", "\xEC\x9D\x8C\xEC\x95\x85/pipe|d.mp3",
             "caf\xE9.mp3"});
  std::filesystem::create_directory_symlink(bad + "/loop", bad + "/loop/again");
  for (int i = 0; i < 20000; ++i) std::ofstream(bad + "/big/" + std::to_string(10000 + i) + ".mp3");
  Open();
  WalkTo(u"(C:)", {u"bad"});
  // The name that is not UTF-8 keeps its byte as U+DCE9; the '|' name is not offered at all.
  const std::u16string latin = u"caf\xDCE9.mp3";
  EXPECT_EQ(ListTexts(), (Texts{u"big", u"gone", u"loop", u"\uC74C\uC545", latin, u"ok.mp3"}));

  // A folder of 20,000 files shows the first 1,000 it gives; the panel still answers taps.
  TapListRow(ListRow(u"big"), true);
  EXPECT_EQ(List().GetCount(), CEkEasyList::kMaxRows);
  TapButton(m_browser->m_pUp);
  EXPECT_GE(ListRow(u"gone"), 0);

  // A linked folder that leads back to its own folder opens as that folder, as deep as the user goes.
  TapListRow(ListRow(u"loop"), true);
  EXPECT_EQ(ListTexts(), (Texts{u"again", u"l.mp3"}));
  EXPECT_TRUE(Tree().GetCursorNode()->m_bExpandable);
  TapListRow(ListRow(u"again"), true);
  EXPECT_EQ(ListTexts(), (Texts{u"again", u"l.mp3"}));
  TapButton(m_browser->m_pUp);
  TapButton(m_browser->m_pUp);

  // A folder deleted after it was listed adds nothing and leaves the tree at its next opening.
  TapTickBox(ListRow(u"gone"));
  TapTickBox(ListRow(u"loop"));
  TapTickBox(ListRow(u"\uC74C\uC545"));
  TapTickBox(ListRow(latin));
  std::filesystem::remove_all(bad + "/gone");
  TapButton(m_browser->m_pAdd);
  EXPECT_EQ(PlayTexts(), (Texts{u"C:\\bad\\" + latin, u"C:\\bad\\loop\\l.mp3",
                                u"C:\\bad\\\uC74C\uC545\\\uB178\uB798.mp3"}));
  // The stored list reads back the same paths, and they open the files they came from.
  m_playList->Store().SaveAllLists();
  PlayListStore reread;
  ASSERT_EQ(reread.LoadPlayList(0), 1);
  ASSERT_EQ(reread.GetCurrent().GetCount(), 3);
  for (int row = 0; row < 3; ++row) {
    const std::u16string& path = reread.GetCurrent().GetEntry(row)->m_strPath;
    EXPECT_EQ(path, PlayRows().GetEntry(row)->m_strPath);
    EXPECT_NE(GetFileAttributes(path.c_str()), INVALID_FILE_ATTRIBUTES) << row;
  }
  m_browser->Show(TRUE, 1, HWND_NOTOPMOST);
  const int node = Tree().GetCursor();
  TapTreeGlyph(node);
  TapTreeGlyph(node);
  EXPECT_EQ(TreeIndex(u"gone"), -1);
  EXPECT_GE(TreeIndex(u"big"), 0);

  // An unreadable folder lists as empty. Where the tests run as root nothing is unreadable, and that step is
  // left out.
  Make(bad + "/locked", {"x.mp3"});
  std::filesystem::permissions(bad + "/locked", std::filesystem::perms::none);
  std::error_code unreadable;
  std::filesystem::directory_iterator probe(bad + "/locked", unreadable);
  if (unreadable) {
    TapTreeNode(node);
    TapListRow(ListRow(u"locked"), true);
    EXPECT_EQ(std::u16string(Tree().GetCursorNode()->m_pszText), u"locked");
    EXPECT_EQ(List().GetCount(), 0);
  }
  std::filesystem::permissions(bad + "/locked", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace kestu::test
