// The settings panel over the movie area on the headless host: its place in an 800 x 347 panel, every
// stepper at both ends, values out of range from the file, tabs, keys, and the pixels of its skin.
#include "settings/CDlgSetting.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "foundation/FoundationGlobals.h"
#include "platform/base/WideText.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"
#include "tests/support/SkinPixels.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The panel's place: between the 60-pixel top band and the 73-pixel control bar of an 800 x 480 screen.
constexpr RECT kPanelRect = {0, 60, 800, 407};

// Key messages that reached the stand-in movie frame.
std::vector<std::pair<UINT, WPARAM>> g_movieKeys;

// Only key-down and key-up are recorded, in arrival order, with the virtual key in wParam; each
// message, recorded or not, still gets its default handling.
LRESULT MovieProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP) g_movieKeys.emplace_back(message, wParam);
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// Creates a shown popup that covers rc. CreateWindowEx takes a width and height rather than a
// right and bottom edge, so kPanelRect {0, 60, 800, 407} becomes 800 by 347 at (0, 60). The result
// of RegisterClass is not looked at, and the fixture comes here with the same two class names
// before each test.
HWND MakeWindow(const WCHAR* className, WNDPROC proc, HWND owner, const RECT& rc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClass(&wc);
  HWND hWnd = CreateWindowEx(0, className, className, WS_POPUP, rc.left, rc.top, rc.right - rc.left,
                             rc.bottom - rc.top, owner, nullptr, nullptr, nullptr);
  ShowWindow(hWnd, SW_SHOW);
  return hWnd;
}

// Returns a string object, so that EXPECT_EQ compares the characters and not two pointers.
std::u16string Text(const CEkEasyText* text) { return text->m_pszText; }

class SettingsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kestu::test::UseHeadlessHost();
    RegisterSkinResources();
    // g_settings is global and the steppers write into it, so without this a test would start from
    // the values the last one left.
    g_settings = AppSettings();
    g_movieKeys.clear();
    CEkFrameWnd::s_pszOsClass = u"Vista";
    // The main window has to exist first, because it is passed as the owner of the movie window.
    m_hMain = MakeWindow(u"kestuCam", DefWindowProc, nullptr, RECT{0, 0, 800, 480});
    m_hMovie = MakeWindow(u"WFrameMovie", MovieProc, m_hMain, kPanelRect);
    // Keys the panel does not keep for itself are expected at this window, where MovieProc records
    // them.
    CEkFrameWnd::s_hDefaultKeyTarget = m_hMovie;
    CEkFrameWnd::s_hMainWnd = m_hMain;
  }
  void TearDown() override {
    // The window goes before the object behind it, so no window outlives its panel. m_panel is
    // still null here when a test failed before OpenPanel made it.
    if (m_panel && m_panel->m_hWnd) DestroyWindow(m_panel->m_hWnd);
    m_panel.reset();
    // These are static members, so they outlive the panel; a button or key still held at the end
    // of one test would otherwise count as held in the next.
    CDlgSetting::s_mouseState = 0;
    CDlgSetting::s_upTickSet = FALSE;
    CDlgSetting::s_heldKey = 0;
    CEkFrameWnd::s_hDefaultKeyTarget = nullptr;
    g_settings = AppSettings();
  }

  // Creates the panel hidden, as the main window does, then places and shows it over the movie area.
  void OpenPanel() {
    m_panel = std::make_unique<CDlgSetting>();
    ASSERT_TRUE(m_panel->CreateFrame(nullptr, m_hMovie));
    m_panel->Place(kPanelRect, 1, 1, HWND_NOTOPMOST);
    // Lets the pending messages run out, so that the tests read widget rectangles and pixels of a
    // panel that is placed and painted.
    kestu::test::PumpUntilIdle();
  }

  // A tap on the middle of a widget, far enough from the last one not to make a double tap.
  void TapWidget(const CEkEasyWnd* widget) {
    // This runs the host for a second before each tap, so two presses in a row on the same arrow
    // count as two single taps.
    kestu::test::RunFor(1000);
    const RECT& rc = widget->m_rcAbs;
    // m_rcAbs is relative to the panel while Tap takes screen coordinates, hence the kPanelRect
    // offset. The settings box, 230 to 570 across and 13 to 333 down, would be tapped at x = 800 /
    // 2 = 400 and y = 60 + 346 / 2 = 233.
    kestu::test::Tap(kPanelRect.left + (rc.left + rc.right) / 2, kPanelRect.top + (rc.top + rc.bottom) / 2);
    kestu::test::PumpUntilIdle();
  }

  // Steps a row as a user would, by a tap on its left arrow for a negative direction and on its
  // right arrow otherwise.
  void Press(int row, int direction) {
    const CDlgSetting::Row& r = m_panel->m_rows[row];
    // An arrow can be tapped only while its page is up, so a hidden value means the row's tab is
    // tapped first. Rows below kRowsPerPage belong to the player page, the others to the caption
    // page.
    if (!r.pValue->IsShown()) TapWidget(row < CDlgSetting::kRowsPerPage ? m_panel->m_pPlayerTab : m_panel->m_pCaptionTab);
    TapWidget(direction < 0 ? r.pLeft : r.pRight);
  }

  // Reads the text straight from the widget, so it works for a row on the hidden page too.
  std::u16string Shown(int row) const { return Text(m_panel->m_rows[row].pValue); }

  HWND m_hMain = nullptr;
  HWND m_hMovie = nullptr;
  std::unique_ptr<CDlgSetting> m_panel;
};

