// What a seek costs on a 1080p clip with one key frame every ten seconds (a phone's), through the EVR player
// into the 800 x 347 movie area: to the asked time (accurate: the decoder runs from the key frame before it
// and drops what lies between) against to that key frame. Both go through the same graph in the same
// process, paused, and the time is that of IMediaSeeking::SetPositions, which returns once the pipeline has
// settled on the new picture. Targets sit in the middle of key-frame intervals; the counters are medians.
// Run by bench/player/seek-cost, which makes the clip and names it in KESTU_SEEK_CLIP.
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/sys/Drives.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "playback/CEkDShowEVR.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr LONGLONG kSecond = 10'000'000;

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_SeekOn1080pLongGop(benchmark::State& state) {
  const char* clip = std::getenv("KESTU_SEEK_CLIP");
  if (!clip) {
    state.SkipWithError("KESTU_SEEK_CLIP names no clip (bench/player/seek-cost makes one)");
    return;
  }
  const bool keyFrame = state.range(0) != 0;
  kestu::PlatformConfigOverride("media", "audio", "null");
  kestu::test::UseHeadlessHost();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = u"SeekBenchVideo";
  RegisterClass(&wc);
  HWND hVideo = CreateWindowEx(0, u"SeekBenchVideo", u"video", WS_POPUP, 0, 60, 800, 347, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hVideo, SW_SHOW);
  std::vector<double> ms, landedAway;
  {
    CEkDShowEVR player;
    const std::u16string path = kestu::LinuxToWindowsPath(clip).value_or(kestu::Utf8ToWide(clip));
    if (player.Initialize(hVideo) != 1 || player.LoadSource(nullptr, path.c_str(), 0) != 1) {
      state.SkipWithError("the clip does not load");
      return;
    }
    IMediaSeeking* seeking = nullptr;
    player.GetGraphBuilder()->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    player.Run();
    player.Pause();
    player.GetPosition();
    const LONGLONG targets[] = {3 * kSecond, 7 * kSecond, 13 * kSecond, 17 * kSecond, 23 * kSecond, 27 * kSecond};
    const DWORD flags = AM_SEEKING_AbsolutePositioning | (keyFrame ? AM_SEEKING_SeekToKeyFrame : 0);
    for (auto _ : state) {
      for (LONGLONG target : targets) {
        LONGLONG current = target;
        const auto start = std::chrono::steady_clock::now();
        seeking->SetPositions(&current, flags, nullptr, AM_SEEKING_NoPositioning);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        kestu::test::PumpUntilIdle();
        landedAway.push_back(static_cast<double>(std::llabs(player.GetPosition() - target)) / kSecond);
      }
    }
    seeking->Release();
    player.Stop();
    player.Reset();
  }
  DestroyWindow(hVideo);
  CoUninitialize();
  state.counters["seek_ms_median"] = MedianOf(ms);
  state.counters["landed_s_from_target_median"] = MedianOf(landedAway);
}
BENCHMARK(BM_SeekOn1080pLongGop)->ArgName("key_frame")->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
