#include "tests/frames/FramesFixture.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestEnv.h"

#include "platform/base/Clock.h"
#include "platform/base/LocalTime.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/camera/AviHeader.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/TestDriver.h"
#include "platform/sys/Drives.h"
#include "platform/win/HostBackend.h"
#include "platform/win/Input.h"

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

// Frame steps the movie window's timer 13 ran.
int g_frameTicks = 0;
WNDPROC g_movieProc = nullptr;

LRESULT CountFrameTicks(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimerCameraFrame) ++g_frameTicks;
  return g_movieProc(hWnd, message, wParam, lParam);
}

TEST_F(CameraControllerTest, ThePreviewWakesOnlyForANewFrame) {
  struct Case {
    const char* name;
    const char* source;
    int row;
    int frames;  // in three seconds of preview at 12 frames a second
  } cases[] = {
      {"640x480", "simulated", 1, 36},
      {"320x240", "simulated", 0, 36},
      {"no camera: a dark preview and no wake-ups", "none", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kestu::PlatformConfigOverride("camera", "source", c.source);
    OpenFrames();
    m_movie->StartCamera(c.row);
    RunFor(kCameraOpenTimeoutMs + kCameraSettleMs + 100);  // past the tries and the settle step
    g_movieProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(m_movie->m_hWnd, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&CountFrameTicks)));
    g_frameTicks = 0;
    const double before = m_movie->GetCameraFrameCount();
    RunFor(3000);
    const int frames = static_cast<int>(m_movie->GetCameraFrameCount() - before);
    EXPECT_NEAR(frames, c.frames, 1);
    EXPECT_EQ(g_frameTicks, frames) << "every tick shows a new frame";
    SetWindowLongPtr(m_movie->m_hWnd, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(g_movieProc));
    TearDown();
    SetUp();
  }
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

