// The movie frame's camera steps on the simulated sensor at 640x480: one preview tick (grab, fitted drawing
// into the 800x347 movie frame, composition of the screen and its present) and a recorded clip that must keep
// every frame.
//
// With DISPLAY set the frames are shown by the SDL host, so a tick includes the present to the X server and
// the wait for it (run it as: xvfb-run -a -s "-screen 0 800x480x24" build/bench/bench_frames); without a
// display the headless host composes and nothing is presented, which the tick's label says.

#include "app/AppGlobals.h"
#include "frames/CWFrameMovie.h"
#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/camera/AviHeader.h"
#include "platform/host/Compositor.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/sys/SpecialFolders.h"
#include "platform/win/HostBackend.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr ULONGLONG kFrameMs = 84;  // one frame at 12 fps

struct Scene {
  std::unique_ptr<CWFrameMovie> movie;
  HWND hWnd = nullptr;
  bool presented = false;  // the SDL host shows the screen on a display
};

// A movie frame of 800x347 with the camera open at 640x480 and the preview settled; C: is a fresh folder.
Scene& OpenScene() {
  static Scene scene = [] {
    char pattern[] = "/tmp/kestu-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    kestu::PlatformConfigOverride("paths", "home", made ? made : "/tmp");
    kestu::PlatformConfigOverride("camera", "source", "simulated");
    Scene s;
    if (std::getenv("DISPLAY")) {
      kestu::PlatformConfigOverride("host", "type", "sdl");
      kestu::StartHost();
      s.presented = dynamic_cast<kestu::HeadlessHost*>(kestu::CurrentHostBackend()) == nullptr;
    } else {
      kestu::test::UseHeadlessHost();
    }
    // The sensor delivers at 12 fps: each tick moves the clock on by one frame instead of waiting for it.
    kestu::ClockUseManual();
    RegisterSkinResources();
    s.movie = std::make_unique<CWFrameMovie>();
    s.hWnd = s.movie->CreateFrame(nullptr, nullptr);
    s.movie->Place(RECT{0, 60, 800, 407}, 1, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    s.movie->StartCamera(1);
    s.movie->OnCameraOpen(s.hWnd);
    s.movie->OnCameraSettle(s.hWnd);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
    return s;
  }();
  return scene;
}

void BM_PreviewTick640x480(benchmark::State& state) {
  Scene& s = OpenScene();
  if (s.movie->GetCurrentResolution() != 1) state.SkipWithError("camera did not open");
  state.SetLabel(s.presented ? "presented by the SDL host" : "headless: composed, not presented");
  for (auto _ : state) {
    if (s.presented) {
      // The host presents at most at the display's rate; ticks come at the camera's, far slower.
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      state.ResumeTiming();
    }
    kestu::ClockAdvance(kFrameMs);
    s.movie->OnCameraFrame(s.hWnd);
    if (s.presented)
      kestu::CurrentHostBackend()->Idle();  // composes and presents, as the message loop does
    else
      kestu::Compositor::Get().Update(nullptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PreviewTick640x480)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Each iteration records a clip of 120 fetched frames (10 s at 12 fps); the clip must hold all of them.
void BM_RecordClip640x480(benchmark::State& state) {
  Scene& s = OpenScene();
  constexpr int kFrames = 120;
  const std::string folder = kestu::SpecialFolderLinuxPath(5).value_or("/tmp") + "/My Kestu/kestuCam";
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    s.movie->StartRecording();
    kestu::ClockAdvance(kFrameMs);
    s.movie->OnCameraFrame(s.hWnd);  // opens the file
    for (int i = 0; i < kFrames; ++i) {
      kestu::ClockAdvance(kFrameMs);
      s.movie->OnCameraFrame(s.hWnd);
    }
    s.movie->StopRecording();
    state.PauseTiming();
    DWORD length = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (auto info = kestu::ReadAviVideoInfo(entry.path().string())) length = info->length;
    if (length != kFrames) state.SkipWithError("frames lost from the clip");
    state.counters["frames"] = length;
    state.ResumeTiming();
  }
  state.counters["per_frame_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecordClip640x480)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
