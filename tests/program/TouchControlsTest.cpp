// Everything the keys do, done by touch, in a whole program run (headless host, manual clock): the control
// bar's and the title bar's keys in the view they belong to, what a tap on each does, the volume notice,
// the notices of failures, and the camera coming back after playback.
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "frames/CDlgNotice.h"
#include "frames/CWFrameControlBar.h"
#include "frames/CWFrameMovie.h"
#include "frames/CWFrameTitleBar.h"
#include "frames/CkestuCamWnd.h"
#include "library/CDlgPlayList.h"
#include "mediainfo/CDlgMediaInfo.h"
#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "settings/CDlgSetting.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using kestu::test::ProgramRun;

namespace {

constexpr LONGLONG kSecond = 10000000;

void Key(HWND hWnd, int vk) {
  SendMessage(hWnd, WM_KEYDOWN, vk, 0);
  SendMessage(hWnd, WM_KEYUP, vk, 0);
  kestu::test::PumpUntilIdle();
}

RECT WindowRect(const CEkFrameWnd* frame) {
  RECT rc{};
  GetWindowRect(frame->m_hWnd, &rc);
  return rc;
}

// A tap on a widget of the control bar, the title bar or a panel.
void TapOn(const CEkFrameWnd* frame, const CEkEasyWnd* widget) { ProgramRun::TapWidget(WindowRect(frame), widget); }

bool Visible(const CEkFrameWnd* frame) { return frame && frame->m_hWnd && IsWindowVisible(frame->m_hWnd); }

// Shown on the bar: the widget and every widget above it are shown and the bar itself is on screen.
bool OnBar(const CEkEasyWnd* widget) {
  if (!Visible(g_controlBar)) return false;
  for (const CEkEasyWnd* w = widget; w; w = w->m_pParent)
    if (!w->m_bShow) return false;
  return true;
}

std::string Narrow(const std::u16string& text) { return kestu::WideToUtf8(text); }

void SaveShot(const std::string& name) {
  kestu::test::PumpUntilIdle();
  fs::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/" + name));
}

class TouchControls : public ::testing::Test {
 protected:
  void SetUp() override {
    kestu::PlatformConfigOverride("media", "audio", "null");
    kestu::PlatformConfigOverride("devices", "enum_cost_ms", "1");
  }
  void TearDown() override {
    m_run.reset();
    kestu::PlatformConfigOverride("media", "sync", "");
  }

  // The program with the simulated camera, past the start-up and the camera's settle step.
  void Start(const char* camera = "simulated") {
    m_run = std::make_unique<ProgramRun>(camera);
    ASSERT_TRUE(g_controlBar && g_movieFrame && g_playListDlg && g_titleBar && g_notice && g_mediaInfo);
    m_media = m_run->Folder() / "media";
    fs::create_directories(m_media);
  }

  // Files copied into the program's media folder and added to the current list, in order.
  void AddEntries(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<PlayListFile> rows;
    for (const auto& [fixture, name] : files) {
      fs::copy_file(fs::path(KESTU_TEST_DATA) / fixture, m_media / name, fs::copy_options::overwrite_existing);
      const std::u16string wide = kestu::Utf8ToWide(name);
      rows.push_back({u"C:\\program\\media\\" + wide, wide});
    }
    g_playListDlg->Store().AppendEntries(rows);
    kestu::test::PumpUntilIdle();
  }

  // Plays a row as a double tap on it would, and goes past the player's first second.
  void Play(int row) {
    ASSERT_EQ(g_playListPanel->PlayEntry(row, 0), 1);
    kestu::test::RunFor(1500);
  }

  int PlayingRow() { return g_playListDlg->Store().GetCurrent().GetMark(); }

