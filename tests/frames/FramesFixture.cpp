/*
 * Builds and tears down what the frame tests share: a plain main window, the movie frame, the bar
 * and the notice, plus the clock and tap helpers. SetUp puts settings and configuration into a
 * known state, and a test may change them before it calls OpenFrames. The frames are created as a
 * chain, each under the window before it, and TearDown destroys them from the far end. Some tests
 * call TearDown and SetUp themselves to get fresh frames for each case.
 */
#include "tests/frames/FramesFixture.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/host/TestDriver.h"
#include "platform/sys/SpecialFolders.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"

#include <filesystem>

namespace {

LRESULT MainProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) ++g_mainSizeMessages;
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// These statics belong to the class and outlive the windows, so a press, held key or last tap
// would otherwise leak into the next test. The box at -100 is off the screen, where no tap lands.
template <class T>
void ResetFrameStatics() {
  T::s_mouseState = 0;
  T::s_upTickSet = FALSE;
  T::s_lastUpBox = RECT{-100, -100, -100, -100};
  T::s_heldKey = 0;
}

}  // namespace

void FramesFixture::SetUp() {
  kestu::test::UseHeadlessHost();
  RegisterSkinResources();
  kestu::PlatformConfigOverride("camera", "source", "simulated");
  kestu::PlatformConfigOverride("camera", "sizes", "");
  g_settings.SetCameraSaveMode(0);
  g_settings.SetCameraResolution(1);
  g_mainSizeMessages = 0;
  WNDCLASS wc{};
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = u"kestuCam";
  RegisterClass(&wc);
  m_hMain = CreateWindowEx(0, u"kestuCam", u"kestu Cam", WS_POPUP, 0, 0, 800, 480, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(m_hMain, SW_SHOW);
  g_hMainWnd = m_hMain;
  CEkFrameWnd::s_hMainWnd = m_hMain;
  CEkFrameWnd::s_pszOsClass = u"Vista";
  // Photographs left by an earlier test would spoil the counts taken with CountFiles.
  std::filesystem::remove_all(CameraFolder());
}

void FramesFixture::OpenFrames() {
  m_movie = std::make_unique<CWFrameMovie>();
  m_bar = std::make_unique<CWFrameControlBar>();
  m_notice = std::make_unique<CDlgConnecting>();
  ASSERT_TRUE(m_movie->CreateFrame(nullptr, m_hMain));
  ASSERT_TRUE(m_bar->CreateFrame(nullptr, m_movie->m_hWnd));
  ASSERT_TRUE(m_notice->CreateFrame(nullptr, m_bar->m_hWnd));
  CEkFrameWnd::s_hDefaultKeyTarget = m_movie->m_hWnd;
  m_movie->Place(kMovieRect, 1, 0, HWND_NOTOPMOST);
  m_bar->Place(kBarRect, 1, 0, HWND_NOTOPMOST);
  // Placed but not shown; starting the camera is what brings it up.
  m_notice->Place(RECT{0, 60, 800, 423}, 0, 0, HWND_NOTOPMOST);
  kestu::test::RunFor(5);
  kestu::test::PumpUntilIdle();
}

void FramesFixture::TearDown() {
  // The notice goes first and the movie frame last, the reverse of their creation. The null checks
  // let a test end without having called OpenFrames. Windows are destroyed while their objects
  // still exist.
  for (CEkFrameWnd* frame : {static_cast<CEkFrameWnd*>(m_notice.get()), static_cast<CEkFrameWnd*>(m_bar.get()),
                             static_cast<CEkFrameWnd*>(m_movie.get())})
    if (frame && frame->m_hWnd) DestroyWindow(frame->m_hWnd);
  m_notice.reset();
  m_bar.reset();
  m_movie.reset();
  if (m_hMain) DestroyWindow(m_hMain);
  g_hMainWnd = nullptr;
  ResetFrameStatics<CWFrameMovie>();
  ResetFrameStatics<CWFrameControlBar>();
  ResetFrameStatics<CDlgConnecting>();
  for (const char* key : {"source", "sizes"}) kestu::PlatformConfigOverride("camera", key, "");
}

void FramesFixture::RunUntil(ULONGLONG mark, ULONGLONG ms) {
  const ULONGLONG now = GetTickCount64();
  // The test keeps the unsigned subtraction from wrapping once the time has passed: with mark 1000
  // and 50 ms, a clock at 1030 runs 20 more and one at 1060 runs none.
  if (mark + ms > now) kestu::test::RunFor(mark + ms - now);
  kestu::test::PumpUntilIdle();
}

void FramesFixture::StartAndSettle(int row) {
  m_movie->StartCamera(row);
  kestu::test::RunFor(kCameraSettleMs + 10);
  kestu::test::PumpUntilIdle();
}

void FramesFixture::NextFrame() {
  // Millisecond by millisecond, so the clock stops on the very frame.
  const double before = m_movie->GetCameraFrameCount();
  // Gives up after 1000 steps, so a camera that delivers nothing cannot hang the test; the
  // caller's own checks then fail.
  for (int i = 0; i < 1000 && m_movie->GetCameraFrameCount() == before; ++i) kestu::test::RunFor(1);
}

void FramesFixture::TapBar(POINT client) {
  kestu::test::RunFor(1000);  // far from the last tap, so no double tap
  kestu::test::Tap(kBarRect.left + client.x, kBarRect.top + client.y);
  kestu::test::PumpUntilIdle();
}

std::string FramesFixture::CameraFolder() {
  return kestu::SpecialFolderLinuxPath(5).value_or("/nonexistent") + "/My Kestu/kestuCam";
}

int FramesFixture::CountFiles(const std::string& folder, const char* ending) {
  std::error_code ec;
  int count = 0;
  // With the error code a missing folder gives an empty range instead of an exception, so the
  // count is 0. The ending is compared with its dot and in exact case.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ending) ++count;
  return count;
}