TEST_F(SettingsPanelTest, EveryWidgetLiesInsideTheBoxAndTheBoxInsideThePanel) {
  OpenPanel();
  const RECT box = m_panel->m_pBox->m_rcAbs;
  // The 340 x 320 box is centred in 800 x 347: left is 400 - 170 = 230, and top is 173 - 160 = 13
  // because 347 / 2 drops the half.
  EXPECT_EQ(box.left, 400 - 170);
  EXPECT_EQ(box.top, 347 / 2 - 160);
  EXPECT_GE(box.top, 0);
  EXPECT_LE(box.bottom, 347);
  auto inside = [&](const CEkEasyWnd* w) {
    const RECT& r = w->m_rcAbs;
    return r.left >= box.left && r.top >= box.top && r.right <= box.right && r.bottom <= box.bottom;
  };
  EXPECT_TRUE(inside(m_panel->m_pClose));
  EXPECT_TRUE(inside(m_panel->m_pVersion));
  for (const auto& row : m_panel->m_rows)
    for (const CEkEasyWnd* w : {static_cast<const CEkEasyWnd*>(row.pLabel), static_cast<const CEkEasyWnd*>(row.pRight)})
      EXPECT_TRUE(inside(w));
  // Close and the version text are clear of the tabs and of the pages, which repaint their own area.
  auto overlaps = [](const RECT& a, const RECT& b) {
    // The comparisons are strict because right and bottom lie just outside a rectangle: one that
    // ends at 310 and one that starts at 310 touch but do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  for (const CEkEasyWnd* w : {static_cast<const CEkEasyWnd*>(m_panel->m_pPlayerTab),
                              static_cast<const CEkEasyWnd*>(m_panel->m_pCaptionTab),
                              static_cast<const CEkEasyWnd*>(m_panel->m_pPages[0])}) {
    EXPECT_FALSE(overlaps(w->m_rcAbs, m_panel->m_pClose->m_rcAbs));
    EXPECT_FALSE(overlaps(w->m_rcAbs, m_panel->m_pVersion->m_rcAbs));
  }
  // The version text fits its own box in its font.
  HDC hDC = GetDC(m_panel->m_hWnd);
  // Text is measured in the font selected into the DC, so the widget's own font goes in first and
  // the old one returns before the DC is released.
  HGDIOBJ old = SelectObject(hDC, m_panel->m_pVersion->m_hFont);
  SIZE extent{};
  // The 10 is the number of characters measured.
  GetTextExtentPoint32(hDC, kVersionText, 10, &extent);
  SelectObject(hDC, old);
  ReleaseDC(m_panel->m_hWnd, hDC);
  EXPECT_LE(extent.cx, m_panel->m_pVersion->GetWidth());
  EXPECT_LE(extent.cy, m_panel->m_pVersion->GetHeight());
}

