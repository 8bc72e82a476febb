/*
 * Drives the control bar by taps at fixed client points and checks the outcome in its buttons, the
 * camera settings, the movie frame and the screen. Settings and the model flag are written before
 * OpenFrames, since the frames read them while building. Tests that need a running camera then
 * call StartAndSettle, and NextFrame or RunFor moves the simulated sensor and the manual clock on.
 * Two helpers reduce the button flags to one value, so that two buttons shown or selected at once
 * fail a comparison too.
 */
#include "tests/frames/FramesFixture.h"

#include "app/AppSettings.h"
#include "app/DevicePlatform.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"

#include <filesystem>

namespace {

using kestu::test::RunFor;

// Centres of the buttons in the bar's client coordinates.
constexpr POINT kPhotoMode{67, 44};
constexpr POINT kVideoMode{105, 44};
// The index is also the resolution row that the button sets.
constexpr POINT kResolution[3] = {{159, 44}, {202, 44}, {245, 44}};
// Shutter, record and record stop share this point, so a tap reaches whichever of them is shown.
constexpr POINT kShutterPlace{732, 44};

class ControlBarTest : public FramesFixture {
 protected:
  // Which of the three share the shutter place: "shutter", "record" or "stop"; "none" or "many" otherwise.
  std::string ShutterPlace() const {
    // The sum below counts buttons only while each flag is exactly 0 or 1.
    const BOOL s = m_bar->m_pShutter->m_bShow, r = m_bar->m_pRecord->m_bShow, t = m_bar->m_pRecordStop->m_bShow;
    if (s + r + t != 1) return s + r + t ? "many" : "none";
    return s ? "shutter" : r ? "record" : "stop";
  }
  // Gives the selected row, -1 for none, or 9 once a second selected button is met.
  int SelectedResolution() const {
    int found = -1;
    for (int i = 0; i < 3; ++i)
      if (m_bar->m_pResolution[i]->m_nState & CEkEasyButton::kSelected) found = found < 0 ? i : 9;
    return found;
  }
};

TEST_F(ControlBarTest, BuildFollowsTheSettings) {
  // The last case stores a row that does not exist: 7 must fall back to row 0.
  struct Case {
    int saveMode, resolution;
    const char* place;
    int selected;
  } cases[] = {{0, 0, "shutter", 0}, {1, 1, "record", 1}, {1, 2, "record", 2}, {0, 7, "shutter", 0}};
  for (const Case& c : cases) {
    g_settings.SetCameraSaveMode(c.saveMode);
    g_settings.SetCameraResolution(c.resolution);
    OpenFrames();
    EXPECT_EQ(ShutterPlace(), c.place) << c.saveMode;
    EXPECT_EQ(SelectedResolution(), c.selected) << c.resolution;
    EXPECT_EQ(m_bar->m_pVideoMode->m_nState & CEkEasyButton::kSelected ? 1 : 0, c.saveMode);
    EXPECT_FALSE(m_bar->m_pPlay->m_bShow || m_bar->m_pPause->m_bShow || m_bar->m_pStop->m_bShow);
    // The bar takes the settings up while building, so each case needs new frames. The closing
    // SetUp leaves a fixture for the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(ControlBarTest, ModeAndResolutionButtonsActAsRadios) {
  OpenFrames();
  StartAndSettle(1);
  TapBar(kVideoMode);
  EXPECT_EQ(g_settings.GetCameraSaveMode(), 1);
  EXPECT_EQ(ShutterPlace(), "record");
  EXPECT_TRUE(m_bar->m_pVideoMode->m_nState & CEkEasyButton::kSelected);
  EXPECT_FALSE(m_bar->m_pPhotoMode->m_nState & CEkEasyButton::kSelected);

  // Record, then video mode again: nothing changes and the clip goes on.
  TapBar(kShutterPlace);
  RunFor(100);
  ASSERT_TRUE(m_movie->IsRecording());
  TapBar(kVideoMode);
  EXPECT_TRUE(m_movie->IsRecording());
  EXPECT_EQ(ShutterPlace(), "stop");
  // Photo mode stops the clip and offers the shutter.
  TapBar(kPhotoMode);
  EXPECT_FALSE(m_movie->IsRecording());
  EXPECT_EQ(ShutterPlace(), "shutter");
  EXPECT_EQ(g_settings.GetCameraSaveMode(), 0);

  // The running row restarts nothing; another row restarts the camera behind the notice.
  TapBar(kResolution[1]);
  EXPECT_FALSE(NoticeShown());
  EXPECT_EQ(SelectedResolution(), 1);
  TapBar(kResolution[2]);
  EXPECT_EQ(g_settings.GetCameraResolution(), 2);
  EXPECT_EQ(SelectedResolution(), 2);
  EXPECT_TRUE(NoticeShown());
  // The request changes at once, but the current row follows only after the settle time, hence the
  // 10 ms beyond it.
  EXPECT_EQ(m_movie->GetRequestedResolution(), 2);
  RunFor(kCameraSettleMs + 10);
  EXPECT_EQ(m_movie->GetCurrentResolution(), 2);
}

TEST_F(ControlBarTest, ShutterStopAndRestore) {
  OpenFrames();
  StartAndSettle(1);
  TapBar(kShutterPlace);
  EXPECT_EQ(ShutterPlace(), "stop");
  EXPECT_EQ(m_movie->GetPendingPhotos(), 1);
  NextFrame();
  EXPECT_EQ(ShutterPlace(), "shutter") << "the photograph is written";
  EXPECT_EQ(CountFiles(CameraFolder(), ".jpg"), 1);

  // A second press before the next frame lands on record stop: in photo mode it is a second photograph, and
  // the shutter comes back once both are written.
  TapBar(kShutterPlace);
  EXPECT_EQ(ShutterPlace(), "stop");
  // The same point in screen coordinates: 0 + 732 across and 407 + 44 = 451 down.
  kestu::test::Tap(kBarRect.left + kShutterPlace.x, kBarRect.top + kShutterPlace.y);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(ShutterPlace(), "stop");
  EXPECT_EQ(m_movie->GetPendingPhotos(), 2);
  NextFrame();
  NextFrame();
  EXPECT_EQ(ShutterPlace(), "shutter");
  // One photograph from the first press and two from the quick pair.
  EXPECT_EQ(CountFiles(CameraFolder(), ".jpg"), 3);
}

TEST_F(ControlBarTest, ModelM2OffersOnlyTheMiddleResolution) {
  const int saved = isModelM2;
  isModelM2 = 1;
  g_settings.SetCameraResolution(2);
  OpenFrames();
  // Put back as soon as the frames are built, so the flag does not leak into later tests.
  isModelM2 = saved;
  EXPECT_FALSE(m_bar->m_pResolution[0]->IsShown());
  EXPECT_TRUE(m_bar->m_pResolution[1]->IsShown());
  EXPECT_FALSE(m_bar->m_pResolution[2]->IsShown());
  EXPECT_EQ(SelectedResolution(), 2) << "hidden buttons keep their selection";
  StartAndSettle(1);
  TapBar(kResolution[2]);  // nothing there to press
  // The stored row stays 2 although the camera was started at row 1.
  EXPECT_EQ(g_settings.GetCameraResolution(), 2);
  EXPECT_EQ(m_movie->GetCurrentResolution(), 1);
}

TEST_F(ControlBarTest, TimeTexts) {
  // 3725 is 1 * 3600 + 2 * 60 + 5; negative input shows as zero, and 359999 is the last second
  // that fits two-digit hours.
  struct Case {
    int seconds;
    const char16_t* text;
  } cases[] = {{0, u"00:00:00"}, {3725, u"01:02:05"}, {-5, u"00:00:00"}, {359999, u"99:59:59"}};
  for (const Case& c : cases) {
    WCHAR text[16];
    CWFrameControlBar::FormatSeconds(text, 16, c.seconds);
    EXPECT_EQ(std::u16string(text), std::u16string(c.text)) << c.seconds;
  }
}

TEST_F(ControlBarTest, WindowRegionLeavesTheSeekRowOut) {
  OpenFrames();
  const COLORREF behind = kestu::test::ScreenPixel(400, kBarRect.top + 8);
  EXPECT_EQ(behind, 0u) << "the seek row is not shown";
  EXPECT_NE(kestu::test::ScreenPixel(400, kBarRect.top + 40), 0u);
  // Set by hand, as no media is open: 3725 is exactly half of 7450.
  m_movie->m_iPositionSeconds = 3725;
  m_movie->m_iDurationSeconds = 7450;
  m_bar->RedrawSeekRow();
  EXPECT_EQ(std::u16string(m_bar->m_pPositionText->m_pszText), u"01:02:05");
  // The 8-pixel thumb has 660 - 8 = 652 pixels of travel, so halfway is 326.
  EXPECT_EQ(m_bar->m_pSeekThumb->m_rcLocal.left, (660 - 8) / 2);
  EXPECT_EQ(kestu::test::ScreenPixel(400, kBarRect.top + 8), 0u) << "drawn, yet out of sight";
}

TEST_F(ControlBarTest, ScreenshotOverTheLivePreview) {
  OpenFrames();
  StartAndSettle(1);
  for (int i = 0; i < 3; ++i) NextFrame();
  kestu::test::PumpUntilIdle();
  std::filesystem::create_directories("screenshots");
  // Only the saving is checked; the picture is not compared with anything.
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/frames-control-bar-preview.png"));
}

}  // namespace