  std::unique_ptr<ProgramRun> m_run;
  fs::path m_media;
};

const char kClip[] = "program/holiday-14s.mp4";
const char kBroken[] = "media/not-media.avi";

TEST_F(TouchControls, EachKeyShowsInItsViewOnly) {
  Start();
  AddEntries({{kClip, "a.mp4"}});
  CWFrameControlBar& bar = *g_controlBar;
  struct Row {
    const char* name;
    const CEkEasyWnd* widget;
    bool camera;   // shown in the camera view
    bool playing;  // shown while a file plays
  };
  const std::vector<Row> rows = {
      {"play list", bar.m_pPlayList, true, true},   {"settings", g_titleBar->m_pSettings, true, true},
      {"photo mode", bar.m_pPhotoMode, true, false}, {"video mode", bar.m_pVideoMode, true, false},
      {"shutter", bar.m_pShutter, true, false},      {"resolution II", bar.m_pResolution[1], true, true},
      {"previous", bar.m_pPrevious, false, true},    {"next", bar.m_pNext, false, true},
      {"volume", bar.m_pVolume, false, true},        {"media info", bar.m_pMediaInfo, false, true},
      {"stop", bar.m_pStop, false, true},            {"pause", bar.m_pPause, false, true},
  };
  auto check = [&](bool playing) {
    for (const Row& row : rows) {
      const bool shown = row.widget == g_titleBar->m_pSettings ? Visible(g_titleBar) && row.widget->m_bShow
                                                                : OnBar(row.widget);
      EXPECT_EQ(shown, playing ? row.playing : row.camera) << row.name << (playing ? " while playing" : " in the camera view");
    }
  };
  ASSERT_GE(g_movieFrame->GetCurrentResolution(), 0) << "the camera runs";
  check(false);
  SaveShot("touch-camera-view.png");
  Play(0);
  check(true);
  g_movieFrame->Pause();  // a still picture for the screenshot
  kestu::test::PumpUntilIdle();
  SaveShot("touch-playing-view.png");
}

TEST_F(TouchControls, ANarrowBarLeavesOutWhatDoesNotFitBesideTheResolutions) {
  Start();
  AddEntries({{kClip, "a.mp4"}});
  Play(0);
  CWFrameControlBar& bar = *g_controlBar;
  const RECT home = WindowRect(&bar);
  const struct {
    int width;
    bool volume;
    bool info;
  } cases[] = {{800, true, true}, {640, false, true}, {480, false, false}, {1024, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    bar.Place(RECT{home.left, home.top, home.left + c.width, home.bottom}, 1, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    EXPECT_EQ(OnBar(bar.m_pVolume), c.volume);
    EXPECT_EQ(OnBar(bar.m_pMediaInfo), c.info);
    EXPECT_TRUE(OnBar(bar.m_pNext));
    // Whatever shows stays clear of the resolution well.
    const RECT& well = bar.m_pResolutionGroup->m_rcAbs;
    for (const CEkEasyWnd* key : {static_cast<const CEkEasyWnd*>(bar.m_pVolume),
                                  static_cast<const CEkEasyWnd*>(bar.m_pMediaInfo)})
      if (OnBar(key)) EXPECT_GT(key->m_rcAbs.left, well.right);
  }
  bar.Place(home, 1, 0, HWND_NOTOPMOST);
}

TEST_F(TouchControls, TapsOpenWhatTheKeysShow) {
  Start();
  AddEntries({{kClip, "a.mp4"}});
  const CkestuCamWnd::Frames& frames = g_mainWindow->GetFrames();

  // The play list key opens the panel as F8 does; its Close gives the bar back.
  TapOn(g_controlBar, g_controlBar->m_pPlayList);
  EXPECT_TRUE(Visible(g_playListDlg));
  EXPECT_EQ(g_playListDlg->GetReopenFlag(), 1);
  SaveShot("touch-play-list-key.png");
  TapOn(g_playListDlg, g_playListDlg->m_pClose);
  EXPECT_FALSE(Visible(g_playListDlg));
  EXPECT_TRUE(Visible(g_controlBar));

  // Settings from the title bar, in the camera view and while playing; a second tap or its Close hides it.
  auto* settings = static_cast<CDlgSetting*>(frames.pSetting);
  TapOn(g_titleBar, g_titleBar->m_pSettings);
  EXPECT_TRUE(Visible(settings));
  SaveShot("touch-settings-key.png");
  TapOn(g_titleBar, g_titleBar->m_pSettings);
  EXPECT_FALSE(Visible(settings));

  Play(0);
  TapOn(g_titleBar, g_titleBar->m_pSettings);
  EXPECT_TRUE(Visible(settings));
  TapOn(settings, settings->m_pClose);
  EXPECT_FALSE(Visible(settings));

  // Media info while a file is open: its facts are the file's; its own Close hides it.
  TapOn(g_controlBar, g_controlBar->m_pMediaInfo);
  ASSERT_TRUE(Visible(g_mediaInfo));
  SaveShot("touch-media-info-key.png");
  TapOn(g_mediaInfo, g_mediaInfo->m_pClose);
  EXPECT_FALSE(Visible(g_mediaInfo));
  // Shown again and then the file stops: the panel goes with the file.
  TapOn(g_controlBar, g_controlBar->m_pMediaInfo);
  ASSERT_TRUE(Visible(g_mediaInfo));
  TapOn(g_controlBar, g_controlBar->m_pStop);
  EXPECT_FALSE(Visible(g_mediaInfo));
}

TEST_F(TouchControls, VolumeShowsItsLevelOnAKeyAndOnATap) {
  Start();
  AddEntries({{kClip, "a.mp4"}});
  Play(0);
  g_movieFrame->SetSoftVolume(50);
  CWFrameControlBar& bar = *g_controlBar;
  const RECT barRect = WindowRect(&bar);
  const RECT& volume = bar.m_pVolume->m_rcAbs;
  const int bars = volume.left + 40;  // where the volume picture's bars begin
  const int span = 140;
  struct Case {
    const char* name;
    int key;  // 0: a tap at x
    int x;
    DWORD level;
  };
  const Case cases[] = {
      {"Up", VK_UP, 0, 51},
      {"Down twice", VK_DOWN, 0, 49},
      {"tap at the quarter", 0, bars + span / 4, 25},
      {"tap on the speaker", 0, volume.left + 10, 0},
      {"tap at the far end", 0, volume.right - 2, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kestu::test::RunFor(2000);  // the notice of the case before has gone
    ASSERT_FALSE(Visible(g_notice));
    if (c.key) {
      SendMessage(g_movieFrame->m_hWnd, WM_KEYDOWN, c.key, 0);
      if (c.key == VK_DOWN) SendMessage(g_movieFrame->m_hWnd, WM_KEYDOWN, c.key, 0);
      kestu::test::PumpUntilIdle();
    } else {
      kestu::test::Tap(barRect.left + c.x, barRect.top + (volume.top + volume.bottom) / 2);
      kestu::test::PumpUntilIdle();
    }
    EXPECT_EQ(g_settings.GetVolume(), c.level);
    ASSERT_TRUE(Visible(g_notice));
    EXPECT_TRUE(g_notice->IsVolumeShown());
    EXPECT_EQ(Narrow(g_notice->GetText()), "VOLUME " + std::to_string(c.level));
    // The bar's own meter is lit up to the level: nothing at 0, the whole row at the maximum.
    EXPECT_EQ(bar.m_pVolumeLevel->m_bShow, c.level > 0);
    if (c.level == 100) EXPECT_EQ(bar.m_pVolumeLevel->GetWidth(), 180);
    if (c.level == 51) SaveShot("touch-volume.png");
    kestu::test::RunFor(1000);
    EXPECT_TRUE(Visible(g_notice)) << "up for about a second and a half";
    kestu::test::RunFor(600);
    EXPECT_FALSE(Visible(g_notice));
  }
  // A drag along the bars follows the finger.
  kestu::test::Drag(barRect.left + bars, barRect.top + 30, barRect.left + bars + span / 2, barRect.top + 30, 8);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(g_settings.GetVolume(), 50u);
}

TEST_F(TouchControls, NextAndPreviousKeysAndPageKeysMoveThroughTheList) {
  Start();
  AddEntries({{kClip, "a.mp4"}, {kClip, "b.mp4"}, {kClip, "c.mp4"}});
  g_settings.SetPlayMode(1);  // REPEAT ALL
  Play(0);
  // The clip is one long GOP with a key frame at 10 s: the seek lands there.
  g_movieFrame->SetPosition(11 * kSecond);
  kestu::test::RunFor(500);
  TapOn(g_controlBar, g_controlBar->m_pNext);
  kestu::test::RunFor(1500);
  EXPECT_EQ(PlayingRow(), 1);
  EXPECT_TRUE(g_movieFrame->IsMediaOpen());
  EXPECT_GE(g_playListDlg->Store().GetCurrent().GetEntry(0)->m_iResume, 9) << "the entry left keeps its place";
  EXPECT_TRUE(OnBar(g_controlBar->m_pPause)) << "a fresh file plays";
  TapOn(g_controlBar, g_controlBar->m_pPrevious);
  kestu::test::RunFor(1500);
  EXPECT_EQ(PlayingRow(), 0);
  TapOn(g_controlBar, g_controlBar->m_pPrevious);
  kestu::test::RunFor(1500);
  EXPECT_EQ(PlayingRow(), 2) << "REPEAT ALL wraps to the last entry";
  Key(g_movieFrame->m_hWnd, VK_NEXT);
  kestu::test::RunFor(1500);
  EXPECT_EQ(PlayingRow(), 0) << "Page Down is next";
  Key(g_movieFrame->m_hWnd, VK_PRIOR);
  kestu::test::RunFor(1500);
  EXPECT_EQ(PlayingRow(), 2) << "Page Up is previous";

  // "PLAY ALL" past the last entry stops, as that entry's end would, and the camera comes back.
  g_settings.SetPlayMode(0);
  TapOn(g_controlBar, g_controlBar->m_pNext);
  EXPECT_FALSE(g_movieFrame->IsMediaOpen());
  kestu::test::RunFor(6000);
  EXPECT_EQ(g_movieFrame->GetCurrentResolution(), g_settings.GetCameraResolution());
}

TEST_F(TouchControls, AFileThatCannotPlayIsNamedAndAListOfThemEndsOnThePanel) {
  Start();
  AddEntries({{kClip, "a-good.mp4"}, {kBroken, "b-broken.avi"}, {kBroken, "c-worse.avi"}});
  g_settings.SetPlayMode(0);
  Play(0);
  // Next lands on a file that will not open: it is named, skipped, and the one after it fails too.
  TapOn(g_controlBar, g_controlBar->m_pNext);
  ASSERT_TRUE(Visible(g_notice));
  EXPECT_FALSE(g_notice->IsVolumeShown());
  EXPECT_EQ(Narrow(g_notice->GetText()), "Cannot play c-worse.avi");
  SaveShot("touch-cannot-play.png");
  EXPECT_FALSE(g_movieFrame->IsMediaOpen());
  // The list stopped on failures: its panel is back, not a black screen, and the camera waits for it.
  EXPECT_TRUE(Visible(g_playListDlg));
  kestu::test::RunFor(1000);
  EXPECT_TRUE(Visible(g_notice));
  kestu::test::RunFor(1200);
  EXPECT_FALSE(Visible(g_notice)) << "about two seconds";
  kestu::test::RunFor(3000);
  EXPECT_EQ(g_movieFrame->GetRequestedResolution(), -1) << "no camera under the panel";
  EXPECT_FALSE(Visible(g_mainWindow->GetFrames().pConnecting));
  // The panel closed with nothing playing: the camera opens at the resolution it had.
  TapOn(g_playListDlg, g_playListDlg->m_pClose);
  kestu::test::RunFor(6000);
  EXPECT_EQ(g_movieFrame->GetCurrentResolution(), g_settings.GetCameraResolution());
  EXPECT_TRUE(OnBar(g_controlBar->m_pShutter));
}

TEST_F(TouchControls, SettingsOverTheListStayInFrontWhenTheNextEntryStarts) {
  // The next entry comes by the next key's way or by skipping one that will not open; either way the list is
  // shown again for the new file, and must not cover the settings the user has open over it.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    int lands;
  } cases[] = {
      {"next", {{kClip, "a.mp4"}, {kClip, "b.mp4"}}, 1},
      {"past a broken entry", {{kClip, "a.mp4"}, {kBroken, "b.avi"}, {kClip, "c.mp4"}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    AddEntries(c.files);
    g_settings.SetPlayMode(1);  // REPEAT ALL
    Play(0);
    auto* settings = static_cast<CDlgSetting*>(g_mainWindow->GetFrames().pSetting);
    TapOn(g_controlBar, g_controlBar->m_pPlayList);
    ASSERT_TRUE(Visible(g_playListDlg));
    TapOn(g_titleBar, g_titleBar->m_pSettings);
    ASSERT_TRUE(Visible(settings));
    g_playListPanel->StepEntry(1);
    kestu::test::RunFor(1500);
    EXPECT_EQ(PlayingRow(), c.lands);
    EXPECT_TRUE(Visible(settings));
    // The settings' own Close still takes the tap, rather than the list row beneath it.
    TapOn(settings, settings->m_pClose);
    EXPECT_FALSE(Visible(settings)) << "the tap went to the panel in front of the settings";
    EXPECT_TRUE(Visible(g_playListDlg));
    m_run.reset();
  }
}

TEST_F(TouchControls, TheCameraComesBackAfterEveryWayPlaybackStops) {
  Start();
  AddEntries({{kClip, "a.mp4"}});
  g_settings.SetPlayMode(0);
  g_settings.SetCameraResolution(1);
  struct Way {
    const char* name;
    void (*stop)();
    int resolution;  // the row the camera comes back at
  };
  const Way ways[] = {
      {"stop key", [] { TapOn(g_controlBar, g_controlBar->m_pStop); }, 1},
      {"resolution I tapped while playing", [] { TapOn(g_controlBar, g_controlBar->m_pResolution[0]); }, 0},
      {"Space then stop", [] {
         Key(g_movieFrame->m_hWnd, VK_SPACE);
         TapOn(g_controlBar, g_controlBar->m_pStop);
       }, 0},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Play(0);
    ASSERT_TRUE(g_movieFrame->IsMediaOpen());
    EXPECT_EQ(g_movieFrame->GetCurrentResolution(), -1) << "the file closed the camera";
    way.stop();
    EXPECT_FALSE(g_movieFrame->IsMediaOpen());
    EXPECT_FALSE(OnBar(g_controlBar->m_pPause)) << "no pause key left behind";
    EXPECT_TRUE(OnBar(g_controlBar->m_pPlay));
    kestu::test::RunFor(6000);
    EXPECT_EQ(g_movieFrame->GetCurrentResolution(), way.resolution);
    EXPECT_TRUE(OnBar(g_controlBar->m_pShutter));
    EXPECT_FALSE(OnBar(g_controlBar->m_pStop));
  }
}

TEST_F(TouchControls, TheCameraComesBackWhenTheListPlaysToItsEnd) {
  // Files play in real time, and the clock is kept in pace with them below: played as fast as they decode,
  // the second entry could open and end within one pump, before the clock passed its first second, which
  // makes its end a failure.
  Start();
  AddEntries({{kClip, "a.mp4"}, {kClip, "b.mp4"}});
  g_settings.SetPlayMode(0);
  ASSERT_EQ(g_playListPanel->PlayEntry(0, 0), 1);
  // The pipeline outruns the clock; past the first second its end counts as an end, not a failure.
  Sleep(1001);
  std::vector<int> rows;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (g_movieFrame->IsMediaOpen() && std::chrono::steady_clock::now() < deadline) {
    if (rows.empty() || rows.back() != PlayingRow()) {
      rows.push_back(PlayingRow());
      Sleep(1001);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kestu::test::RunFor(10);
    kestu::test::PumpUntilIdle();
  }
  ASSERT_FALSE(g_movieFrame->IsMediaOpen()) << "the list did not end";
  EXPECT_EQ(rows, (std::vector<int>{0, 1}));
  EXPECT_EQ(g_playListDlg->Store().GetCurrent().GetEntry(1)->m_iResume, -1) << "played to its end";
  kestu::test::RunFor(6000);
  EXPECT_EQ(g_movieFrame->GetCurrentResolution(), g_settings.GetCameraResolution());
  EXPECT_TRUE(OnBar(g_controlBar->m_pShutter));
}

TEST_F(TouchControls, AFileThatBreaksOffWhilePlayingIsNamedAndTheListComesBack) {
  kestu::PlatformConfigOverride("media", "sync", "off");
  Start();
  AddEntries({{kClip, "cut.mp4"}});
  g_settings.SetPlayMode(1);  // REPEAT ALL: a one-entry list that fails stops at once
  ASSERT_EQ(g_playListPanel->PlayEntry(0, 0), 1);
  g_mainWindow->StepViewMode();  // watched in the full view, where no bar shows
  ASSERT_NE(g_mainWindow->GetViewMode(), 0);
  // Cut off in its middle while it plays, as when the card it is on goes: it ends in an error.
  const fs::path cut = m_media / "cut.mp4";
  fs::resize_file(cut, fs::file_size(cut) / 2);
  Sleep(1001);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (g_movieFrame->IsMediaOpen() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kestu::test::RunFor(10);
    kestu::test::PumpUntilIdle();
  }
  ASSERT_FALSE(g_movieFrame->IsMediaOpen()) << "the cut file did not end";
  ASSERT_TRUE(Visible(g_notice));
  EXPECT_EQ(Narrow(g_notice->GetText()), "Cannot play cut.mp4");
  EXPECT_EQ(g_mainWindow->GetViewMode(), 0);
  EXPECT_TRUE(Visible(g_playListDlg)) << "stopped on a failure: the list, not an empty movie area";
}

TEST_F(TouchControls, PlayWithNothingToPlayOpensTheList) {
  Start();
  AddEntries({{kClip, "a.mp4"}});
  Play(0);
  TapOn(g_controlBar, g_controlBar->m_pStop);
  ASSERT_TRUE(OnBar(g_controlBar->m_pPlay));
  // Play starts the list's cursor entry again ...
  TapOn(g_controlBar, g_controlBar->m_pPlay);
  EXPECT_TRUE(g_movieFrame->IsMediaOpen());
  if (g_mainWindow->GetViewMode() != 0) g_mainWindow->StepViewMode();
  TapOn(g_controlBar, g_controlBar->m_pStop);
  // ... and with the list emptied there is nothing to start: the list opens to choose from.
  ASSERT_TRUE(g_playListDlg->Store().ClearCurrentList());
  kestu::test::RunFor(6000);
  TapOn(g_controlBar, g_controlBar->m_pPlay);
  EXPECT_FALSE(g_movieFrame->IsMediaOpen());
  EXPECT_TRUE(Visible(g_playListDlg));
}

// The file's name under the music picture stays in sight in both views: above the control bar and its seek
// row while the bars are shown, at the foot of the screen without them.
TEST_F(TouchControls, AnAudioFileShowsItsNameAboveTheBarsInEitherView) {
  Start();
  AddEntries({{"media/tone.mp3", "Evening song.mp3"}});
  Play(0);
  ASSERT_TRUE(g_movieFrame->ShowsMusicPicture());
  auto whiteRows = [](int top, int bottom) {
    int white = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 24; x < 776; ++x) white += kestu::test::ScreenPixel(x, y) == RGB(255, 255, 255);
    return white;
  };
  kestu::test::PumpUntilIdle();
  SaveShot("touch-music-picture-normal.png");
  const int barTop = 480 - kControlBarHeight - 16;
  EXPECT_GT(whiteRows(60, barTop), 100) << "the name is drawn between the title bar and the seek row";
  g_mainWindow->StepViewMode();
  kestu::test::RunFor(300);
  SaveShot("touch-music-picture-full.png");
  EXPECT_GT(whiteRows(barTop, 480), 100) << "without the bars the name sits at the foot of the screen";
  g_mainWindow->StepViewMode();
  kestu::test::RunFor(300);
  EXPECT_GT(whiteRows(60, barTop), 100) << "and goes back above the bars with them";
}

TEST_F(TouchControls, PanelsCanPutANoticeOnTheScreen) {
  Start("none");
  ASSERT_NE(g_playbackFrames, nullptr);
  g_playbackFrames->ShowNotice(u"3 files were not added: the list is full", kListNoticeMs);
  ASSERT_TRUE(Visible(g_notice));
  EXPECT_EQ(Narrow(g_notice->GetText()), "3 files were not added: the list is full");
  EXPECT_EQ(Narrow(g_notice->m_pText->m_pszText), "3 files were not added: the list is full") << "the first notice of a run is whole";
  // Centred between the title bar and the control bar.
  const RECT rc = WindowRect(g_notice);
  EXPECT_EQ(std::vector<LONG>({rc.left, rc.top, rc.right, rc.bottom}), std::vector<LONG>({190, 183, 610, 283}));
  SaveShot("touch-list-notice.png");
  // A name too long for the box loses its middle, not what happened or the file's ending.
  const std::u16string name(200, u'x');
  g_controlBar->ShowCannotPlay((u"C:\\media\\" + name + u".mp4").c_str());
  EXPECT_EQ(Narrow(g_notice->GetText()), "Cannot play " + Narrow(name) + ".mp4");
  const std::string shown = Narrow(g_notice->m_pText->m_pszText);
  EXPECT_EQ(shown.substr(0, 15), "Cannot play xxx");
  EXPECT_NE(shown.find("..."), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 7), "xxx.mp4");
  EXPECT_LT(shown.size(), 80u);
  SaveShot("touch-long-notice.png");
  // A tap hides it early.
  kestu::test::RunFor(1000);
  kestu::test::Tap(400, 233);
  kestu::test::PumpUntilIdle();
  EXPECT_FALSE(Visible(g_notice));
}

}  // namespace
