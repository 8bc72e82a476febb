#pragma once
// The whole program in process for panel tests: the process-wide objects, start-up up to the shown main
// window on the headless host without a camera (or with the simulated one), and at the end the close request, the loop and what follows
// it (the settings written). The program folder becomes C:\program once the window is up.

#include "program/startup/AppObjects.h"
#include "program/startup/EntryPoint.h"
#include "foundation/FoundationGlobals.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "tests/support/TestEnv.h"
#include "toolkit/CEkFrameWnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace kestu::test {

class ProgramRun {
 public:
  // camera: the [camera] source of the run, "none" or "simulated".
  explicit ProgramRun(const char* camera = "none") {
    PlatformConfigOverride("host", "type", "headless");
    PlatformConfigOverride("devices", "sysfs", "/nonexistent");
    PlatformConfigOverride("devices", "sim_camera", "none");
    PlatformConfigOverride("camera", "source", camera);
    UseHeadlessHost();
    m_folder = std::filesystem::path(TestRoot()) / "home" / "program";
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    // The skin file the movie frame reads at run time, where the program keeps it.
    std::filesystem::create_directories(m_folder / "res");
    std::filesystem::copy_file(std::filesystem::path(KESTU_SOURCE_DIR) / "res" / "bg_music.bmp", m_folder / "res" / "bg_music.bmp");
    m_objects = std::make_unique<AppObjects>();
    EXPECT_EQ(InitializeProcess(), 1);
    WideCopy(g_appFolder, MAX_PATH, u"C:\\program");
    m_hMain = CreateMainWindow(m_objects->MainWindow(), nullptr);
    EXPECT_NE(m_hMain, nullptr);
    ShowMainWindow(m_objects->MainWindow(), m_hMain);
    // Past the start-up tick and the camera's open attempts (or its settle step), so the connecting notice
    // is gone.
    RunFor(15000);
  }
  ~ProgramRun() {
    if (m_objects) Stop();
    PlatformConfigOverride("camera", "source", "");
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Close request, loop and exit steps; returns the exit code.
  int Stop() {
    PostMessage(m_hMain, WM_CLOSE, 0, 0);
    const int code = FinishRun(RunMessageLoop());
    m_objects.reset();
    return code;
  }

  const std::filesystem::path& Folder() const { return m_folder; }

  // Shows a panel the main window created hidden, as an opener would, and returns its window rectangle.
  static RECT ShowPanel(CEkFrameWnd& panel) {
    EXPECT_FALSE(IsWindowVisible(panel.m_hWnd));
    panel.Show(TRUE, 1, HWND_NOTOPMOST);
    PumpUntilIdle();
    RECT rc{};
    GetWindowRect(panel.m_hWnd, &rc);
    return rc;
  }
  // A tap on the middle of a widget of the window at rc, far enough from the last tap not to make a double tap.
  static void TapWidget(const RECT& rc, const CEkEasyWnd* widget) {
    RunFor(1000);
    Tap(rc.left + (widget->m_rcAbs.left + widget->m_rcAbs.right) / 2,
        rc.top + (widget->m_rcAbs.top + widget->m_rcAbs.bottom) / 2);
    PumpUntilIdle();
  }

 private:
  std::filesystem::path m_folder;  // the Linux folder of C:\program
  std::unique_ptr<AppObjects> m_objects;
  HWND m_hMain = nullptr;
};

}  // namespace kestu::test
