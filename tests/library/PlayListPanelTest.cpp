// The play list and user list panels: which entry plays next in each play mode, the guard that stops a run
// of failing files, the resume positions kept at a stop, and the taps and keys of both panels on the
// headless host (the control bar's side is a recording stand-in).
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "foundation/FoundationGlobals.h"
#include "library/CDlgPlayList.h"
#include "library/CDlgUserList.h"
#include "platform/base/Clock.h"
#include "platform/base/WideText.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr RECT kPanelRect = {0, 60, 800, 407};
constexpr LONGLONG kSecond = 10000000;

// Rows are named "0.avi", "1.avi", ... so that the batch sort keeps them in number order.
std::u16string RowPath(int row) { return u"C:\\m\\" + std::u16string(1, u'0' + row) + u".avi"; }
int PathRow(const std::u16string& path) { return path[5] - u'0'; }

// The control bar as the panel sees it: files open unless told otherwise; every call is recorded.
class FakeFrames : public IPlaybackFrames {
 public:
  int PlayFile(const WCHAR* pszPath, int iStartSeconds, int iAudioStream, int iContinue) override {
    const int row = PathRow(pszPath);
    m_opened.push_back(row);
    m_starts.push_back(iStartSeconds);
    m_continues.push_back(iContinue);
    (void)iAudioStream;
    if (m_cannotOpen.count(row)) {
      m_playing = -1;
      return 0;
    }
    m_playing = row;
    return 1;
  }
  void StopPlayback(BOOL bKeepVideo) override {
    m_stops.push_back(bKeepVideo);
    m_playing = -1;
  }
  BOOL IsMediaOpen() override { return m_playing >= 0; }
  LONGLONG GetPosition() override { return m_position; }
  void StepViewMode() override { ++m_viewSteps; }
  void ShowControlBar() override { ++m_controlBarShown; }
  HWND GetMovieWindow() override { return nullptr; }
  void NextAudioStream(int iDirection) override { m_audioSteps.push_back(iDirection); }
  void ShowNotice(const WCHAR* pszText, DWORD) override { m_notices.push_back(pszText); }
  void ShowPlayListPanel() override { ++m_panelShown; }

  std::vector<std::u16string> m_notices;  // notices asked for, in order
  std::vector<int> m_audioSteps;          // NextAudioStream's directions, in order
  int m_panelShown = 0;                   // times the panel was asked back after a stop
  std::set<int> m_cannotOpen;     // rows whose files do not open at all
  std::vector<int> m_opened;      // rows asked to play, in order
  std::vector<int> m_starts;      // their start seconds
  std::vector<int> m_continues;   // their continue choices
  std::vector<BOOL> m_stops;      // keep-video of each stop
  int m_playing = -1;             // row open now
  LONGLONG m_position = 0;
  int m_viewSteps = 0;
  int m_controlBarShown = 0;
};

class PlayListPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kestu::test::UseHeadlessHost();
    RegisterSkinResources();
    g_settings = AppSettings();
    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\panel-app");
    // The lists are saved beside the program; each test starts without them.
    std::filesystem::remove_all(kestu::test::TestRoot() + "/home/panel-app");
    std::filesystem::create_directories(kestu::test::TestRoot() + "/home/panel-app");
    g_playbackFrames = &m_frames;
    CEkFrameWnd::s_pszOsClass = u"Vista";
  }
  void TearDown() override {
    if (m_userList && m_userList->m_hWnd) DestroyWindow(m_userList->m_hWnd);
    if (m_panel && m_panel->m_hWnd) DestroyWindow(m_panel->m_hWnd);
    m_userList.reset();
    m_panel.reset();
    g_playbackFrames = nullptr;
    CDlgPlayList::s_mouseState = 0;
    CDlgPlayList::s_upTickSet = FALSE;
    CDlgPlayList::s_heldKey = 0;
    CDlgUserList::s_mouseState = 0;
    CDlgUserList::s_upTickSet = FALSE;
    CDlgUserList::s_heldKey = 0;
    g_settings = AppSettings();
  }

  // A panel without windows, its current list holding count rows.
  void MakeLists(int count) {
    m_panel = std::make_unique<CDlgPlayList>();
    AddRows(count);
  }
  void AddRows(int count) {
    std::vector<PlayListFile> files;
    for (int row = 0; row < count; ++row) files.push_back({RowPath(row), RowPath(row).substr(5)});
    m_panel->Store().AppendEntries(files);
  }

  // Both panels with their windows, the play list shown over the movie area.
  void OpenPanels(int count) {
    m_panel = std::make_unique<CDlgPlayList>();
    m_userList = std::make_unique<CDlgUserList>();
    m_panel->SetNeighbours(m_userList.get(), nullptr);
    m_userList->SetPlayList(m_panel.get());
    m_hMain = CreateWindowEx(0, u"STATIC", u"main", WS_POPUP, 0, 0, 800, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_panel->CreateFrame(nullptr, m_hMain));
    ASSERT_TRUE(m_userList->CreateFrame(nullptr, m_hMain));
    m_userList->Place(kPanelRect, 0, 0, HWND_NOTOPMOST);
    m_panel->Place(kPanelRect, 1, 1, HWND_NOTOPMOST);
    AddRows(count);
    kestu::test::PumpUntilIdle();
  }

  CPlayList& Rows() { return m_panel->Store().GetCurrent(); }

  // The middle of a widget on the screen.
  static POINT Centre(const CEkEasyWnd* widget) {
    const RECT& rc = widget->m_rcAbs;
    return POINT{kPanelRect.left + (rc.left + rc.right) / 2, kPanelRect.top + (rc.top + rc.bottom) / 2};
  }
  // A tap on a widget, far enough in time from the last one not to make a double tap.
  void TapWidget(const CEkEasyWnd* widget) {
    kestu::test::RunFor(1000);
    const POINT p = Centre(widget);
    kestu::test::Tap(p.x, p.y);
    kestu::test::PumpUntilIdle();
  }
  // A point on a row of the shown list (36-pixel rows from the top).
  static POINT RowPoint(int row) { return POINT{kPanelRect.left + 300, kPanelRect.top + 36 * row + 18}; }
  void TapRow(int row, bool twice) {
    kestu::test::RunFor(1000);
    const POINT p = RowPoint(row);
    kestu::test::Tap(p.x, p.y);
    if (twice) {
      kestu::test::RunFor(200);
      kestu::test::Tap(p.x, p.y);
    }
    kestu::test::PumpUntilIdle();
  }
  void Key(HWND hWnd, int vk) {
    SendMessage(hWnd, WM_KEYDOWN, vk, 0);
    SendMessage(hWnd, WM_KEYUP, vk, 0);
    kestu::test::PumpUntilIdle();
  }

  // Lets every file the test calls broken fail once it has started, as the movie player reports it, until
  // something plays that works or playback stops. A bound catches a panel that would go on for ever.
  void FailWhilePlayingBroken(const std::set<int>& broken) {
    for (int round = 0; round < 100 && m_frames.m_playing >= 0 && broken.count(m_frames.m_playing); ++round)
      m_panel->EndOfEntry(TRUE);
  }

  FakeFrames m_frames;
  std::unique_ptr<CDlgPlayList> m_panel;
  std::unique_ptr<CDlgUserList> m_userList;
  HWND m_hMain = nullptr;
};