TEST_F(SettingsPanelTest, EveryStepperAtBothEnds) {
  enum { kLeft = -1, kRight = 1 };
  // Play mode, font size and colour wrap at both ends: 0 goes left to 3, 6 goes right to 1, 14
  // goes right to 0. Skip stops at 1 on the left. Sync is stored in thousandths of the seconds
  // shown, so -500 reads "-0.5 S", and it goes on past -100 seconds.
  const struct Case {
    int row;
    int start;  // the field's value before the press
    int direction;
    const char16_t* shown;
    int stored;
  } cases[] = {
      {CDlgSetting::kPlayMode, 0, kLeft, u"RANDOM", 3},
      {CDlgSetting::kPlayMode, 3, kRight, u"PLAY ALL", 0},
      {CDlgSetting::kPlayMode, 1, kLeft, u"PLAY ALL", 0},
      {CDlgSetting::kSkip, 1, kLeft, u"1 S", 1},
      {CDlgSetting::kSkip, 2, kLeft, u"1 S", 1},
      {CDlgSetting::kSkip, 10, kRight, u"11 S", 11},
      {CDlgSetting::kSkip, 99999, kRight, u"100000 S", 100000},
      {CDlgSetting::kContinue, 0, kLeft, u"ON", 1},
      {CDlgSetting::kContinue, 1, kLeft, u"OFF", 0},
      {CDlgSetting::kContinue, 0, kRight, u"ON", 1},
      {CDlgSetting::kContinue, 1, kRight, u"OFF", 0},
      {CDlgSetting::kSync, 0, kLeft, u"-0.5 S", -500},
      {CDlgSetting::kSync, -500, kRight, u"0.0 S", 0},
      {CDlgSetting::kSync, 500, kRight, u"1.0 S", 1000},
      {CDlgSetting::kSync, -100000, kLeft, u"-100.5 S", -100500},
      {CDlgSetting::kFontSize, 1, kLeft, u"6 X", 6},
      {CDlgSetting::kFontSize, 6, kRight, u"1 X", 1},
      {CDlgSetting::kFontSize, 2, kRight, u"3 X", 3},
      {CDlgSetting::kFontColor, 0, kLeft, u"aqua", 14},
      {CDlgSetting::kFontColor, 14, kRight, u"white", 0},
      {CDlgSetting::kFontColor, 4, kLeft, u"maroon", 3},
  };
  OpenPanel();
  // The field each row steps, in row order.
  const struct {
    // A case's row number is the index into this table, so the entries must keep the order of the
    // row constants.
    int (AppSettings::*get)() const;
    void (AppSettings::*set)(int);
  } fields[] = {
      {&AppSettings::GetPlayMode, &AppSettings::SetPlayMode},       {&AppSettings::GetSkipStep, &AppSettings::SetSkipStep},
      {&AppSettings::GetResume, &AppSettings::SetResume},           {&AppSettings::GetSyncOffset, &AppSettings::SetSyncOffset},
      {&AppSettings::GetSubtitleSize, &AppSettings::SetSubtitleSize}, {&AppSettings::GetSubtitleColor, &AppSettings::SetSubtitleColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " from " << c.start << " dir " << c.direction);
    (g_settings.*fields[c.row].set)(c.start);
    // The start value was written behind the panel's back, so the panel has to take it over before
    // the press.
    RefreshSettingsPanel();
    Press(c.row, c.direction);
    EXPECT_EQ(Shown(c.row), c.shown);
    EXPECT_EQ((g_settings.*fields[c.row].get)(), c.stored);
  }
}

