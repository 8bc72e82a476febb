#include "tests/frames/FramesFixture.h"

#include "platform/base/Clock.h"
#include "platform/base/LocalTime.h"
#include "platform/base/PlatformConfig.h"
#include "platform/camera/AviHeader.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/TestDriver.h"
#include "platform/win/HostBackend.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using kestu::test::RunFor;

int IdleResets() { return static_cast<kestu::HeadlessHost*>(kestu::CurrentHostBackend())->m_idleResets; }

std::string Stamp() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char text[64];
  std::snprintf(text, sizeof text, "[C] %04d%02d%02d_%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

class CameraControllerTest : public FramesFixture {};

// Where the camera stands at a moment after StartCamera.
struct Moment {
  ULONGLONG ms;       // since StartCamera
  BOOL notice;        // connecting notice shown
  int current;        // current resolution
  BOOL capture;       // a capture is open
};

TEST_F(CameraControllerTest, StartTimelines) {
  struct Case {
    const char* name;
    const char* source;
    const char* sizes;
    int row;
    std::vector<Moment> moments;
  } cases[] = {
      {"camera answers: notice for 4 s, then the preview", "simulated", "", 1,
       {{0, TRUE, -1, FALSE}, {2, TRUE, 1, TRUE}, {4000, TRUE, 1, TRUE}, {4002, FALSE, 1, TRUE}}},
      {"no camera: 7 s of tries, 4 s more of notice, then a dark preview", "none", "", 1,
       {{0, TRUE, -1, FALSE}, {10999, TRUE, -1, FALSE}, {11002, FALSE, -1, FALSE}}},
      {"refused size: the notice goes at once, the preview stays dark", "simulated", "640x480", 2,
       {{0, TRUE, -1, FALSE}, {2, FALSE, -1, FALSE}, {20000, FALSE, -1, FALSE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kestu::PlatformConfigOverride("camera", "source", c.source);
    kestu::PlatformConfigOverride("camera", "sizes", c.sizes);
    OpenFrames();
    const int sizesBefore = g_mainSizeMessages;
    const ULONGLONG mark = GetTickCount64();
    m_movie->StartCamera(c.row);
    for (const Moment& m : c.moments) {
      RunUntil(mark, m.ms);
      SCOPED_TRACE(m.ms);
      EXPECT_EQ(NoticeShown(), m.notice);
      EXPECT_EQ(m_movie->GetCurrentResolution(), m.current);
      EXPECT_EQ(m_movie->HasCapture(), m.capture);
    }
    // Only a settle step lays the main window out again; a refusal has none.
    EXPECT_EQ(g_mainSizeMessages > sizesBefore, c.row != 2);
    TearDown();
    SetUp();
  }
}

TEST_F(CameraControllerTest, RefusedSizeThenAnotherRowWorks) {
  kestu::PlatformConfigOverride("camera", "sizes", "640x480");
  OpenFrames();
  StartAndSettle(2);
  EXPECT_EQ(m_movie->GetCurrentResolution(), -1);
  EXPECT_EQ(m_movie->GetRequestedResolution(), -1);
  StartAndSettle(1);
  EXPECT_EQ(m_movie->GetCurrentResolution(), 1);
  EXPECT_FALSE(NoticeShown());
}

TEST_F(CameraControllerTest, KeepAwakeOnlyWhileThePreviewRuns) {
  OpenFrames();
  int before = IdleResets();
  RunFor(1000);
  EXPECT_EQ(IdleResets(), before) << "closed camera";
  StartAndSettle(1);
  before = IdleResets();
  RunFor(1000);
  EXPECT_EQ(IdleResets() - before, 4);
  m_movie->CloseMedia();
  before = IdleResets();
  RunFor(1000);
  EXPECT_EQ(IdleResets(), before) << "after close";
}

TEST_F(CameraControllerTest, NothingToOpenHidesTheNotice) {
  struct Case {
    const char* name;
    int row;
    bool closeFirst;
  } cases[] = {{"closed before the open step", 1, true}, {"row outside the table", 7, false}};
  for (const Case& c : cases) {
    OpenFrames();
    m_movie->StartCamera(c.row);
    if (c.closeFirst) m_movie->CloseMedia();
    RunFor(10000);
    EXPECT_FALSE(NoticeShown()) << c.name;
    EXPECT_FALSE(m_movie->HasCapture()) << c.name;
    EXPECT_EQ(m_movie->GetCurrentResolution(), -1) << c.name;
    TearDown();
    SetUp();
  }
}

TEST_F(CameraControllerTest, PictureIsFittedAndCentred) {
  struct Case {
    RECT client;
    int cw, ch;
    RECT expected;
  } cases[] = {
      {{0, 0, 800, 347}, 320, 240, {169, 0, 631, 347}},   // 320 x 347 / 240 = 462 wide, 400 - 231
      {{0, 0, 800, 347}, 1280, 1024, {184, 0, 617, 347}}, // 5:4 is narrower still: 433 wide
      {{0, 0, 300, 480}, 640, 480, {0, 128, 300, 353}},   // a tall area: full width, 225 high
      {{0, 0, 640, 480}, 640, 480, {0, 0, 640, 480}},     // exact fit
  };
  for (const Case& c : cases) {
    const RECT r = CWFrameMovie::FitPicture(c.client, c.cw, c.ch);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
        << c.cw << "x" << c.ch << " in " << c.client.right << "x" << c.client.bottom;
  }

  // On screen: black bars beside a 462-pixel picture in the 800 x 347 movie frame.
  OpenFrames();
  StartAndSettle(0);
  NextFrame();
  kestu::test::PumpUntilIdle();
  const int y = kMovieRect.top + 100;
  EXPECT_EQ(kestu::test::ScreenPixel(168, y), 0u);
  EXPECT_EQ(kestu::test::ScreenPixel(631, y), 0u);
  int lit = 0;
  for (int x = 169; x < 631; x += 10) lit += kestu::test::ScreenPixel(x, y) != 0;
  EXPECT_GT(lit, 30);
}

TEST_F(CameraControllerTest, TwoPhotographsInOneSecondShareTheName) {
  OpenFrames();
  StartAndSettle(1);
  m_movie->TakePhoto();
  NextFrame();
  m_movie->TakePhoto();
  NextFrame();
  const std::string expected = CameraFolder() + "/" + Stamp() + ".jpg";
  EXPECT_EQ(CountFiles(CameraFolder(), ".jpg"), 1);
  EXPECT_TRUE(std::filesystem::exists(expected)) << expected;
  EXPECT_EQ(m_movie->GetPendingPhotos(), 0);
}

TEST_F(CameraControllerTest, PhotographFirstThenTheClipOnTheNextFrame) {
  OpenFrames();
  StartAndSettle(1);
  m_movie->TakePhoto();
  m_movie->StartRecording();
  NextFrame();
  EXPECT_EQ(CountFiles(CameraFolder(), ".jpg"), 1);
  EXPECT_FALSE(m_movie->IsRecording());
  EXPECT_EQ(m_movie->GetPendingRecording(), 1);
  NextFrame();
  EXPECT_TRUE(m_movie->IsRecording());
  const int written = 10;
  for (int i = 0; i < written; ++i) NextFrame();
  m_movie->TakePhoto();  // waits for the end of the clip
  NextFrame();
  EXPECT_EQ(m_movie->GetPendingPhotos(), 1);
  m_movie->StopRecording();
  EXPECT_EQ(CountFiles(CameraFolder(), ".avi"), 1);
  for (const auto& entry : std::filesystem::directory_iterator(CameraFolder())) {
    if (entry.path().extension() != ".avi") continue;
    const auto info = kestu::ReadAviVideoInfo(entry.path().string());
    ASSERT_TRUE(info);
    EXPECT_STREQ(info->compression, "XVID");
    EXPECT_EQ(info->rate / static_cast<double>(info->scale), 12.0);
    EXPECT_EQ(info->length, static_cast<DWORD>(written + 1));  // every frame fetched while recording
    EXPECT_EQ(info->width, 640u);
  }
  NextFrame();
  EXPECT_EQ(m_movie->GetPendingPhotos(), 0);
}

TEST_F(CameraControllerTest, ResolutionChangeWhileRecordingFinishesTheClip) {
  OpenFrames();
  StartAndSettle(1);
  m_movie->StartRecording();
  for (int i = 0; i < 6; ++i) NextFrame();
  ASSERT_TRUE(m_movie->IsRecording());
  m_movie->StartCamera(0);
  EXPECT_FALSE(m_movie->IsRecording());
  EXPECT_TRUE(NoticeShown());
  std::string clip;
  for (const auto& entry : std::filesystem::directory_iterator(CameraFolder())) clip = entry.path().string();
  const auto info = kestu::ReadAviVideoInfo(clip);
  ASSERT_TRUE(info) << clip;
  EXPECT_EQ(info->length, 5u);
  RunFor(kCameraSettleMs + 10);
  EXPECT_EQ(m_movie->GetCurrentResolution(), 0);
  EXPECT_FALSE(NoticeShown());
}

TEST_F(CameraControllerTest, UnwritableFolderLosesTheFilesButNotTheCamera) {
  // "My Kestu" is a file, so neither folder can be made and nothing can be written below it.
  const std::string mine = CameraFolder() + "/..";
  std::filesystem::remove_all(std::filesystem::path(CameraFolder()).parent_path());
  std::filesystem::create_directories(std::filesystem::path(CameraFolder()).parent_path().parent_path());
  std::ofstream(std::filesystem::path(CameraFolder()).parent_path()) << "in the way";
  OpenFrames();
  StartAndSettle(1);
  TapBar(POINT{732, 44});  // shutter
  EXPECT_TRUE(m_bar->m_pRecordStop->m_bShow);
  NextFrame();
  EXPECT_EQ(m_movie->GetPendingPhotos(), 0);
  EXPECT_TRUE(m_bar->m_pShutter->m_bShow) << "the shutter comes back";
  EXPECT_FALSE(m_bar->m_pRecordStop->m_bShow);
  m_movie->StartRecording();
  NextFrame();
  NextFrame();
  EXPECT_FALSE(m_movie->IsRecording());
  EXPECT_EQ(m_movie->GetPendingRecording(), 0);
  EXPECT_EQ(m_movie->GetCurrentResolution(), 1);
  std::filesystem::remove(std::filesystem::path(CameraFolder()).parent_path());
}

}  // namespace