TEST_F(PlayListPanelTest, ANormalEndAdvancesByThePlayMode) {
  enum { kPlayAll, kRepeatAll, kRepeatOne, kRandom };
  const struct Case {
    int mode;
    int count;
    int playing;
    int next;        // row started after the end, -1 = none
    BOOL keepVideo;  // of the stop before it
  } cases[] = {
      {kPlayAll, 3, 0, 1, TRUE},   {kPlayAll, 3, 2, -1, FALSE},   {kRepeatAll, 3, 2, 0, TRUE},
      {kRepeatAll, 1, 0, 0, TRUE}, {kRepeatOne, 3, 1, 1, TRUE},   {kRandom, 1, 0, 0, TRUE},
      {kRandom, 2, 1, 1, TRUE},    {7, 3, 0, -1, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " count " << c.count << " playing " << c.playing);
    m_frames = FakeFrames();
    MakeLists(c.count);
    g_settings.SetPlayMode(c.mode);
    g_settings.SetResume(1);
    for (int row = 0; row < c.count; ++row) Rows().GetEntry(row)->m_iResume = 40;
    ASSERT_EQ(m_panel->PlayEntry(c.playing, -1), 1);
    m_frames.m_position = 33 * kSecond;
    m_panel->EndOfEntry(FALSE);
    ASSERT_EQ(m_frames.m_stops.size(), 1u);
    EXPECT_EQ(m_frames.m_stops[0], c.keepVideo);
    EXPECT_EQ(Rows().GetEntry(c.playing)->m_iResume, -1);  // it ran to its end
    if (c.next < 0) {
      EXPECT_EQ(m_frames.m_opened.size(), 1u);
      continue;
    }
    ASSERT_EQ(m_frames.m_opened.size(), 2u);
    EXPECT_EQ(m_frames.m_opened[1], c.next);
    EXPECT_EQ(m_frames.m_continues[1], 0);  // never resumed in the middle on an advance
    EXPECT_EQ(Rows().GetMark(), c.next);
  }
}

TEST_F(PlayListPanelTest, RandomNeverStartsTheEntryThatJustEndedAndReachesEveryEntry) {
  g_settings.SetPlayMode(3);
  for (int count : {3, 4, 7}) {
    SCOPED_TRACE(count);
    m_frames = FakeFrames();
    MakeLists(count);
    ASSERT_EQ(m_panel->PlayEntry(0, -1), 1);
    std::set<int> seen{0};
    for (int end = 0; end < 60; ++end) {
      const int before = Rows().GetMark();
      m_panel->EndOfEntry(FALSE);
      ASSERT_EQ(m_frames.m_playing, Rows().GetMark());
      EXPECT_NE(Rows().GetMark(), before);
      seen.insert(Rows().GetMark());
    }
    EXPECT_EQ(static_cast<int>(seen.size()), count);
  }
}