TEST_F(SettingsPanelTest, SyncStartsAtZeroAndStepsByHalfSeconds) {
  OpenPanel();
  EXPECT_EQ(Shown(CDlgSetting::kSync), u"0.0 S");
  Press(CDlgSetting::kSync, -1);
  EXPECT_EQ(Shown(CDlgSetting::kSync), u"-0.5 S");
  // From -500, three steps of 500 give 1000, which crosses zero on the way.
  for (int i = 0; i < 3; ++i) Press(CDlgSetting::kSync, 1);
  EXPECT_EQ(Shown(CDlgSetting::kSync), u"1.0 S");
}

TEST_F(SettingsPanelTest, FontColourWalksTheWholeTableBothWays) {
  OpenPanel();
  // Starts at row 0, so press i shows row i; the last press has i equal to kColorCount, and the
  // remainder brings it back to row 0.
  for (int i = 1; i <= kColorCount; ++i) {
    Press(CDlgSetting::kFontColor, 1);
    EXPECT_EQ(Shown(CDlgSetting::kFontColor), kColorTable[i % kColorCount].szName);
  }
  // The first press left from row 0 must wrap to the last row, which is why the countdown starts
  // at kColorCount - 1.
  for (int i = kColorCount - 1; i >= 0; --i) {
    Press(CDlgSetting::kFontColor, -1);
    EXPECT_EQ(Shown(CDlgSetting::kFontColor), kColorTable[i].szName);
  }
}

TEST_F(SettingsPanelTest, ValuesOutOfRangeFromTheFileShowClampedAndStepFromThere) {
  const fs::path folder = fs::path(kestu::test::TestRoot()) / "home" / "clamp";
  fs::create_directories(folder / "config");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Load reads it.
  std::ofstream(folder / "config" / "kestuCam.cfg", std::ios::binary)
      << "|player.play_mode|9\r\n|player.skip|-4\r\n|player.continue|7\r\n"
         "|caption.font_size|0\r\n|caption.font_color|22\r\n";
  kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\clamp");
  ASSERT_EQ(g_settings.Load(100), 1);
  // Loading keeps the 9 as it is; it becomes 3 only once the panel opens, as the checks further
  // down show.
  ASSERT_EQ(g_settings.GetPlayMode(), 9);
  OpenPanel();
  EXPECT_EQ(Shown(CDlgSetting::kPlayMode), u"RANDOM");
  EXPECT_EQ(Shown(CDlgSetting::kSkip), u"1 S");
  // An on/off value of 7 is not cut down to 1 but shows as OFF.
  EXPECT_EQ(Shown(CDlgSetting::kContinue), u"OFF");
  EXPECT_EQ(Shown(CDlgSetting::kFontSize), u"1 X");
  // The store itself puts a colour outside the table back to its first row.
  EXPECT_EQ(Shown(CDlgSetting::kFontColor), u"white");
  // What is shown is what the record holds, so the arrows step on from the shown value.
  EXPECT_EQ(g_settings.GetPlayMode(), 3);
  EXPECT_EQ(g_settings.GetSkipStep(), 1);
  g_settings.SetSubtitleSize(40);
  RefreshSettingsPanel();
  EXPECT_EQ(Shown(CDlgSetting::kFontSize), u"6 X");
  // The refresh brought the record into range, so 40 is set again, this time without a refresh.
  // The press must cope by itself: 40 counts as 6, and one step right from 6 wraps to 1.
  g_settings.SetSubtitleSize(40);
  Press(CDlgSetting::kFontSize, 1);
  EXPECT_EQ(Shown(CDlgSetting::kFontSize), u"1 X");
}