TEST_F(CameraControllerTest, PhotographsAndClipsInOneSecondKeepTheirOwnNames) {
  OpenFrames();
  StartAndSettle(1);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  RunFor(1000 - now.wMilliseconds);  // the start of a second, so that all of them fall into it
  for (int i = 0; i < 3; ++i) {
    m_movie->TakePhoto();
    NextFrame();
  }
  // Two clips: the second opens on the frame after the first one stopped.
  for (int i = 0; i < 2; ++i) {
    m_movie->StartRecording();
    NextFrame();
    NextFrame();
    m_movie->StopRecording();
  }
  const std::string stamp = Stamp();  // the manual clock moved well under a second
  for (const std::string& name : {stamp + ".jpg", stamp + " (2).jpg", stamp + " (3).jpg", stamp + ".avi",
                                  stamp + " (2).avi"})
    EXPECT_TRUE(std::filesystem::exists(CameraFolder() + "/" + name)) << name;
  EXPECT_EQ(CountFiles(CameraFolder(), ".jpg"), 3);
  EXPECT_EQ(CountFiles(CameraFolder(), ".avi"), 2);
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

// The camera makes its folders, the documents folder among them, only when a photograph or clip goes into them.
TEST_F(CameraControllerTest, TheFoldersAreMadeWithTheFirstPhotographOrClip) {
  const std::filesystem::path documents = std::filesystem::path(CameraFolder()).parent_path().parent_path();
  std::filesystem::remove_all(documents);
  OpenFrames();
  StartAndSettle(1);
  EXPECT_FALSE(std::filesystem::exists(documents));
  m_movie->TakePhoto();
  NextFrame();
  EXPECT_EQ(CountFiles(CameraFolder(), ".jpg"), 1);

  std::filesystem::remove_all(documents);
  m_movie->StartRecording();
  NextFrame();
  NextFrame();
  m_movie->StopRecording();
  EXPECT_EQ(CountFiles(CameraFolder(), ".avi"), 1);
}

TEST_F(CameraControllerTest, UnwritableFolderLosesTheFilesButNotTheCamera) {
  // "My Kestu" is a file, so neither folder can be made and nothing can be written below it.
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
  ASSERT_NE(m_movie->GetOverlay().GetNotice(GetTickCount()), nullptr);
  EXPECT_EQ(std::u16string(m_movie->GetOverlay().GetNotice(GetTickCount())), u"Could not save the photograph");
  EXPECT_FALSE(m_movie->GetOverlay().IsFlashing(GetTickCount()));

  RunFor(kCameraNoticeMs);
  EXPECT_EQ(m_movie->GetOverlay().GetNotice(GetTickCount()), nullptr) << "the notice goes after its time";
  TapBar(POINT{105, 44});  // video mode
  TapBar(POINT{732, 44});  // record
  NextFrame();
  EXPECT_FALSE(m_movie->IsRecording());
  EXPECT_EQ(m_movie->GetPendingRecording(), 0);
  EXPECT_EQ(m_movie->GetCurrentResolution(), 1);
  EXPECT_TRUE(m_bar->m_pRecord->m_bShow) << "nothing records, so the record button is back";
  EXPECT_FALSE(m_bar->m_pRecordStop->m_bShow);
  ASSERT_NE(m_movie->GetOverlay().GetNotice(GetTickCount()), nullptr);
  EXPECT_EQ(std::u16string(m_movie->GetOverlay().GetNotice(GetTickCount())), u"Could not save the clip");
  std::filesystem::remove(std::filesystem::path(CameraFolder()).parent_path());
}

// The open step waits between its tries on a timer: the window is served meanwhile, and a close ends the
// tries with the notice gone and no settle step to follow.
TEST_F(CameraControllerTest, OpenTriesLeaveTheWindowServedAndEndOnAClose) {
  kestu::PlatformConfigOverride("camera", "source", "none");
  OpenFrames();
  const int sizesBefore = g_mainSizeMessages;
  const ULONGLONG mark = GetTickCount64();
  m_movie->StartCamera(1);
  RunFor(1200);
  EXPECT_LT(GetTickCount64() - mark, 1300u) << "the tries blocked the thread";
  EXPECT_TRUE(m_movie->IsOpening());
  EXPECT_TRUE(NoticeShown());
  m_movie->CloseMedia();
  EXPECT_FALSE(m_movie->IsOpening());
  EXPECT_FALSE(NoticeShown());
  RunFor(20000);
  EXPECT_FALSE(NoticeShown());
  EXPECT_FALSE(m_movie->HasCapture());
  EXPECT_EQ(g_mainSizeMessages, sizesBefore);
}

// Whatever ends or refuses a capture, the shutter place returns to its idle look for the mode, and a picture
// that is no longer live does not stay on screen.
TEST_F(CameraControllerTest, ShutterAndPictureTellTheTruth) {
  const POINT kShutterPlace{732, 44};
  const POINT kVideoMode{105, 44};
  struct Case {
    const char* name;
    const char* sizes;  // what the camera delivers
    bool video;         // video mode
    int startRow;       // -1: no camera picture when the shutter is tapped
    int changeTo;       // row chosen after the tap; -1 for none
    bool darkAfter;     // the picture area is black afterwards
  } cases[] = {
      {"recording, then a resolution change", "", true, 1, 0, true},
      {"shutter without a picture", "", false, -1, -1, true},
      {"record without a picture", "", true, -1, -1, true},
      {"photograph pending, then a refused size", "640x480", false, 1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kestu::PlatformConfigOverride("camera", "sizes", c.sizes);
    OpenFrames();
    if (c.video) TapBar(kVideoMode);
    if (c.startRow >= 0) {
      StartAndSettle(c.startRow);
      NextFrame();
    }
    CEkEasyButton* idle = c.video ? m_bar->m_pRecord : m_bar->m_pShutter;
    kestu::test::RunFor(1000);
    kestu::test::Tap(kBarRect.left + kShutterPlace.x, kBarRect.top + kShutterPlace.y);
    // The tap lands between two frames, so a photograph is still pending or a clip only about to open.
    kestu::test::PumpUntilIdle();
    if (c.video && c.startRow >= 0) {
      NextFrame();
      NextFrame();
      ASSERT_TRUE(m_movie->IsRecording());
    }
    if (c.changeTo >= 0) {
      m_movie->StartCamera(c.changeTo);
      RunFor(kCameraSettleMs + 10);
    }
    EXPECT_TRUE(idle->m_bShow);
    EXPECT_FALSE(m_bar->m_pRecordStop->m_bShow);
    EXPECT_FALSE(m_movie->IsRecording());
    kestu::test::PumpUntilIdle();
    if (c.changeTo != 0) {
      EXPECT_EQ(kestu::test::ScreenPixel(300, 200), 0u) << "the picture area is not dark";
    }
    TearDown();
    SetUp();
  }
}

// Every tap on the shutter place in photo mode keeps a photograph, however late the frames come: on a loaded
// machine taps arrive in one burst, all of them handled before the next frame tick, the second landing on the
// stop button that stands in the shutter's place and as the second half of a double tap.
TEST_F(CameraControllerTest, ShutterTapsInOneBurstKeepOnePhotographEach) {
  const POINT kShutter{kBarRect.left + 732, kBarRect.top + 44};
  const struct {
    const char* name;
    int taps;
    DWORD apartMs;  // event time between taps
    bool burst;     // all of them queued before any is handled
  } cases[] = {
      {"two taps in one burst", 2, 150, true},
      {"three taps within 0.45 s in one burst", 3, 150, true},
      {"three taps at once", 3, 0, true},
      {"three taps handled one by one, no frame between", 3, 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFrames();
    StartAndSettle(1);
    NextFrame();
    std::filesystem::remove_all(CameraFolder());
    kestu::test::RunFor(1000);
    for (int i = 0; i < c.taps; ++i) {
      if (i > 0) kestu::ClockAdvance(c.apartMs);
      kestu::InputMouse(kestu::MouseAction::Move, kShutter.x, kShutter.y);
      kestu::InputMouse(kestu::MouseAction::Down, kShutter.x, kShutter.y);
      kestu::InputMouse(kestu::MouseAction::Up, kShutter.x, kShutter.y);
      if (!c.burst) kestu::test::PumpUntilIdle();
    }
    kestu::test::PumpUntilIdle();
    for (int i = 0; i < c.taps + 1; ++i) NextFrame();
    EXPECT_EQ(CountFiles(CameraFolder(), ".jpg"), c.taps);
    EXPECT_EQ(m_movie->GetPendingPhotos(), 0);
    EXPECT_TRUE(m_bar->m_pShutter->m_bShow) << "the shutter comes back after the last one";
    EXPECT_FALSE(m_bar->m_pRecordStop->m_bShow);
    TearDown();
    SetUp();
  }
}

// A disk that fills while a clip records stops the clip at its last whole second: the notice shows, the red
// dot goes and the record button comes back. Either only the documents folder is on the full disk, or the
// runtime folder that holds the clip's one-second segments is on it too (a handheld's one disk).
TEST_F(CameraControllerTest, AFullDiskStopsTheRecordingWithTheNotice) {
  const POINT kShutterPlace{732, 44};
  const POINT kVideoMode{105, 44};
  const std::string home = kestu::test::TestRoot() + "/home";
  const std::string runtime = kestu::test::TestRoot() + "/runtime";
  int n = 0;
  for (const bool runtimeToo : {false, true}) {
    SCOPED_TRACE(runtimeToo ? "documents and the runtime folder on the full disk" : "documents on the full disk");
    const std::string disk = kestu::test::TestRoot() + "/small-disk-" + std::to_string(n++);
    if (std::optional<std::string> why = kestu::test::MountSmallDisk(disk, "600k"))
      GTEST_SKIP() << "cannot mount a small disk: " << *why;
    std::filesystem::create_directories(disk + "/home");
    std::filesystem::create_directories(disk + "/runtime");
    std::filesystem::permissions(disk + "/runtime", std::filesystem::perms::owner_all);
    kestu::PlatformConfigOverride("paths", "home", disk + "/home");
    if (runtimeToo) kestu::PlatformConfigOverride("paths", "runtime", disk + "/runtime");
    kestu::ResetDrives();
    OpenFrames();
    TapBar(kVideoMode);
    StartAndSettle(1);
    TapBar(kShutterPlace);  // record
    NextFrame();
    ASSERT_TRUE(m_movie->IsRecording());
    int frames = 0;
    while (m_movie->IsRecording() && frames < 12 * 300) {
      NextFrame();
      ++frames;
    }
    EXPECT_FALSE(m_movie->IsRecording()) << "still recording after " << frames << " frames";
    const WCHAR* notice = m_movie->GetOverlay().GetNotice(GetTickCount());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(std::u16string(notice), u"Recording stopped: the disk is full");
    EXPECT_FALSE(m_movie->GetOverlay().IsRecordingMarkShown());
    EXPECT_TRUE(m_bar->m_pRecord->m_bShow);
    EXPECT_FALSE(m_bar->m_pRecordStop->m_bShow);
    std::string clip;
    for (const auto& entry : std::filesystem::directory_iterator(CameraFolder())) clip = entry.path().string();
    const auto info = kestu::ReadAviVideoInfo(clip);
    ASSERT_TRUE(info) << clip;
    EXPECT_GT(info->length, 0u);
    EXPECT_EQ(info->length % 12, 0u) << "whole seconds only";
    std::printf("%s: stopped after %d frames, %u in the clip\n", runtimeToo ? "runtime too" : "documents only", frames,
                info->length);
    TearDown();
    kestu::PlatformConfigOverride("paths", "home", home);
    kestu::PlatformConfigOverride("paths", "runtime", runtime);
    kestu::ResetDrives();
    kestu::test::UnmountSmallDisk(disk);
    SetUp();
  }
}

TEST_F(CameraControllerTest, FlashAndRecordingMarkStayInsideThePicture) {
  kestu::PlatformConfigOverride("camera", "sizes", "");
  OpenFrames();
  StartAndSettle(0);  // 320x240 in the 800x347 frame: the picture spans x 169..631
  NextFrame();
  const int y = kMovieRect.top + 200;
  m_movie->TakePhoto();
  NextFrame();
  ASSERT_TRUE(m_movie->GetOverlay().IsFlashing(GetTickCount()));
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(kestu::test::ScreenPixel(400, y), RGB(233, 233, 233)) << "flash over the picture";
  EXPECT_EQ(kestu::test::ScreenPixel(168, y), 0u) << "the bar beside the picture stays black";
  RunFor(kPhotoFlashMs);
  NextFrame();
  kestu::test::PumpUntilIdle();
  EXPECT_FALSE(m_movie->GetOverlay().IsFlashing(GetTickCount()));
  EXPECT_NE(kestu::test::ScreenPixel(400, y), RGB(233, 233, 233)) << "the flash is over";

  m_movie->StartRecording();
  NextFrame();
  ASSERT_TRUE(m_movie->IsRecording());
  NextFrame();
  kestu::test::PumpUntilIdle();
  EXPECT_TRUE(m_movie->GetOverlay().IsRecordingMarkShown());
  // The mark's box sits 10 pixels into the picture's top-left corner, its red dot 15 pixels further in.
  const int boxTop = kMovieRect.top + 10;
  EXPECT_EQ(kestu::test::ScreenPixel(169 + 10 + 1 + 15, boxTop + 15), RGB(222, 46, 46));
  EXPECT_EQ(kestu::test::ScreenPixel(169 + 10 + 3, boxTop + 3), RGB(26, 26, 26));
  m_movie->StopRecording();
  EXPECT_FALSE(m_movie->GetOverlay().IsRecordingMarkShown());

  const struct {
    DWORD ms;
    const char* text;
  } elapsed[] = {{0, "00:00"}, {999, "00:00"}, {61500, "01:01"}, {3600000, "60:00"}};
  for (const auto& e : elapsed) {
    WCHAR text[16];
    CCameraOverlay::FormatElapsed(text, 16, e.ms);
    EXPECT_EQ(kestu::WideToUtf8(text), e.text) << e.ms;
  }
}

}  // namespace
