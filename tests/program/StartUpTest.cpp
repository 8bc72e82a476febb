// The program's start-up, run and orderly shutdown in process: headless host, manual clock.
#include "app/AppGlobals.h"
#include "app/DevicePlatform.h"
#include "foundation/FoundationGlobals.h"
#include "frames/CWFrameControlBar.h"
#include "library/CDlgPlayList.h"
#include "library/PlaybackLinks.h"
#include "mediainfo/CDlgMediaInfo.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/sys/Drives.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "program/startup/AppObjects.h"
#include "program/startup/EntryPoint.h"
#include "settings/CDlgSetting.h"
#include "tests/support/SkinPixels.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A pixel of a window's own surface as 0xRRGGBB.
uint32_t SurfacePixel(HWND hWnd, int x, int y) {
  pixman_image_t* surface = kestu::WindowSurface(hWnd);
  if (!surface) return 0xFFFFFFFFu;
  const uint32_t* row = pixman_image_get_data(surface) + y * (pixman_image_get_stride(surface) / 4);
  return row[x] & 0xFFFFFF;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A program run: the process-wide objects, start-up up to the loop, and at the end the close request,
// the loop and what follows it, so that each run leaves COM, the windows and the screen saver as it found
// them. The program folder is moved under the test's home once the window is up, so that the settings
// land there.
class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    kestu::PlatformConfigOverride("host", "type", "headless");
    kestu::PlatformConfigOverride("devices", "sysfs", "/nonexistent");
    kestu::PlatformConfigOverride("devices", "sim_camera", "none");
    kestu::PlatformConfigOverride("devices", "enum_cost_ms", "1");
    kestu::PlatformConfigOverride("media", "audio", "null");
    kestu::test::UseHeadlessHost();
    m_appFolder = fs::path(kestu::test::TestRoot()) / "home" / "program";
    fs::remove_all(m_appFolder);
    fs::create_directories(m_appFolder);
  }
  void TearDown() override {
    if (m_hWnd) Stop();
    kestu::SetMonitors({RECT{0, 0, 800, 480}});
    kestu::PlatformConfigOverride("devices", "simulated", "");
  }

  void Start(int width = 800, int height = 480) {
    kestu::SetMonitors({RECT{0, 0, width, height}});
    m_objects = std::make_unique<AppObjects>();
    ASSERT_EQ(HandOverToRunningInstance(m_objects->Guard()), 0);
    ASSERT_EQ(InitializeProcess(), 1);
    m_startFolder = g_appFolder;
    m_hWnd = CreateMainWindow(m_objects->MainWindow(), nullptr);
    ASSERT_NE(m_hWnd, nullptr);
    m_exStyleAtCreation = static_cast<DWORD>(GetWindowLong(m_hWnd, GWL_EXSTYLE));
    ShowMainWindow(m_objects->MainWindow(), m_hWnd);
    m_focusAfterShow = GetFocus();
    kestu::test::PumpUntilIdle();
    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\program");
  }

  // Close request, loop and exit steps; returns the exit code and records the main window's messages.
  int Stop() {
    PostMessage(m_hWnd, WM_CLOSE, 0, 0);
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
      if (msg.hwnd == m_hWnd && (msg.message == WM_CLOSE || msg.message == WM_DESTROY))
        m_closeMessages.push_back(msg.message);
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    m_hWnd = nullptr;
    int code = FinishRun(static_cast<int>(msg.wParam));
    m_objects.reset();
    return code;
  }

  std::unique_ptr<AppObjects> m_objects;
  HWND m_hWnd = nullptr;
  DWORD m_exStyleAtCreation = 0;
  HWND m_focusAfterShow = nullptr;
  std::u16string m_startFolder;
  std::vector<UINT> m_closeMessages;
  fs::path m_appFolder;
};

