// Playing the 800 x 480 H.264 clip through the VMR-9 stand-in into an 800 x 480 window, against
// gst-launch-1.0 doing the same work in the same run: the same decode, the conversion to the same BGRx at
// the same 800 x 480, on the clock, each frame taken by the appsink and dropped (it must not wait at the
// end for frames nobody pulls: wait-on-eos=false). Ours is measured inside this process after its start,
// the reference as a whole process, so the reference also pays its start-up (about a third of its CPU
// here): bench_player compares two whole processes. Counters: medians over the iterations of the CPU
// milliseconds of each, their ratio (target at most 1.15), and the time from Run to the first frame in
// the window (target 300 ms).
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/media/DShow.h"
#include "platform/media/VideoRendererApi.h"
#include "platform/win/Window.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kClip = std::string(KESTU_TEST_DATA) + "/media/screen-800x480.mp4";

double CpuMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

uint32_t CentrePixel(HWND hwnd) {
  pixman_image_t* surface = kestu::WindowSurface(hwnd);
  auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixman_image_get_data(surface)) + 240 * pixman_image_get_stride(surface));
  return row[400] & 0xFFFFFF;
}

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Plays the clip to the end; returns the milliseconds from Run to the first frame drawn in the window.
double PlayThroughVmr(HWND hwnd) {
  IGraphBuilder* graph = nullptr;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
  IBaseFilter* vmr = nullptr;
  CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&vmr));
  graph->AddFilter(vmr, u"VMR9");
  IVMRWindowlessControl9* wc = nullptr;
  vmr->QueryInterface(IID_IVMRWindowlessControl9, reinterpret_cast<void**>(&wc));
  wc->SetVideoClippingWindow(hwnd);
  graph->RenderFile(kestu::Utf8ToWide(kClip).c_str(), nullptr);
  IMediaControl* control = nullptr;
  IMediaEvent* events = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
  uint32_t before = CentrePixel(hwnd);
  auto start = std::chrono::steady_clock::now();
  control->Run();
  double firstFrameMs = -1;
  for (;;) {
    kestu::test::PumpUntilIdle();
    if (firstFrameMs < 0 && CentrePixel(hwnd) != before)
      firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (events->GetEvent(&code, &p1, &p2, 2) == S_OK && code != 0) break;
  }
  control->Stop();
  events->Release();
  control->Release();
  wc->Release();
  vmr->Release();
  graph->Release();
  return firstFrameMs;
}

void BM_Vmr9IntoWindowVersusGstLaunch(benchmark::State& state) {
  kestu::test::UseHeadlessHost();
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"BenchVideo";
  RegisterClass(&wc);
  HWND hwnd = CreateWindowEx(0, u"BenchVideo", u"video", WS_POPUP, 0, 0, 800, 480, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  kestu::test::PumpUntilIdle();
  const std::string reference = "gst-launch-1.0 -q filesrc location=" + kClip +
                                " ! qtdemux ! h264parse ! avdec_h264 ! videoscale ! video/x-raw,width=800,height=480"
                                " ! videoconvert ! video/x-raw,format=BGRx ! appsink sync=true max-buffers=1 drop=true wait-on-eos=false"
                                " > /dev/null 2>&1";
  std::vector<double> ours, theirs, firstFrame;
  for (auto _ : state) {
    // Black the window so the first frame shows as a change.
    pixman_image_t* surface = kestu::WindowSurface(hwnd);
    pixman_color_t black = {0, 0, 0, 0xFFFF};
    pixman_rectangle16_t all = {0, 0, 800, 480};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, surface, &black, 1, &all);
    double cpu0 = CpuMs(RUSAGE_SELF);
    firstFrame.push_back(PlayThroughVmr(hwnd));
    ours.push_back(CpuMs(RUSAGE_SELF) - cpu0);
    double child0 = CpuMs(RUSAGE_CHILDREN);
    if (std::system(reference.c_str()) != 0) state.SkipWithError("gst-launch-1.0 failed");
    theirs.push_back(CpuMs(RUSAGE_CHILDREN) - child0);
  }
  const double oursMs = Median(ours), theirsMs = Median(theirs);
  state.counters["ours_cpu_ms_median"] = oursMs;
  state.counters["gst_launch_cpu_ms_median"] = theirsMs;
  state.counters["cpu_ratio"] = theirsMs > 0 ? oursMs / theirsMs : 0;
  state.counters["first_frame_ms_median"] = Median(firstFrame);
  DestroyWindow(hwnd);
}
BENCHMARK(BM_Vmr9IntoWindowVersusGstLaunch)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The layer's folders in a temporary place, the null audio output (the clip has no sound anyway).
  std::string root = std::filesystem::temp_directory_path() / ("kestu-bench-media-" + std::to_string(getpid()));
  for (const char* sub : {"home", "data", "runtime"}) std::filesystem::create_directories(root + "/" + sub);
  kestu::PlatformConfigOverride("paths", "home", root + "/home");
  kestu::PlatformConfigOverride("paths", "data", root + "/data");
  kestu::PlatformConfigOverride("paths", "runtime", root + "/runtime");
  kestu::PlatformConfigOverride("media", "audio", "null");
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CoUninitialize();
  std::filesystem::remove_all(root);
  return 0;
}