TEST_F(PlayListPanelTest, TheFailureGuardSkipsOnceAndStopsARunOfFailures) {
  enum { kPlayAll, kRepeatAll, kRepeatOne, kRandom };
  const struct Case {
    const char* what;
    int mode;
    int count;
    std::set<int> failLate;   // open, then fail (early end, abort, stall)
    std::set<int> failOpen;   // do not open at all
    std::vector<int> opened;  // rows asked to play after the first one starts
    int playingAtEnd;         // -1 = stopped
  } cases[] = {
      {"a broken entry is skipped", kPlayAll, 3, {1}, {}, {1, 2}, 2},
      {"the same entry failing twice stops", kRepeatOne, 3, {1}, {}, {1, 1}, -1},
      {"one entry failing stops at once", kRepeatAll, 1, {0}, {}, {0}, -1},
      {"two entries in random replay the broken one", kRandom, 2, {0}, {}, {0, 0}, -1},
      {"every entry failing stops after each failed once", kRepeatAll, 3, {0, 1, 2}, {}, {0, 1, 2}, -1},
      {"every entry failing in random stops too", kRandom, 5, {0, 1, 2, 3, 4}, {}, {0, 2, 4, 1, 3}, -1},
      {"files that cannot be opened count as failures", kRepeatAll, 3, {0}, {1, 2}, {0, 1, 2}, -1},
      {"an unopenable file is skipped to a good one", kRepeatAll, 4, {0}, {1}, {0, 1, 2}, 2},
      {"the last entry failing in play all stops", kPlayAll, 3, {2}, {}, {2}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_frames = FakeFrames();
    m_frames.m_cannotOpen = c.failOpen;
    MakeLists(c.count);
    g_settings.SetPlayMode(c.mode);
    ASSERT_EQ(m_panel->PlayEntry(c.opened[0], 0), 1);
    FailWhilePlayingBroken(c.failLate);
    if (c.mode == kRandom && c.count > 2) {
      // Which rows the shuffle gives is its own business; every one is tried, none twice running.
      EXPECT_EQ(std::set<int>(m_frames.m_opened.begin(), m_frames.m_opened.end()),
                std::set<int>(c.opened.begin(), c.opened.end()));
      EXPECT_LE(m_frames.m_opened.size(), 2 * c.opened.size());
      for (size_t i = 1; i < m_frames.m_opened.size(); ++i) EXPECT_NE(m_frames.m_opened[i], m_frames.m_opened[i - 1]);
    } else {
      EXPECT_EQ(m_frames.m_opened, c.opened);
    }
    EXPECT_EQ(m_frames.m_playing, c.playingAtEnd);
    if (c.playingAtEnd < 0) EXPECT_FALSE(m_frames.m_stops.back());  // the video frames go
    // Stopped on failures, the list comes back rather than a movie area without controls.
    EXPECT_EQ(m_frames.m_panelShown, c.playingAtEnd < 0 ? 1 : 0);
  }
}

TEST_F(PlayListPanelTest, NextAndPreviousFollowThePlayMode) {
  enum { kPlayAll, kRepeatAll, kRepeatOne, kRandom };
  const struct Case {
    int mode;
    int count;
    int playing;
    int direction;
    int started;  // row started, -1 = playback stops
  } cases[] = {
      {kPlayAll, 3, 0, 1, 1},     {kPlayAll, 3, 2, 1, -1},    {kPlayAll, 3, 1, -1, 0},
      {kPlayAll, 3, 0, -1, 0},    {kRepeatAll, 3, 2, 1, 0},   {kRepeatAll, 3, 0, -1, 2},
      {kRepeatAll, 1, 0, 1, 0},   {kRepeatOne, 3, 1, 1, 1},   {kRepeatOne, 3, 1, -1, 1},
      {kRandom, 1, 0, 1, 0},      {kRandom, 2, 1, -1, 1},     {7, 3, 0, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " count " << c.count << " playing " << c.playing
                                      << " direction " << c.direction);
    m_frames = FakeFrames();
    MakeLists(c.count);
    g_settings.SetPlayMode(c.mode);
    ASSERT_EQ(m_panel->PlayEntry(c.playing, 0), 1);
    m_frames.m_position = 27 * kSecond;
    EXPECT_EQ(m_panel->StepEntry(c.direction), c.started >= 0 ? 1 : 0);
    // The entry left keeps its place: the user moved on, it did not end.
    EXPECT_EQ(Rows().GetEntry(c.playing)->m_iResume, 27);
    ASSERT_EQ(m_frames.m_stops.size(), 1u);
    if (c.started < 0) {
      EXPECT_FALSE(m_frames.m_stops[0]);
      EXPECT_EQ(m_frames.m_opened.size(), 1u);
      EXPECT_EQ(m_frames.m_panelShown, 0) << "an ordinary stop gives the screen to the camera";
      continue;
    }
    EXPECT_TRUE(m_frames.m_stops[0]);
    ASSERT_EQ(m_frames.m_opened.size(), 2u);
    EXPECT_EQ(m_frames.m_opened[1], c.started);
    EXPECT_EQ(m_frames.m_continues[1], 0);
    EXPECT_EQ(Rows().GetMark(), c.started);
  }
  // "RANDOM" with more entries goes on through the shuffle both ways and never stays on the entry.
  g_settings.SetPlayMode(kRandom);
  m_frames = FakeFrames();
  MakeLists(5);
  ASSERT_EQ(m_panel->PlayEntry(0, 0), 1);
  for (int step = 0; step < 20; ++step) {
    const int before = Rows().GetMark();
    ASSERT_EQ(m_panel->StepEntry(step % 3 == 0 ? -1 : 1), 1);
    EXPECT_NE(Rows().GetMark(), before);
  }
}

TEST_F(PlayListPanelTest, NextOntoFilesThatWillNotOpenSkipsThemByTheFailureRule) {
  const struct Case {
    const char* what;
    int mode;
    int count;
    std::set<int> cannotOpen;
    int playing;
    std::vector<int> opened;  // after the first start
    int playingAtEnd;         // -1 = stopped, the panel shown
  } cases[] = {
      {"one broken entry is passed over", 1, 4, {1}, 0, {0, 1, 2}, 2},
      {"the rest of the list broken wraps round to the good entry", 1, 3, {1, 2}, 0, {0, 1, 2, 0}, 0},
      {"the last entry of play all broken", 0, 3, {2}, 1, {1, 2}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_frames = FakeFrames();
    MakeLists(c.count);
    g_settings.SetPlayMode(c.mode);
    ASSERT_EQ(m_panel->PlayEntry(c.playing, 0), 1);
    m_frames.m_cannotOpen = c.cannotOpen;
    m_panel->StepEntry(1);
    EXPECT_EQ(m_frames.m_opened, c.opened);
    EXPECT_EQ(m_frames.m_playing, c.playingAtEnd);
    EXPECT_EQ(m_frames.m_panelShown, c.playingAtEnd < 0 ? 1 : 0);
  }
}

TEST_F(PlayListPanelTest, AGoodEndBetweenFailuresStartsTheCountAgain) {
  MakeLists(3);
  g_settings.SetPlayMode(1);
  ASSERT_EQ(m_panel->PlayEntry(0, 0), 1);
  m_panel->EndOfEntry(TRUE);   // 0 failed: 1 starts
  m_panel->EndOfEntry(FALSE);  // 1 ended well: 2 starts
  m_panel->EndOfEntry(TRUE);   // 2 failed: 0 starts
  m_panel->EndOfEntry(TRUE);   // 0 failed again, but not right after its last failure: 1 starts
  EXPECT_EQ(m_frames.m_opened, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_EQ(m_frames.m_playing, 1);
}

TEST_F(PlayListPanelTest, StopAndRememberKeepsThePositionOrTheEnd) {
  const struct Case {
    bool open;
    LONGLONG position;
    BOOL atEnd;
    BOOL keepVideo;
    int resume;
  } cases[] = {
      {true, 95 * kSecond + kSecond * 9 / 10, FALSE, FALSE, 95},
      {true, 95 * kSecond, TRUE, TRUE, -1},
      {true, kSecond - 1, FALSE, TRUE, 0},
      {false, 50 * kSecond, FALSE, FALSE, 12},  // nothing open: the old position stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    m_frames = FakeFrames();
    MakeLists(2);
    Rows().GetEntry(1)->m_iResume = 12;
    ASSERT_EQ(m_panel->PlayEntry(1, 0), 1);
    EXPECT_EQ(m_frames.m_starts[0], 12);
    if (!c.open) m_frames.m_playing = -1;
    m_frames.m_position = c.position;
    m_panel->StopAndRemember(c.keepVideo, c.atEnd);
    EXPECT_EQ(Rows().GetEntry(1)->m_iResume, c.resume);
    EXPECT_EQ(Rows().GetEntry(0)->m_iResume, -1);
    EXPECT_EQ(m_frames.m_stops, std::vector<BOOL>{c.keepVideo});
    EXPECT_EQ(m_panel->Store().GetListState(0), PlayListStore::kChanged);
  }
}

TEST_F(PlayListPanelTest, AFileThatDoesNotOpenLeavesTheMarkAlone) {
  MakeLists(3);
  ASSERT_EQ(m_panel->PlayEntry(0, -1), 1);
  m_frames.m_cannotOpen = {2};
  EXPECT_EQ(m_panel->PlayEntry(2, -1), 0);
  EXPECT_EQ(Rows().GetMark(), 0);
  EXPECT_EQ(m_panel->PlayEntry(-1, -1), 1);  // the cursor row, the first added
  EXPECT_EQ(m_frames.m_opened.back(), 0);
  Rows().DeleteAllItems();
  EXPECT_EQ(m_panel->PlayEntry(-1, -1), 0);
  EXPECT_EQ(m_panel->AdvanceByPlayMode(TRUE, TRUE), 0);
}

TEST_F(PlayListPanelTest, TapsMoveTheCursorAndASecondTapPlays) {
  OpenPanels(5);
  ASSERT_TRUE(m_panel->IsShown());
  TapRow(3, false);
  EXPECT_EQ(Rows().GetCursor(), 3);
  EXPECT_TRUE(m_frames.m_opened.empty());
  // Two quick taps a few pixels apart across a row border: the second, a double tap, lands on a row that
  // is not the cursor, and only moves the cursor there.
  kestu::test::RunFor(1000);
  kestu::test::Tap(RowPoint(2).x, kPanelRect.top + 36 * 2 + 2);
  kestu::test::RunFor(200);
  kestu::test::Tap(RowPoint(2).x, kPanelRect.top + 36 * 2 - 2);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(Rows().GetCursor(), 1);
  EXPECT_TRUE(m_frames.m_opened.empty());
  m_panel->SetReopenFlag(1);
  TapRow(1, true);
  EXPECT_EQ(m_frames.m_opened, std::vector<int>{1});
  EXPECT_EQ(m_frames.m_continues, std::vector<int>{-1});
  EXPECT_EQ(Rows().GetMark(), 1);
  EXPECT_FALSE(m_panel->IsShown());
  EXPECT_EQ(m_panel->GetReopenFlag(), 0);
  EXPECT_EQ(m_frames.m_viewSteps, 1);
}

TEST_F(PlayListPanelTest, KeysMoveTheCursorWithinTheListAndEnterPlays) {
  OpenPanels(3);
  HWND hWnd = m_panel->m_hWnd;
  Key(hWnd, VK_UP);
  EXPECT_EQ(Rows().GetCursor(), 0);
  Key(hWnd, VK_DOWN);
  Key(hWnd, VK_DOWN);
  Key(hWnd, VK_DOWN);
  EXPECT_EQ(Rows().GetCursor(), 2);
  Key(hWnd, VK_RETURN);
  EXPECT_EQ(m_frames.m_opened, std::vector<int>{2});
  EXPECT_FALSE(m_panel->IsShown());
  m_panel->Show(TRUE, 1, HWND_NOTOPMOST);
  Key(hWnd, VK_ESCAPE);
  EXPECT_FALSE(m_panel->IsShown());
  EXPECT_EQ(m_frames.m_controlBarShown, 1);
}

TEST_F(PlayListPanelTest, RemoveAndRemoveAllChangeOnlyTheCurrentList) {
  OpenPanels(4);
  ASSERT_EQ(m_panel->PlayEntry(2, 0), 1);
  TapRow(0, false);
  TapWidget(m_panel->m_pRemove);
  EXPECT_EQ(Rows().GetCount(), 3);
  EXPECT_EQ(Rows().GetMark(), 1);  // the playing row moved up with its entry
  EXPECT_EQ(m_panel->m_pLists[0]->GetCount(), 3);
  TapWidget(m_panel->m_pRemoveAll);
  EXPECT_EQ(Rows().GetCount(), 0);
  EXPECT_EQ(m_panel->m_pLists[0]->GetCount(), 0);
  TapWidget(m_panel->m_pRemove);  // nothing left: nothing happens
  TapWidget(m_panel->m_pRemoveAll);
  EXPECT_EQ(Rows().GetCount(), 0);
  kestu::test::RunFor(CDeferredSave::kDelayMs);
  EXPECT_EQ(m_panel->Store().GetListState(0), PlayListStore::kUnchanged);  // the timed save wrote it
  EXPECT_EQ(m_panel->Store().GetList(1).GetCount(), 0);
}

TEST_F(PlayListPanelTest, TheUserListPanelChoosesAList) {
  OpenPanels(12);
  m_panel->Store().SelectList(3, FALSE);
  AddRows(12);
  m_panel->Store().SelectList(0, FALSE);
  EXPECT_EQ(CDlgUserList::RowLabel(3, 12), u"   LIST (3) : 12 File(s)");
  ASSERT_EQ(m_panel->PlayEntry(4, 0), 1);

  TapWidget(m_panel->m_pUserLists);
  ASSERT_TRUE(m_userList->IsShown());
  EXPECT_FALSE(m_panel->IsShown());
  EXPECT_EQ(std::u16string(m_userList->m_pRows[3]->m_pszText), u"   LIST (3) : 12 File(s)");
  EXPECT_EQ(std::u16string(m_userList->m_pRows[5]->m_pszText), u"   LIST (5) : 0 File(s)");
  for (int i = 0; i < PlayListStore::kListCount; ++i) EXPECT_EQ(m_userList->m_pRows[i]->m_bParentBack, i != 0);

  // The current list again: playback goes on.
  TapWidget(m_userList->m_pRows[0]);
  EXPECT_TRUE(m_frames.m_stops.empty());
  EXPECT_TRUE(m_panel->IsShown());
  EXPECT_EQ(m_panel->GetReopenFlag(), 1);

  // Another list: what played stops and keeps its place.
  m_frames.m_position = 61 * kSecond;
  TapWidget(m_panel->m_pUserLists);
  TapWidget(m_userList->m_pRows[3]);
  EXPECT_EQ(m_frames.m_stops, std::vector<BOOL>{FALSE});
  EXPECT_EQ(m_panel->Store().GetList(0).GetEntry(4)->m_iResume, 61);
  EXPECT_EQ(m_panel->Store().GetCurrentList(), 3);
  EXPECT_TRUE(m_panel->m_pLists[3]->m_bShow);
  EXPECT_FALSE(m_panel->m_pLists[0]->m_bShow);
  EXPECT_FALSE(m_userList->IsShown());
  EXPECT_TRUE(m_panel->IsShown());

  // Esc goes back without a change.
  TapWidget(m_panel->m_pUserLists);
  Key(m_userList->m_hWnd, VK_ESCAPE);
  EXPECT_FALSE(m_userList->IsShown());
  EXPECT_EQ(m_panel->Store().GetCurrentList(), 3);
}

TEST_F(PlayListPanelTest, TheChosenListIsCurrentAfterARestart) {
  OpenPanels(2);
  TapWidget(m_panel->m_pUserLists);
  TapWidget(m_userList->m_pRows[4]);
  ASSERT_EQ(m_panel->Store().GetCurrentList(), 4);
  DestroyWindow(m_userList->m_hWnd);
  DestroyWindow(m_panel->m_hWnd);  // saves the lists and the index
  m_userList.reset();
  m_panel.reset();
  OpenPanels(0);
  EXPECT_EQ(m_panel->Store().GetCurrentList(), 4);
  EXPECT_EQ(m_panel->Store().GetList(0).GetCount(), 2);
  for (int i = 0; i < PlayListStore::kListCount; ++i) EXPECT_EQ(m_userList->m_pRows[i]->m_bParentBack, i != 4);
}

// The file of list 0 beside the program, and the identity of its current version (each save makes a new file).
std::string ListFile() { return kestu::test::TestRoot() + "/home/panel-app/config/Playlist(0).kestu"; }
ino_t FileVersion(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
// List 0 as a fresh run would read it.
std::vector<int> StoredResumes() {
  PlayListStore store;
  store.LoadPlayList(0);
  std::vector<int> resumes;
  for (int row = 0; row < store.GetList(0).GetCount(); ++row) resumes.push_back(store.GetList(0).GetEntry(row)->m_iResume);
  return resumes;
}

// A burst of changes through the panel reaches the file in one write, by the deadline of its first change.
TEST_F(PlayListPanelTest, ChangesReachTheFileWithinTheDelayInOneWrite) {
  OpenPanels(5);
  kestu::test::RunFor(CDeferredSave::kDelayMs);
  ASSERT_EQ(StoredResumes().size(), 5u);  // the rows added
  TapWidget(m_panel->m_pRemove);
  const ULONGLONG first = GetTickCount64();
  const ino_t before = FileVersion(ListFile());
  TapWidget(m_panel->m_pRemove);  // a second later
  kestu::test::RunFor(first + CDeferredSave::kDelayMs - 1 - GetTickCount64());
  EXPECT_EQ(FileVersion(ListFile()), before);  // nothing written yet, not even the first removal
  EXPECT_TRUE(m_panel->Store().IsSavePending());
  kestu::test::RunFor(1);
  EXPECT_EQ(StoredResumes().size(), 3u);  // both removals, in one file
  const ino_t after = FileVersion(ListFile());
  EXPECT_NE(after, before);
  kestu::test::RunFor(10 * CDeferredSave::kDelayMs);
  EXPECT_EQ(FileVersion(ListFile()), after);  // nothing changed since: no further write
  EXPECT_FALSE(m_panel->Store().IsSavePending());
}

// While an entry plays its position is written into it every so often, and when it stops; a paused file
// whose position stays writes nothing.
TEST_F(PlayListPanelTest, ThePlayingEntrysPositionIsWrittenWhileItPlaysAndWhenItStops) {
  OpenPanels(3);
  ASSERT_EQ(m_panel->PlayEntry(1, 0), 1);
  m_frames.m_position = 95 * kSecond;
  kestu::test::RunFor(CDlgPlayList::kResumeEveryMs + CDeferredSave::kDelayMs);
  EXPECT_EQ(StoredResumes(), (std::vector<int>{-1, 95, -1}));
  m_frames.m_position = 140 * kSecond;
  kestu::test::RunFor(CDlgPlayList::kResumeEveryMs);
  kestu::test::RunFor(CDeferredSave::kDelayMs);
  EXPECT_EQ(StoredResumes(), (std::vector<int>{-1, 140, -1}));
  const ino_t paused = FileVersion(ListFile());
  kestu::test::RunFor(3 * CDlgPlayList::kResumeEveryMs);
  EXPECT_EQ(FileVersion(ListFile()), paused);
  m_frames.m_position = 151 * kSecond;
  m_panel->StopAndRemember(FALSE, FALSE);
  kestu::test::RunFor(CDeferredSave::kDelayMs);
  EXPECT_EQ(StoredResumes(), (std::vector<int>{-1, 151, -1}));
  // Nothing plays: the position is no longer taken.
  m_frames.m_position = 7 * kSecond;
  kestu::test::RunFor(2 * CDlgPlayList::kResumeEveryMs);
  EXPECT_EQ(StoredResumes(), (std::vector<int>{-1, 151, -1}));
}

// A list file longer than a list: the panel loads what fits, says how many it did not, and every save keeps
// the rest in the file behind the list's own entries.
TEST_F(PlayListPanelTest, AFileLongerThanTheListKeepsWhatDidNotFit) {
  const int lines = CPlayList::kCapacity + 3;
  std::filesystem::create_directories(kestu::test::TestRoot() + "/home/panel-app/config");
  {
    std::ofstream out(ListFile(), std::ios::binary);
    for (int i = 0; i < lines; ++i) out << "|C:\\m|f" << 100000 + i << ".mp3|" << i << "|-1\r\n";
  }
  OpenPanels(0);  // shows the panel
  EXPECT_EQ(m_panel->m_pLists[0]->GetCount(), CPlayList::kCapacity);
  EXPECT_EQ(m_frames.m_notices, std::vector<std::u16string>{u"LIST (0): 3 files were not loaded, the list holds 10000"});
  EXPECT_EQ(std::u16string(m_panel->m_pLabel->m_pszText), u"   LIST (0) : 10000 File(s)");

  TapRow(0, false);
  TapWidget(m_panel->m_pRemove);
  kestu::test::RunFor(CDeferredSave::kDelayMs);
  EXPECT_EQ(std::u16string(m_panel->m_pLabel->m_pszText), u"   LIST (0) : 9999 File(s)");
  std::vector<int> resumes = StoredResumes();
  ASSERT_EQ(static_cast<int>(resumes.size()), CPlayList::kCapacity);  // the first 10,000 again
  EXPECT_EQ(resumes[0], 1);
  EXPECT_EQ(resumes.back(), CPlayList::kCapacity);  // the first entry that had not fit
  PlayListStore reread;
  reread.LoadPlayList(0);
  EXPECT_EQ(reread.GetUnloadedCount(0), 2);
  m_panel->Show(FALSE, 0, HWND_NOTOPMOST);
  m_panel->Show(TRUE, 1, HWND_NOTOPMOST);
  EXPECT_EQ(m_frames.m_notices.size(), 1u);  // said once a run

  // Remove all takes what was not loaded with it.
  TapWidget(m_panel->m_pRemoveAll);
  kestu::test::RunFor(CDeferredSave::kDelayMs);
  PlayListStore emptied;
  emptied.LoadPlayList(0);
  EXPECT_EQ(emptied.GetList(0).GetCount(), 0);
  EXPECT_EQ(emptied.GetUnloadedCount(0), 0);
}

// A batch bigger than the room left is cut where the list is full, and a notice says how many were left out.
TEST_F(PlayListPanelTest, ABatchThatDoesNotFitIsToldInANotice) {
  OpenPanels(0);
  m_panel->Show(TRUE, 1, HWND_NOTOPMOST);
  std::vector<PlayListFile> files;
  for (int i = 0; i < CPlayList::kCapacity + 5; ++i) {
    const std::u16string name = kestu::Utf8ToWide("f" + std::to_string(100000 + i) + ".mp3");
    files.push_back({u"C:\\m\\" + name, name});
  }
  m_panel->Store().AppendEntries(files);
  EXPECT_EQ(m_panel->m_pLists[0]->GetCount(), CPlayList::kCapacity);
  EXPECT_EQ(m_frames.m_notices, std::vector<std::u16string>{u"5 files were not added: the list is full"});
  m_panel->Store().AppendEntries({files[0]});
  EXPECT_EQ(m_frames.m_notices.back(), u"1 file was not added: the list is full");
  InvalidateRect(m_panel->m_hWnd, nullptr, FALSE);
  kestu::test::PumpUntilIdle();
  std::filesystem::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/play-list-full.png"));
}

// Home, End, Page Up and Page Down move the cursor and the view follows; the indicator at the list's right
// edge shows where the view is among the rows.
TEST_F(PlayListPanelTest, KeysMoveTheCursorAcrossALongListAndTheIndicatorFollows) {
  OpenPanels(0);
  std::vector<PlayListFile> files;
  for (int i = 0; i < 5000; ++i) {
    const std::u16string name = kestu::Utf8ToWide("f" + std::to_string(100000 + i) + ".mp3");
    files.push_back({u"C:\\m\\" + name, name});
  }
  m_panel->Store().AppendEntries(files);
  m_panel->Show(TRUE, 1, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
  CEkEasyList& list = *m_panel->m_pLists[0];
  const int page = list.GetPageSlots();
  ASSERT_GT(page, 1);
  const HWND hWnd = m_panel->m_hWnd;
  auto thumbAt = [&](int y) {
    const RECT thumb = list.IndicatorThumb();
    return y >= thumb.top && y < thumb.bottom;
  };
  const RECT track = list.IndicatorTrack();
  ASSERT_LT(track.top, track.bottom);
  const int x = kPanelRect.left + (track.left + track.right) / 2;
  const struct {
    int vk;
    int cursor;
  } steps[] = {
      {VK_NEXT, page}, {VK_NEXT, 2 * page}, {VK_PRIOR, page}, {VK_END, 4999}, {VK_NEXT, 4999},
      {VK_PRIOR, 4999 - page}, {VK_HOME, 0}, {VK_PRIOR, 0}, {VK_DOWN, 1}, {VK_UP, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << "key " << step.vk);
    Key(hWnd, step.vk);
    EXPECT_EQ(Rows().GetCursor(), step.cursor);
    EXPECT_EQ(list.GetCursor(), step.cursor);
    EXPECT_TRUE(step.cursor >= list.GetTop() && step.cursor < list.GetTop() + page);  // in view
    const bool atEnd = step.vk == VK_END || (step.cursor == 4999);
    const int topPixel = kPanelRect.top + track.top + 1, bottomPixel = kPanelRect.top + track.bottom - 2;
    if (step.cursor == 0) {
      EXPECT_TRUE(thumbAt(track.top + 1));
      EXPECT_EQ(kestu::test::ScreenPixel(x, topPixel), RGB(198, 198, 198));
      EXPECT_EQ(kestu::test::ScreenPixel(x, bottomPixel), RGB(54, 54, 54));
    } else if (atEnd) {
      EXPECT_TRUE(thumbAt(track.bottom - 2));
      EXPECT_EQ(kestu::test::ScreenPixel(x, bottomPixel), RGB(198, 198, 198));
      EXPECT_EQ(kestu::test::ScreenPixel(x, topPixel), RGB(54, 54, 54));
    }
  }
  // A list that fits one page shows no indicator.
  TapWidget(m_panel->m_pRemoveAll);
  AddRows(3);
  const RECT none = list.IndicatorTrack();
  EXPECT_EQ(none.bottom - none.top, 0);
}

// Key messages that reached the stand-in movie frame.
std::vector<std::pair<UINT, WPARAM>> g_movieKeys;
LRESULT MovieProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP) g_movieKeys.emplace_back(message, wParam);
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// The user list panel's keys: the playback keys go on to the movie frame, Tab steps the audio stream, Esc
// (its key-up after its key-down) goes back to the play list panel; other keys do nothing.
TEST_F(PlayListPanelTest, TheUserListPanelsKeys) {
  OpenPanels(2);
  WNDCLASS wc{};
  wc.lpfnWndProc = MovieProc;
  wc.lpszClassName = u"KeyRecorder";
  RegisterClass(&wc);
  HWND movie = CreateWindowEx(0, u"KeyRecorder", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CEkFrameWnd::s_hDefaultKeyTarget = movie;
  g_movieKeys.clear();
  TapWidget(m_panel->m_pUserLists);
  const HWND hWnd = m_userList->m_hWnd;
  SendMessage(hWnd, WM_KEYUP, VK_ESCAPE, 0);  // a key-up alone does nothing
  EXPECT_TRUE(m_userList->IsShown());
  for (int vk : {VK_TAB, VK_LEFT, VK_RIGHT, int{'A'}, VK_SPACE, VK_F8, VK_RETURN}) {
    SendMessage(hWnd, WM_KEYDOWN, vk, 0);
    SendMessage(hWnd, WM_KEYUP, vk, 0);
  }
  kestu::test::PumpUntilIdle();
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_SPACE},
      {WM_KEYUP, VK_SPACE},  {WM_KEYDOWN, VK_F8},    {WM_KEYUP, VK_F8},
  };
  EXPECT_EQ(g_movieKeys, expected);
  EXPECT_EQ(m_frames.m_audioSteps, std::vector<int>{1});
  EXPECT_TRUE(m_userList->IsShown());
  Key(hWnd, VK_ESCAPE);
  EXPECT_FALSE(m_userList->IsShown());
  EXPECT_TRUE(m_panel->IsShown());
  CEkFrameWnd::s_hDefaultKeyTarget = nullptr;
  DestroyWindow(movie);
}

// By touch, the strip of the scroll indicator does what Home, End and the page keys do: a finger on it moves
// the cursor and the view to the place it points at, and follows a drag; taps there never play a row.
TEST_F(PlayListPanelTest, AFingerOnTheScrollStripMovesTheViewThroughALongList) {
  OpenPanels(0);
  std::vector<PlayListFile> files;
  for (int i = 0; i < 5001; ++i) {
    const std::u16string name = kestu::Utf8ToWide("f" + std::to_string(100000 + i) + ".mp3");
    files.push_back({u"C:\\m\\" + name, name});
  }
  m_panel->Store().AppendEntries(files);
  kestu::test::PumpUntilIdle();
  CEkEasyList& list = *m_panel->m_pLists[0];
  const RECT track = list.IndicatorTrack();
  ASSERT_LT(track.top, track.bottom);
  const int x = kPanelRect.left + list.m_rcAbs.right - CDlgPlayList::kScrubStripWidth / 2;
  const int top = kPanelRect.top + track.top, bottom = kPanelRect.top + track.bottom - 1;
  const int middle = (top + bottom) / 2;
  auto inView = [&] { return Rows().GetCursor() >= list.GetTop() && Rows().GetCursor() < list.GetTop() + list.GetPageSlots(); };
  const struct {
    int y;
    int cursor;
  } taps[] = {{bottom, 5000},
              {top, 0},
              {kPanelRect.top + list.m_rcAbs.bottom - 1, 5000},  // past the track's ends, still on the list
              {middle, 2500},
              {kPanelRect.top + list.m_rcAbs.top, 0}};
  for (const auto& tap : taps) {
    SCOPED_TRACE(tap.y);
    kestu::test::RunFor(1000);
    kestu::test::Tap(x, tap.y);
    kestu::test::PumpUntilIdle();
    EXPECT_NEAR(Rows().GetCursor(), tap.cursor, 5000 / (track.bottom - track.top));
    EXPECT_TRUE(inView());
    EXPECT_TRUE(IsWindowVisible(m_panel->m_hWnd));
  }
  // A drag down the strip takes the view along.
  kestu::test::RunFor(1000);
  kestu::test::Drag(x, top, x, middle, 8);
  kestu::test::PumpUntilIdle();
  EXPECT_NEAR(Rows().GetCursor(), 2500, 5000 / (track.bottom - track.top));
  EXPECT_TRUE(inView());
  // Two quick taps there are no double tap on a row.
  kestu::test::RunFor(1000);
  kestu::test::Tap(x, middle);
  kestu::test::RunFor(200);
  kestu::test::Tap(x, middle);
  kestu::test::PumpUntilIdle();
  EXPECT_TRUE(m_frames.m_opened.empty());
}

}  // namespace