TEST_F(SettingsPanelTest, TabsSwitchPagesAndThePageStaysBetweenShowings) {
  OpenPanel();
  // Reads the three pages afresh on each call.
  auto shownPages = [&] {
    return std::vector<BOOL>{m_panel->m_pPages[0]->IsShown(), m_panel->m_pPages[1]->IsShown(),
                             m_panel->m_pPages[2]->IsShown()};
  };
  EXPECT_EQ(shownPages(), (std::vector<BOOL>{1, 0, 0}));
  EXPECT_TRUE(m_panel->m_pPlayerTab->m_nState & CEkEasyButton::kSelected);
  TapWidget(m_panel->m_pCaptionTab);
  EXPECT_EQ(shownPages(), (std::vector<BOOL>{0, 1, 0}));
  EXPECT_TRUE(m_panel->m_pCaptionTab->m_nState & CEkEasyButton::kSelected);
  EXPECT_FALSE(m_panel->m_pPlayerTab->m_nState & CEkEasyButton::kSelected);
  // Hiding and showing again must keep the caption page and not fall back to the first one.
  m_panel->Show(FALSE, 0, HWND_NOTOPMOST);
  m_panel->Show(TRUE, 1, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(shownPages(), (std::vector<BOOL>{0, 1, 0}));
  TapWidget(m_panel->m_pPlayerTab);
  EXPECT_EQ(shownPages(), (std::vector<BOOL>{1, 0, 0}));
}

TEST_F(SettingsPanelTest, CloseAndEscapeHideThePanelAndHandTheFocusOn) {
  OpenPanel();
  TapWidget(m_panel->m_pClose);
  EXPECT_FALSE(IsWindowVisible(m_panel->m_hWnd));
  EXPECT_EQ(GetFocus(), m_hMovie);

  m_panel->Show(TRUE, 1, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
  // The later check that the focus went to the movie window means something only if the panel held
  // it first.
  ASSERT_EQ(GetFocus(), m_panel->m_hWnd);
  // An Escape key-up without its key-down does nothing.
  SendMessage(m_panel->m_hWnd, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_TRUE(IsWindowVisible(m_panel->m_hWnd));
  SendMessage(m_panel->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessage(m_panel->m_hWnd, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_FALSE(IsWindowVisible(m_panel->m_hWnd));
  EXPECT_EQ(GetFocus(), m_hMovie);
}

TEST_F(SettingsPanelTest, PlaybackKeysGoOnToTheMovieFrame) {
  OpenPanel();
  // The braces turn 'A' into an int, since the items of a braced list in a range-for must share
  // one type.
  for (int vk : {VK_TAB, VK_LEFT, VK_RIGHT, int{'A'}, VK_SPACE, VK_F8}) {
    SendMessage(m_panel->m_hWnd, WM_KEYDOWN, vk, 0);
    SendMessage(m_panel->m_hWnd, WM_KEYUP, vk, 0);
  }
  kestu::test::PumpUntilIdle();
  // Twelve messages go in and seven come out: Space and F8 pass both ways, Tab and the arrows only
  // on key-down, and A not at all. The comparison is exact, so an extra or reordered key fails
  // too.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_TAB},   {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_SPACE},
      {WM_KEYUP, VK_SPACE},   {WM_KEYDOWN, VK_F8},   {WM_KEYUP, VK_F8},
  };
  EXPECT_EQ(g_movieKeys, expected);
  EXPECT_TRUE(IsWindowVisible(m_panel->m_hWnd));
}

// The screen shows the skin where the widgets are: the Close bitmap whole at its place, light version text.
TEST_F(SettingsPanelTest, SkinPixelsAndScreenshots) {
  OpenPanel();
  const RECT close = m_panel->m_pClose->m_rcAbs;
  EXPECT_EQ(kestu::test::ScreenPixelsDifferingFromBitmap(g_hInstance, 14001, kPanelRect.left + close.left,
                                                        kPanelRect.top + close.top, 80, 30),
            0);
  const RECT version = m_panel->m_pVersion->m_rcAbs;
  int light = 0;
  // Counts pixels of exactly this grey, so blended edge pixels of the letters do not add to it.
  for (int y = version.top; y < version.bottom; ++y)
    for (int x = version.left; x < version.right; ++x)
      light += kestu::test::ScreenPixel(kPanelRect.left + x, kPanelRect.top + y) == RGB(188, 188, 188);
  EXPECT_GT(light, 20);

  fs::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/settings-player-page.png"));
  // TapWidget pumps until idle, so the caption page is painted before the second picture is taken.
  TapWidget(m_panel->m_pCaptionTab);
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/settings-caption-page.png"));
}

}  // namespace
