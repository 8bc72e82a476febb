// From the tap that plays an entry (the control bar's PlayFile) to the first video frame drawn in the movie
// frame, for the H.264 and the XVID fixture; and from one entry to the next one's first frame (PlayFile
// while a file plays, as the end of an entry does). Real time, the EVR player, an 800 x 480 screen.

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "frames/CWFrameCaption.h"
#include "frames/CWFrameControlBar.h"
#include "frames/CWFrameMovie.h"
#include "library/CDlgPlayList.h"
#include "mediainfo/CDlgMediaInfo.h"
#include "platform/base/PlatformConfig.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/TestDriver.h"
#include "platform/media/Com.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

struct Scene {
  std::unique_ptr<CWFrameMovie> movie;
  std::unique_ptr<CWFrameCaption> caption;
  std::unique_ptr<CWFrameControlBar> bar;
  std::unique_ptr<CDlgMediaInfo> mediaInfo;
};

// The playing frames over an 800 x 480 screen, the fixtures copied to C:\ (a fresh folder).
Scene& OpenScene() {
  static Scene scene = [] {
    char pattern[] = "/tmp/kestu-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    const std::string home = made ? made : "/tmp";
    kestu::PlatformConfigOverride("paths", "home", home);
    kestu::PlatformConfigOverride("media", "audio", "null");
    for (const char* name : {"clip-640x480.mp4", "clip-xvid-mp3.avi", "clip-h264-aac.mp4"})
      std::filesystem::copy_file(std::string(KESTU_SOURCE_DIR) + "/tests/data/media/" + name, home + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    kestu::test::UseHeadlessHost();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    RegisterSkinResources();
    g_maxVolume = 100;
    Scene s;
    s.movie = std::make_unique<CWFrameMovie>();
    s.caption = std::make_unique<CWFrameCaption>();
    s.bar = std::make_unique<CWFrameControlBar>();
    s.mediaInfo = std::make_unique<CDlgMediaInfo>();
    s.movie->CreateFrame(nullptr, nullptr);
    s.caption->CreateFrame(nullptr, s.movie->m_hWnd);
    s.bar->CreateFrame(nullptr, s.caption->m_hWnd);
    s.mediaInfo->CreateFrame(nullptr, s.bar->m_hWnd);
    s.movie->Place(RECT{0, 0, 800, 480}, 1, 0, HWND_NOTOPMOST);
    s.caption->Place(RECT{0, 0, 800, 407}, 0, 0, HWND_NOTOPMOST);
    s.bar->Place(RECT{0, 407, 800, 480}, 1, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    return s;
  }();
  return scene;
}

COLORREF CentrePixel(HWND hWnd) {
  HDC hDC = GetDC(hWnd);
  const COLORREF pixel = GetPixel(hDC, 400, 200);
  ReleaseDC(hWnd, hDC);
  return pixel;
}

// Serves messages until the picture's centre is no longer black (2.5 s at most).
void AwaitFirstFrame(Scene& s) {
  for (int i = 0; i < 5000; ++i) {
    kestu::test::PumpUntilIdle();
    if (CentrePixel(s.movie->m_hWnd) != 0) return;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

// Serves messages for 1.1 s of a clip that has just started.
void RunClip() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
  while (std::chrono::steady_clock::now() < end) {
    kestu::test::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Plays the file and returns the milliseconds until the picture's centre changed from black.
double PlayToFirstFrame(Scene& s, const WCHAR* path) {
  const auto start = std::chrono::steady_clock::now();
  if (s.bar->PlayFile(path, 0, 0, 0) != 1) return -1;
  AwaitFirstFrame(s);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BlackOut(Scene& s) {
  HDC hDC = GetDC(s.movie->m_hWnd);
  RECT rc{0, 0, 800, 480};
  FillRect(hDC, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(s.movie->m_hWnd, hDC);
}

void BM_TapToFirstFrame(benchmark::State& state, const WCHAR* path) {
  Scene& s = OpenScene();
  for (auto _ : state) {
    state.PauseTiming();
    s.bar->StopPlayback(TRUE);
    BlackOut(s);
    state.ResumeTiming();
    const double ms = PlayToFirstFrame(s, path);
    if (ms < 0) state.SkipWithError("the file did not open");
    state.SetIterationTime(ms / 1000.0);
  }
  s.bar->StopPlayback(TRUE);
}
BENCHMARK_CAPTURE(BM_TapToFirstFrame, h264_640x480, u"C:\\clip-640x480.mp4")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_TapToFirstFrame, xvid, u"C:\\clip-xvid-mp3.avi")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// The next entry while one plays: PlayFile closes the playing file on its way.
void BM_NextEntryToFirstFrame(benchmark::State& state) {
  Scene& s = OpenScene();
  for (auto _ : state) {
    state.PauseTiming();
    s.bar->PlayFile(u"C:\\clip-h264-aac.mp4", 0, 0, 0);
    kestu::test::PumpUntilIdle();
    BlackOut(s);
    state.ResumeTiming();
    const double ms = PlayToFirstFrame(s, u"C:\\clip-640x480.mp4");
    if (ms < 0) state.SkipWithError("the file did not open");
    state.SetIterationTime(ms / 1000.0);
  }
  s.bar->StopPlayback(TRUE);
}
BENCHMARK(BM_NextEntryToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// Resident size in kilobytes, from the kernel's page counts of this process.
double ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4.0;
}

// An hour of play list advances: two-second clips in "REPEAT ALL", each end handed to the play list as the
// movie frame hands it a normal end, so the play list stops the entry, keeps its place and starts the next
// through the control bar. Each clip runs 1.1 s of its 2 (the movie frame gives free memory back a second
// into a file), so the hour takes about half an hour.
// The argument is the number of advances (1800 are an hour of these clips). The counters: the resident size
// after the first clip, how far it moved from there by the end and at most on the way, and how far it moved
// from the 100th advance to the end (the allocator's per-thread arenas have taken their size by then).
void BM_AdvancesKeepTheResidentSize(benchmark::State& state) {
  constexpr int64_t kSettled = 100;
  Scene& s = OpenScene();
  CDlgPlayList playList;
  playList.Store().AppendEntries({{u"C:\\clip-h264-aac.mp4", u"clip-h264-aac.mp4"},
                                  {u"C:\\clip-xvid-mp3.avi", u"clip-xvid-mp3.avi"}});
  g_settings.SetPlayMode(1);
  for (auto _ : state) {
    if (playList.PlayEntry(0, 0) != 1) state.SkipWithError("the first entry did not open");
    RunClip();
    const double first = ResidentKb();
    double peak = first;
    double settled = first;
    for (int64_t i = 1; i < state.range(0); ++i) {
      playList.EndOfEntry(FALSE);
      if (!s.movie->IsMediaOpen()) {
        state.SkipWithError("the play list stopped");
        break;
      }
      RunClip();
      peak = std::max(peak, ResidentKb());
      if (i == kSettled) settled = ResidentKb();
    }
    const double last = ResidentKb();
    state.counters["resident_after_first_kb"] = first;
    state.counters["growth_kb"] = last - first;
    state.counters["peak_growth_kb"] = peak - first;
    if (state.range(0) > kSettled) state.counters["growth_after_100_kb"] = last - settled;
  }
  playList.StopAndRemember(TRUE, TRUE);
}
BENCHMARK(BM_AdvancesKeepTheResidentSize)->Arg(300)->Arg(1800)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
