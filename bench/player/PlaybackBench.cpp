// Playing the 640 x 480 H.264 clip to its end through the EVR player into the 800 x 347 movie area, against
// gst-launch-1.0 doing the same work: both are whole processes started the same way, both decode with
// avdec_h264 behind qtdemux, convert to BGRx with videoconvert and scale bilinearly to the fitted 462 x 347
// picture with videoscale (ours scales I420 before its queue and converts after it, then copies the frame
// into the window on the user-interface thread; the reference converts, then scales), and both are paced by the
// clock (appsink sync=true; the reference drops what nobody pulls and so must not wait for it at the end). Runs alternate, after one warm-up run
// of each; the counters are the medians of the CPU milliseconds and their ratio (target at most 1.10).
// The program runs itself with --play-once FILE ROOT as "ours"; it links only the player and the layer, as
// the reference loads only GStreamer.
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/sys/Drives.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "playback/CEkDShowEVR.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kClip = std::string(KESTU_TEST_DATA) + "/media/clip-640x480.mp4";
std::string g_self;  // this program, run as "ours"
std::string g_root;  // the layer's folders of this run, shared with the children

double ChildrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// CPU of one child process run to its end; negative when it failed.
double RunChild(const std::string& command) {
  const double before = ChildrenCpuMs();
  if (std::system(command.c_str()) != 0) return -1;
  return ChildrenCpuMs() - before;
}

void BM_EvrPlayToEndVersusGstLaunch(benchmark::State& state) {
  const std::string ours = "'" + g_self + "' --play-once '" + kClip + "' '" + g_root + "'";
  const std::string reference = "gst-launch-1.0 -q filesrc location='" + kClip +
                                "' ! qtdemux ! h264parse ! avdec_h264 ! videoconvert ! video/x-raw,format=BGRx"
                                " ! videoscale method=bilinear ! video/x-raw,width=462,height=347"
                                " ! appsink sync=true max-buffers=1 drop=true wait-on-eos=false > /dev/null 2>&1";
  std::vector<double> oursMs, theirsMs;
  for (auto _ : state) {
    RunChild(ours);
    RunChild(reference);
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
      const double a = RunChild(ours), b = RunChild(reference);
      if (a < 0 || b < 0) {
        state.SkipWithError("a player failed");
        return;
      }
      oursMs.push_back(a);
      theirsMs.push_back(b);
    }
  }
  state.counters["ours_cpu_ms_median"] = Median(oursMs);
  state.counters["gst_launch_cpu_ms_median"] = Median(theirsMs);
  state.counters["cpu_ratio"] = Median(oursMs) / Median(theirsMs);
}
BENCHMARK(BM_EvrPlayToEndVersusGstLaunch)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

LONG g_lastEvent = 0;
CEkDShowEVR* g_pPlayer = nullptr;

LRESULT VideoProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_GRAPHEVENT && g_pPlayer) {
    LONG_PTR p1 = 0, p2 = 0;
    g_lastEvent = g_pPlayer->GetNextEvent(&p1, &p2);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// The child: the EVR player in the movie area of the headless screen, the file played to its end.
int PlayOnce(const std::string& file) {
  kestu::PlatformConfigOverride("media", "audio", "null");
  kestu::test::UseHeadlessHost();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASS wc{};
  wc.lpfnWndProc = VideoProc;
  wc.lpszClassName = u"BenchVideo";
  RegisterClass(&wc);
  HWND hVideo = CreateWindowEx(0, u"BenchVideo", u"video", WS_POPUP, 0, 60, 800, 347, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hVideo, SW_SHOW);
  CEkDShowEVR player;
  g_pPlayer = &player;
  const std::u16string path = kestu::LinuxToWindowsPath(file).value_or(kestu::Utf8ToWide(file));
  if (player.Initialize(hVideo) != 1 || player.LoadSource(nullptr, path.c_str(), 0) != 1) return 3;
  player.Run();
  while (g_lastEvent == 0) {
    MSG msg;
    if (GetMessage(&msg, nullptr, 0, 0) <= 0) break;
    DispatchMessage(&msg);
  }
  player.Stop();
  player.Reset();
  g_pPlayer = nullptr;
  CoUninitialize();
  return g_lastEvent == EC_COMPLETE ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  const bool child = argc == 4 && std::string(argv[1]) == "--play-once";
  // The layer's folders in one temporary place for this run and its children.
  g_root = child ? argv[3] : (std::filesystem::temp_directory_path() / ("kestu-bench-playback-" + std::to_string(getpid()))).string();
  for (const char* sub : {"home", "data", "runtime"}) std::filesystem::create_directories(g_root + "/" + sub);
  kestu::PlatformConfigOverride("paths", "home", g_root + "/home");
  kestu::PlatformConfigOverride("paths", "data", g_root + "/data");
  kestu::PlatformConfigOverride("paths", "runtime", g_root + "/runtime");
  if (child) return PlayOnce(argv[2]);
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_root);
  return 0;
}