TEST_F(ProgramRun, StartUpBuildsTheWindowAndItsFramesInOrder) {
  Start();
  // The program folder is the running file's folder, as a Windows path on a mapped drive.
  auto folder = kestu::WindowsToLinuxPath(m_startFolder);
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(fs::canonical(*folder), fs::canonical("/proc/self/exe").parent_path());
  EXPECT_EQ(g_maxVolume, 100);
  EXPECT_EQ(g_hMainWnd, m_hWnd);
  EXPECT_FALSE(kestu::ScreenSaverActive());
  // A suspend is refused only while media is open; the camera preview alone allows it.
  EXPECT_EQ(SendMessage(m_hWnd, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), 0);
  fs::copy_file(fs::path(KESTU_TEST_DATA) / "media" / "clip-h264-aac.mp4", m_appFolder / "clip.mp4");
  ASSERT_EQ(g_movieFrame->OpenMedia(nullptr, nullptr, u"C:\\program\\clip.mp4", 0, 0, 0), 1);
  EXPECT_EQ(SendMessage(m_hWnd, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), BROADCAST_QUERY_DENY);
  EXPECT_EQ(SendMessage(m_hWnd, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 0);
  g_movieFrame->CloseMedia();

  // Each frame window is owned by the one the stacking needs: an owned window stays above its owner.
  const struct {
    const WCHAR* className;
    const WCHAR* ownerClass;
  } frames[] = {
      {u"WFrameMovie", u"kestuCam"},         {u"WFrameCaption", u"WFrameMovie"},
      {u"WFrameControlBar", u"WFrameCaption"}, {u"WFrameTitleBar", u"WFrameControlBar"},
      {u"DlgPlayList", u"WFrameTitleBar"},   {u"DlgUserList", u"DlgPlayList"},
      {u"DlgFileBrowser", u"DlgPlayList"},   {u"DlgMediaInfo", u"DlgFileBrowser"},
      {u"DlgSetting", u"DlgFileBrowser"},    {u"DlgDualIcon", u"DlgFileBrowser"},
      {u"DlgConnecting", u"DlgDualIcon"},    {u"DlgNotice", u"DlgConnecting"},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(kestu::WideToUtf8(f.className));
    HWND hWnd = FindWindow(f.className, f.className);
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(GetWindow(hWnd, GW_OWNER), FindWindow(f.ownerClass, nullptr));
  }
  // The window's own picture: the blue top band, black below it.
  EXPECT_EQ(SurfacePixel(m_hWnd, 400, 30), 0x08246Bu);
  EXPECT_EQ(SurfacePixel(m_hWnd, 400, 61), 0x000000u);
  EXPECT_EQ(SurfacePixel(m_hWnd, 799, 479), 0x000000u);
  // The normal view: title bar, control bar and connecting notice shown; the panels hidden.
  EXPECT_TRUE(IsWindowVisible(FindWindow(u"WFrameTitleBar", nullptr)));
  EXPECT_TRUE(IsWindowVisible(FindWindow(u"WFrameControlBar", nullptr)));
  EXPECT_TRUE(IsWindowVisible(FindWindow(u"DlgConnecting", nullptr)));
  EXPECT_FALSE(IsWindowVisible(FindWindow(u"DlgPlayList", nullptr)));
  RECT rc{};
  GetWindowRect(FindWindow(u"DlgConnecting", nullptr), &rc);
  EXPECT_TRUE(SameRect(rc, RECT{0, 60, 800, 480 - 57}));
}

TEST_F(ProgramRun, TopmostAtCreationOnlyOnSmallScreensAndNotAfterTheFirstShow) {
  const struct {
    int width, height;
    bool topmostAtCreation;
  } cases[] = {{800, 480, true}, {480, 800, true}, {1024, 768, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Start(c.width, c.height);
    EXPECT_EQ((m_exStyleAtCreation & WS_EX_TOPMOST) != 0, c.topmostAtCreation);
    EXPECT_EQ(GetWindowLong(m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(IsWindowVisible(m_hWnd));
    EXPECT_EQ(m_focusAfterShow, m_hWnd);
    RECT rc{};
    GetWindowRect(m_hWnd, &rc);
    EXPECT_TRUE(SameRect(rc, RECT{0, 0, c.width, c.height}));
    EXPECT_EQ(Stop(), 0);
  }
}

TEST_F(ProgramRun, CloseRequestEndsTheLoopAndWritesTheSettings) {
  Start();
  // Past the start-up tick: the camera power wait runs out on the manual clock without a camera.
  kestu::test::RunFor(6000);
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(m_closeMessages, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_TRUE(kestu::ScreenSaverActive());
  EXPECT_EQ(ReadBytes(m_appFolder / "config" / "kestuCam.cfg"),
            ReadBytes(fs::path(KESTU_TEST_DATA) / "app" / "kestuCam.cfg"));
}

// The first screen makes the pictures it shows and no others: a hidden panel's box has its size but no pixels
// until the panel is first shown, and then the screen shows the skin bitmap whole.
TEST_F(ProgramRun, HiddenPanelsMakeTheirPicturesWhenFirstShown) {
  Start();
  auto pixelsMade = [](const CEkEasyWnd* widget) {
    BITMAP bm{};
    const auto* icon = static_cast<const CEkEasyIcon*>(widget);
    return GetObject(icon->m_hBitmap, sizeof bm, &bm) == static_cast<int>(sizeof bm) && bm.bmBits != nullptr;
  };
  EXPECT_TRUE(pixelsMade(g_controlBar->m_pMainBar)) << "shown on the first screen";
  // The control bar's play and stop refresh the settings panel's values while it is hidden.
  RefreshSettingsPanel();
  kestu::test::PumpUntilIdle();
  // Each panel's box and its Close button, both skin bitmaps: the box's corner and the whole button are bare.
  const struct {
    CEkFrameWnd* panel;
    const CEkEasyWnd* close;
    int boxId, closeId;
  } panels[] = {{g_settingPanel, g_settingPanel->m_pClose, 14000, 14001},
                {g_mediaInfo, g_mediaInfo->m_pClose, 15000, 15003}};
  for (const auto& p : panels) {
    SCOPED_TRACE(p.boxId);
    const CEkEasyWnd* box = p.panel->m_pRoot.get();
    EXPECT_FALSE(pixelsMade(box));
    EXPECT_FALSE(pixelsMade(p.close));
    p.panel->Show(TRUE, 1, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    EXPECT_TRUE(pixelsMade(box));
    RECT rc{};
    GetWindowRect(p.panel->m_hWnd, &rc);
    const RECT b = box->m_rcAbs, c = p.close->m_rcAbs;
    EXPECT_EQ(kestu::test::ScreenPixelsDifferingFromBitmap(nullptr, p.boxId, rc.left + b.left, rc.top + b.top, 16, 16, 1),
              0);
    EXPECT_EQ(kestu::test::ScreenPixelsDifferingFromBitmap(nullptr, p.closeId, rc.left + c.left, rc.top + c.top,
                                                          c.right - c.left, c.bottom - c.top, 1),
              0);
    p.panel->Show(FALSE, 0, nullptr);
    kestu::test::PumpUntilIdle();
  }
}

TEST_F(ProgramRun, SecondStartRestoresTheRunningWindow) {
  Start();
  ShowWindow(m_hWnd, SW_MINIMIZE);
  kestu::test::PumpUntilIdle();
  ASSERT_TRUE(IsIconic(m_hWnd));
  CEkSingleInstance second(kSingleInstanceName);
  EXPECT_EQ(HandOverToRunningInstance(second), 1);
  kestu::test::PumpUntilIdle();
  EXPECT_FALSE(IsIconic(m_hWnd));
  EXPECT_TRUE(IsWindowVisible(m_hWnd));
  EXPECT_EQ(GetForegroundWindow(), m_hWnd);
  EXPECT_EQ(GetFocus(), m_hWnd);
  EXPECT_EQ(FindWindow(kMainWindowClass, nullptr), m_hWnd);
}

}  // namespace

namespace {

// A press and release on the main window itself at client point (x, y), a second apart so no two taps
// make a double tap.
void TapMainWindow(HWND hWnd, int x, int y) {
  SendMessage(hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
  SendMessage(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  kestu::test::PumpUntilIdle();
  kestu::test::RunFor(1000);
}

TEST_F(ProgramRun, TapBetweenTheBarsTogglesTheFullView) {
  Start();
  CkestuCamWnd& wnd = m_objects->MainWindow();
  kestu::test::RunFor(6000);  // past the start-up tick
  const struct {
    int y;
    bool toggles;
  } taps[] = {{30, false}, {60, false}, {61, true}, {240, true}, {406, true}, {407, false}, {470, false}};
  for (const auto& t : taps) {
    SCOPED_TRACE("y = " + std::to_string(t.y));
    const int before = wnd.GetViewMode();
    TapMainWindow(m_hWnd, 400, t.y);
    EXPECT_EQ(wnd.GetViewMode(), t.toggles ? 1 - before : before);
  }
  // Three toggles end in the full view (an 800x480 screen: mode 1): the bars hidden, the window topmost.
  ASSERT_EQ(wnd.GetViewMode(), 1);
  EXPECT_FALSE(IsWindowVisible(FindWindow(u"WFrameTitleBar", nullptr)));
  EXPECT_FALSE(IsWindowVisible(FindWindow(u"WFrameControlBar", nullptr)));
  EXPECT_NE(GetWindowLong(m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // Back in the normal view the bars return.
  TapMainWindow(m_hWnd, 400, 240);
  ASSERT_EQ(wnd.GetViewMode(), 0);
  EXPECT_TRUE(IsWindowVisible(FindWindow(u"WFrameTitleBar", nullptr)));
  EXPECT_TRUE(IsWindowVisible(FindWindow(u"WFrameControlBar", nullptr)));
}

TEST_F(ProgramRun, TapOnThePictureStepsTheViewAndADoubleTapStepsItTwice) {
  kestu::PlatformConfigOverride("camera", "source", "simulated");
  Start();
  CkestuCamWnd& wnd = m_objects->MainWindow();
  kestu::test::RunFor(20000);  // past the start-up tick and the camera's open and settle steps
  // Through the screen: with a camera picture the movie frame lies over the main window's middle.
  HWND movie = FindWindow(u"WFrameMovie", nullptr);
  ASSERT_NE(movie, nullptr);
  ASSERT_EQ(WindowFromPoint(POINT{400, 240}), movie);
  kestu::test::Tap(400, 240);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(wnd.GetViewMode(), 1);
  EXPECT_FALSE(IsWindowVisible(FindWindow(u"WFrameControlBar", nullptr)));
  RECT rc{};
  GetWindowRect(movie, &rc);
  EXPECT_TRUE(SameRect(rc, RECT{0, 0, 800, 480})) << "the picture fills the screen";
  kestu::test::RunFor(1000);
  // Two taps 200 ms apart in one spot: the first switches back to the normal view, the double tap it makes
  // with the second switches once more, so the view ends where it was.
  std::vector<int> modes;
  for (int i = 0; i < 2; ++i) {
    kestu::test::Tap(402, 243);
    kestu::test::PumpUntilIdle();
    modes.push_back(wnd.GetViewMode());
    kestu::test::RunFor(200);
  }
  EXPECT_EQ(modes, (std::vector<int>{0, 1}));
  EXPECT_FALSE(IsWindowVisible(FindWindow(u"WFrameControlBar", nullptr)));
  kestu::PlatformConfigOverride("camera", "source", "");
}

TEST_F(ProgramRun, FramesTakeTheirPlacesInBothViews) {
  kestu::PlatformConfigOverride("camera", "source", "simulated");
  Start();
  CkestuCamWnd& wnd = m_objects->MainWindow();
  kestu::test::RunFor(20000);
  const struct {
    const WCHAR* name;
    RECT normal;  // window rectangle in the normal view; empty when hidden there
    RECT full;    // and in the full view; empty when hidden
  } frames[] = {
      {u"WFrameTitleBar", {0, 0, 800, 60}, {}},
      {u"WFrameControlBar", {0, 407, 800, 480}, {}},
      {u"WFrameMovie", {0, 0, 800, 480}, {0, 0, 800, 480}},
  };
  for (int view : {0, 1}) {
    ASSERT_EQ(wnd.GetViewMode(), view);
    for (const auto& f : frames) {
      SCOPED_TRACE(kestu::WideToUtf8(f.name) + " in view " + std::to_string(view));
      HWND hWnd = FindWindow(f.name, nullptr);
      const RECT& want = view == 0 ? f.normal : f.full;
      const bool shown = want.right > want.left;
      EXPECT_EQ(IsWindowVisible(hWnd) != FALSE, shown);
      RECT rc{};
      GetWindowRect(hWnd, &rc);
      if (shown) {
        EXPECT_TRUE(SameRect(rc, want));
      }
    }
    wnd.StepViewMode();
  }
  kestu::PlatformConfigOverride("camera", "source", "");
}

TEST_F(ProgramRun, MinimiseOnXpPassesThroughTheFullViewAndRestoreBringsTheViewBack) {
  const WCHAR* const savedClass = g_osClass;
  const struct {
    const WCHAR* osClass;
    int viewAtMinimise;
    int viewWhileMinimised;
    int viewAfterRestore;
  } cases[] = {
      {u"XP", 0, 1, 0},
      {u"xp", 1, 1, 1},
      {u"Win7", 0, 0, 0},
      {u"Win7", 1, 1, 1},
  };
  Start();
  CkestuCamWnd& wnd = m_objects->MainWindow();
  kestu::test::RunFor(20000);
  for (const auto& c : cases) {
    SCOPED_TRACE(kestu::WideToUtf8(c.osClass) + " from view " + std::to_string(c.viewAtMinimise));
    g_osClass = c.osClass;
    if (wnd.GetViewMode() != c.viewAtMinimise) wnd.StepViewMode();
    SendMessage(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    kestu::test::PumpUntilIdle();
    EXPECT_EQ(wnd.GetViewMode(), c.viewWhileMinimised);
    EXPECT_TRUE(IsIconic(m_hWnd));
    // The second instance's restore request arrives the same way.
    SendMessage(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    kestu::test::PumpUntilIdle();
    EXPECT_EQ(wnd.GetViewMode(), c.viewAfterRestore);
    EXPECT_FALSE(IsIconic(m_hWnd));
    EXPECT_TRUE(IsWindowVisible(m_hWnd));
    RECT rc{};
    GetWindowRect(m_hWnd, &rc);
    EXPECT_TRUE(SameRect(rc, RECT{0, 0, 800, 480}));
  }
  g_osClass = savedClass;
}

TEST_F(ProgramRun, RotationMovesTheFullViewAndKeepsTheNormalWindowInPlace) {
  Start();
  CkestuCamWnd& wnd = m_objects->MainWindow();
  kestu::test::RunFor(20000);
  RECT rc{};
  // Normal view: the window stays where it is.
  kestu::SetMonitors({RECT{0, 0, 480, 800}});
  kestu::test::RunFor(500);
  GetWindowRect(m_hWnd, &rc);
  EXPECT_TRUE(SameRect(rc, RECT{0, 0, 800, 480}));
  // Full view: the window follows the new screen, and leaving it uses the rotated normal rectangle.
  kestu::SetMonitors({RECT{0, 0, 800, 480}});
  kestu::test::RunFor(500);
  wnd.StepViewMode();
  ASSERT_EQ(wnd.GetViewMode(), 1);
  kestu::SetMonitors({RECT{0, 0, 480, 800}});
  kestu::test::RunFor(500);
  GetWindowRect(m_hWnd, &rc);
  EXPECT_TRUE(SameRect(rc, RECT{0, 0, 480, 800}));
  wnd.StepViewMode();
  GetWindowRect(m_hWnd, &rc);
  EXPECT_TRUE(SameRect(rc, RECT{0, 0, 480, 800})) << "the normal rectangle was turned with the screen";
  EXPECT_TRUE(IsWindowVisible(FindWindow(u"WFrameControlBar", nullptr)));
  RECT bar{};
  GetWindowRect(FindWindow(u"WFrameControlBar", nullptr), &bar);
  EXPECT_TRUE(SameRect(bar, RECT{0, 727, 480, 800}));
}

TEST_F(ProgramRun, FullViewGoesToTheSecondMonitorWithTheFloatingIconOnTheFirst) {
  Start();
  CkestuCamWnd& wnd = m_objects->MainWindow();
  kestu::test::RunFor(20000);
  kestu::SetMonitors({RECT{0, 0, 800, 480}, RECT{800, 0, 1824, 600}});
  kestu::test::RunFor(500);
  HWND icon = FindWindow(u"DlgDualIcon", nullptr);
  EXPECT_FALSE(IsWindowVisible(icon));
  wnd.StepViewMode();
  kestu::test::RunFor(500);  // the housekeeping tick puts the icon in its corner
  RECT rc{};
  GetWindowRect(m_hWnd, &rc);
  EXPECT_TRUE(SameRect(rc, RECT{800, 0, 1824, 600}));
  EXPECT_TRUE(IsWindowVisible(icon));
  GetWindowRect(icon, &rc);
  EXPECT_TRUE(SameRect(rc, RECT{752, 432, 794, 474})) << "42 x 42, 6 pixels from the work area's corner";
  wnd.StepViewMode();
  EXPECT_FALSE(IsWindowVisible(icon));
  GetWindowRect(m_hWnd, &rc);
  EXPECT_TRUE(SameRect(rc, RECT{0, 0, 800, 480}));
}

TEST_F(ProgramRun, CursorHidesTwelveTicksAfterTheLastTouch) {
  Start();
  kestu::test::RunFor(6000);
  RestartCursorTimeout();
  kestu::test::RunFor(250 * 10);
  EXPECT_TRUE(kestu::CurrentCursor().m_bVisible);
  kestu::test::RunFor(250 * 3);
  EXPECT_FALSE(kestu::CurrentCursor().m_bVisible);
  // The next touch brings it back.
  RestartCursorTimeout();
  kestu::test::RunFor(250);
  EXPECT_TRUE(kestu::CurrentCursor().m_bVisible);
}

}  // namespace

namespace {

TEST_F(ProgramRun, CloseDuringTheCameraPowerWaitStartsNoCamera) {
  Start();
  ASSERT_NE(g_movieFrame, nullptr);
  // The start-up tick waits for the camera's power and pumps messages meanwhile; a close request arrives
  // 100 ms into that wait.
  SetTimer(m_hWnd, 99, 100, [](HWND hWnd, UINT, std::uintptr_t id, DWORD) {
    KillTimer(hWnd, id);
    PostMessage(hWnd, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(g_movieFrame->GetRequestedResolution(), -1);
  EXPECT_FALSE(g_movieFrame->HasCapture());
  m_hWnd = nullptr;
  FinishRun(0);
}

// The start-up tick serves messages while it waits for the camera's power, so a user can start a file
// before the camera's turn comes. The file keeps playing and, at the close, its place is kept.
TEST_F(ProgramRun, FileStartedDuringTheCameraPowerWaitKeepsPlayingAndItsPlace) {
  // A pointing device whose controller library is missing: the wait runs its whole 5.5 s.
  kestu::PlatformConfigOverride("devices", "simulated", "ACPI\\PNP0F31\\4&BB42AC&0");
  Start();
  fs::copy_file(fs::path(KESTU_TEST_DATA) / "media" / "clip-100s-gop4.mp4", m_appFolder / "long.mp4");
  auto* panel = static_cast<CDlgPlayList*>(m_objects->MainWindow().GetFrames().pPlayList);
  ASSERT_NE(panel, nullptr);
  panel->Store().AppendEntries({{u"C:\\program\\long.mp4", u"long.mp4"}});
  // Half a second into the wait the user plays the entry, moves to 40 s and pauses.
  static int s_played;
  s_played = 0;
  SetTimer(m_hWnd, 99, 500, [](HWND hWnd, UINT, std::uintptr_t id, DWORD) {
    KillTimer(hWnd, id);
    s_played = g_playListPanel->PlayEntry(0, 0);
    g_movieFrame->SetPosition(40LL * 10000000);
    g_movieFrame->Pause();
  });
  kestu::test::RunFor(15000);  // past the wait and whatever the camera would do after it
  ASSERT_EQ(s_played, 1);
  ASSERT_TRUE(g_movieFrame->IsMediaOpen()) << "the camera's start closed the user's file";
  EXPECT_EQ(g_movieFrame->GetRequestedResolution(), -1);
  EXPECT_FALSE(IsWindowVisible(FindWindow(u"DlgConnecting", nullptr)));
  EXPECT_TRUE(IsWindowVisible(FindWindow(u"WFrameMovie", nullptr)));

  EXPECT_EQ(Stop(), 0);
  const std::string bytes = ReadBytes(m_appFolder / "config" / "Playlist(0).kestu");
  ASSERT_GE(bytes.size(), 2u);
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  const std::string lines = kestu::WideToUtf8(text);
  const size_t at = lines.find("|long.mp4|");
  ASSERT_NE(at, std::string::npos) << lines;
  const int resume = std::atoi(lines.c_str() + at + 10);
  EXPECT_GE(resume, 36) << lines;
  EXPECT_LE(resume, 40) << lines;
}

}  // namespace
