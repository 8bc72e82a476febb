// The title bar in the whole program (headless host, manual clock): its layout, minimise, and the exit
// button that ends the program with the camera's power put back and the settings written.
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/DevicePlatform.h"
#include "program/startup/AppObjects.h"
#include "program/startup/EntryPoint.h"
#include "foundation/FoundationGlobals.h"
#include "frames/CWFrameTitleBar.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/camera/AviHeader.h"
#include "platform/devices/CameraPowerState.h"
#include "platform/devices/SimulatedCamera.h"
#include "platform/host/TestDriver.h"
#include "platform/sys/SpecialFolders.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "tests/platform/devices/DeviceTestEnv.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kAtomTouchpad[] = "ACPI\\PNP0F30\\4&9BB277B&0";

// The program from its start to the end of its message loop, with the camera powered through
// "Atom_Control.dll" (the simulated camera appears 1.5 s after the switch).
class TitleBar : public ::testing::Test {
 protected:
  void SetUp() override {
    kestu::test::WriteDevicePlatformIni({"[devices]", "sim_camera = off", "sim_camera_delay = 1500"});
    fs::remove_all(kestu::test::TestRoot() + "/runtime/kestu-devices");
    kestu::SimulatedCameraReset();
    kestu::PlatformConfigOverride("host", "type", "headless");
    kestu::PlatformConfigOverride("devices", "sysfs", "/nonexistent");
    kestu::PlatformConfigOverride("devices", "simulated", kAtomTouchpad);
    kestu::PlatformConfigOverride("devices", "enum_cost_ms", "1");
    kestu::PlatformConfigOverride("camera", "source", "simulated");
    kestu::test::UseHeadlessHost();
    kestu::SetMonitors({RECT{0, 0, 800, 480}});
    m_appFolder = fs::path(kestu::test::TestRoot()) / "home" / "program";
    fs::remove_all(m_appFolder);
    fs::create_directories(m_appFolder);
    m_objects = std::make_unique<AppObjects>();
    ASSERT_EQ(InitializeProcess(), 1);
    m_hWnd = CreateMainWindow(m_objects->MainWindow(), nullptr);
    ASSERT_NE(m_hWnd, nullptr);
    ShowMainWindow(m_objects->MainWindow(), m_hWnd);
    kestu::test::PumpUntilIdle();
    // The settings land under the test's home.
    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\program");
  }
  void TearDown() override {
    if (m_hWnd) {
      PostMessage(m_hWnd, WM_CLOSE, 0, 0);
      RunLoop();
    }
    m_objects.reset();
    kestu::PlatformConfigOverride("devices", "simulated", "");
    kestu::PlatformConfigOverride("camera", "source", "");
    kestu::test::WriteDevicePlatformIni();
  }

  // The program's loop up to its quit message; the exit code.
  int RunLoop() {
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    m_hWnd = nullptr;
    return FinishRun(static_cast<int>(msg.wParam));
  }

  // Screen point of a title bar widget's centre.
  static POINT Centre(CEkEasyWnd* widget) {
    return POINT{(widget->m_rcAbs.left + widget->m_rcAbs.right) / 2, (widget->m_rcAbs.top + widget->m_rcAbs.bottom) / 2};
  }

  std::unique_ptr<AppObjects> m_objects;
  HWND m_hWnd = nullptr;
  fs::path m_appFolder;
};

TEST_F(TitleBar, WidgetsOnAn800PixelScreen) {
  CWFrameTitleBar* bar = g_titleBar;
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->m_pExit, nullptr);
  const struct {
    const char* name;
    CEkEasyWnd* widget;
    RECT place;
  } cases[] = {
      {"left background", bar->m_pLeftBack, {0, 0, 685, 60}},
      {"right background", bar->m_pRightBack, {685, 0, 800, 60}},
      {"version", bar->m_pVersion, {180, 22, 300, 52}},
      {"minimise", bar->m_pMinimize, {691, 6, 739, 54}},
      {"exit", bar->m_pExit, {745, 6, 793, 54}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT& r = c.widget->m_rcAbs;
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.place.left, c.place.top, c.place.right, c.place.bottom}));
  }
  EXPECT_EQ(kestu::WideToUtf8(bar->m_pVersion->m_pszText), "Ver. 2.0.3");
  // The skin covers the top band: neither black nor the main window's own blue shows there.
  for (int x : {20, 400, 700, 790}) {
    const COLORREF pixel = kestu::test::ScreenPixel(x, 3);
    EXPECT_NE(pixel, 0u) << x;
    EXPECT_NE(pixel, RGB(8, 36, 107)) << x;
  }
}

TEST_F(TitleBar, MinimiseOnlyOnARelease) {
  CWFrameTitleBar* bar = g_titleBar;
  const POINT minimise = Centre(bar->m_pMinimize);
  kestu::test::Press(minimise.x, minimise.y);
  kestu::test::Release(minimise.x - 60, minimise.y);
  kestu::test::PumpUntilIdle();
  EXPECT_FALSE(IsIconic(m_hWnd)) << "released outside";
  kestu::test::RunFor(1000);
  kestu::test::Tap(minimise.x, minimise.y);
  kestu::test::PumpUntilIdle();
  EXPECT_TRUE(IsIconic(m_hWnd));
}

TEST_F(TitleBar, ExitFinishesTheClipRestoresThePowerAndEndsTheProgram) {
  // Start-up: the camera is switched on, appears, opens and settles into the preview.
  kestu::test::RunFor(1500 + kCameraSettleMs + 500);
  ASSERT_EQ(g_movieFrame->GetCurrentResolution(), g_settings.GetCameraResolution());
  ASSERT_EQ(kestu::ReadCameraPowerState()->power, 1);
  g_movieFrame->StartRecording();
  kestu::test::RunFor(2000);
  ASSERT_TRUE(g_movieFrame->IsRecording());

  const POINT exit = Centre(g_titleBar->m_pExit);
  kestu::test::Tap(exit.x, exit.y);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_FALSE(g_movieFrame->IsRecording());
  // The camera was off when the program started, so the exit switched it off again.
  EXPECT_EQ(kestu::ReadCameraPowerState()->power, 0);
  EXPECT_EQ(IsDevicePresent(kCameraDeviceId), 0);
  EXPECT_TRUE(fs::exists(m_appFolder / "config" / "kestuCam.cfg"));
  const fs::path folder = kestu::SpecialFolderLinuxPath(5).value_or("/nonexistent") + "/My Kestu/kestuCam";
  int clips = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".avi") continue;
    ++clips;
    const auto info = kestu::ReadAviVideoInfo(entry.path().string());
    ASSERT_TRUE(info) << entry.path();
    EXPECT_GT(info->length, 12u);
    EXPECT_STREQ(info->compression, "XVID");
  }
  EXPECT_EQ(clips, 1);
  fs::remove_all(folder);
}

}  // namespace
