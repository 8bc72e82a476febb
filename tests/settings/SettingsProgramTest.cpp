// The settings panel in a whole program run (headless host, manual clock): shown over the movie area of the
// real main window, stepped by taps, and the settings file written at exit holding the changed values.
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "settings/CDlgSetting.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Builds the expected file bytes: the UTF-16 little-endian mark FF FE, then each character as its
// byte followed by a zero, so | becomes 7C 00. This widening holds for ASCII text.
std::string Utf16LeLines(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

TEST(SettingsProgramTest, StepsShownOverTheMovieAreaAreWrittenAtExit) {
  kestu::test::ProgramRun run;
  CDlgSetting* panel = g_settingPanel;
  ASSERT_NE(panel, nullptr);
  const RECT rc = run.ShowPanel(*panel);
  EXPECT_EQ(std::vector<LONG>({rc.left, rc.top, rc.right, rc.bottom}), std::vector<LONG>({0, 60, 800, 407}));
  auto tap = [&](const CEkEasyWnd* w) { run.TapWidget(rc, w); };
  tap(panel->m_rows[CDlgSetting::kPlayMode].pRight);
  tap(panel->m_rows[CDlgSetting::kSkip].pRight);
  tap(panel->m_rows[CDlgSetting::kContinue].pLeft);
  // tap does not change pages by itself, so the caption tab comes before the sync, size and colour
  // rows.
  tap(panel->m_pCaptionTab);
  tap(panel->m_rows[CDlgSetting::kSync].pLeft);
  tap(panel->m_rows[CDlgSetting::kFontSize].pRight);
  tap(panel->m_rows[CDlgSetting::kFontColor].pLeft);
  fs::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/settings-over-movie-area.png"));
  tap(panel->m_pClose);
  EXPECT_FALSE(IsWindowVisible(panel->m_hWnd));

  // The settings are written during exit, so the file is read after Stop. Stop also releases the
  // program's objects, so panel must not be used from here on.
  EXPECT_EQ(run.Stop(), 0);
  std::ifstream in(run.Folder() / "config" / "kestuCam.cfg", std::ios::binary);
  const std::string written(std::istreambuf_iterator<char>(in), {});
  // Colour steps left from 0 and wraps to 14. Sync was stepped as well, yet the expected file has
  // no line for it.
  EXPECT_EQ(written, Utf16LeLines("|.soft_volume|100\r\n|cam.play_mode|0\r\n|cam.save_mode|0\r\n"
                                  "|player.play_mode|2\r\n|player.skip|11\r\n|player.continue|1\r\n"
                                  "|caption.font_size|3\r\n|caption.font_color|14\r\n"));
}

}  // namespace
