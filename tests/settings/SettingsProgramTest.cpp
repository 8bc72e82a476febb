// The settings panel in a whole program run (headless host, manual clock): shown over the movie area of the
// real main window, stepped by taps, and the settings file written at exit holding the changed values.
#include "app/AppGlobals.h"
#include "app/startup/AppObjects.h"
#include "app/startup/EntryPoint.h"
#include "foundation/FoundationGlobals.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "settings/CDlgSetting.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Utf16LeLines(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

TEST(SettingsProgramTest, StepsShownOverTheMovieAreaAreWrittenAtExit) {
  kestu::PlatformConfigOverride("host", "type", "headless");
  kestu::PlatformConfigOverride("devices", "sysfs", "/nonexistent");
  kestu::PlatformConfigOverride("devices", "sim_camera", "none");
  kestu::PlatformConfigOverride("camera", "source", "none");
  kestu::test::UseHeadlessHost();
  const fs::path appFolder = fs::path(kestu::test::TestRoot()) / "home" / "program";
  fs::remove_all(appFolder);
  fs::create_directories(appFolder);

  auto objects = std::make_unique<AppObjects>();
  ASSERT_EQ(InitializeProcess(), 1);
  HWND hMain = CreateMainWindow(objects->MainWindow(), nullptr);
  ASSERT_NE(hMain, nullptr);
  ShowMainWindow(objects->MainWindow(), hMain);
  kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\program");
  // Past the start-up tick and the camera's open attempts, so the connecting notice is gone.
  kestu::test::RunFor(15000);

  CDlgSetting* panel = g_settingPanel;
  ASSERT_NE(panel, nullptr);
  ASSERT_FALSE(IsWindowVisible(panel->m_hWnd));
  panel->Show(TRUE, 1, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
  RECT rc{};
  GetWindowRect(panel->m_hWnd, &rc);
  EXPECT_EQ(std::vector<LONG>({rc.left, rc.top, rc.right, rc.bottom}), std::vector<LONG>({0, 60, 800, 407}));

  auto tap = [&](const CEkEasyWnd* w) {
    kestu::test::RunFor(1000);
    kestu::test::Tap(rc.left + (w->m_rcAbs.left + w->m_rcAbs.right) / 2, rc.top + (w->m_rcAbs.top + w->m_rcAbs.bottom) / 2);
    kestu::test::PumpUntilIdle();
  };
  tap(panel->m_rows[CDlgSetting::kPlayMode].pRight);
  tap(panel->m_rows[CDlgSetting::kSkip].pRight);
  tap(panel->m_rows[CDlgSetting::kContinue].pLeft);
  tap(panel->m_pCaptionTab);
  tap(panel->m_rows[CDlgSetting::kSync].pLeft);
  tap(panel->m_rows[CDlgSetting::kFontSize].pRight);
  tap(panel->m_rows[CDlgSetting::kFontColor].pLeft);
  fs::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/settings-over-movie-area.png"));
  tap(panel->m_pClose);
  EXPECT_FALSE(IsWindowVisible(panel->m_hWnd));

  PostMessage(hMain, WM_CLOSE, 0, 0);
  EXPECT_EQ(FinishRun(RunMessageLoop()), 0);
  objects.reset();
  std::ifstream in(appFolder / "config" / "kestuCam.cfg", std::ios::binary);
  const std::string written(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(written, Utf16LeLines("|.soft_volume|100\r\n|cam.play_mode|0\r\n|cam.save_mode|0\r\n"
                                  "|player.play_mode|2\r\n|player.skip|11\r\n|player.continue|1\r\n"
                                  "|caption.font_size|3\r\n|caption.font_color|14\r\n"));
  kestu::PlatformConfigOverride("camera", "source", "");
}

}  // namespace
