// Composing the screen against a plain copy of the same area, presenting through SDL, and the message queue.
#include "platform/gdi/Brush.h"
#include "platform/gdi/Shapes.h"
#include "platform/host/Compositor.h"
#include "platform/host/SdlHost.h"
#include "platform/host/TestDriver.h"
#include "platform/win/ComposeList.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kWidth = 800, kHeight = 480;

// Handles WM_APP with a bare counter, so the dispatch benchmark measures the queue and the call
// rather than the handler's work.
LRESULT CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  static long s_count = 0;
  if (m == WM_APP) {
    ++s_count;
    return s_count;
  }
  return DefWindowProc(h, m, w, l);
}

// Draws straight through the window's DC without waiting for a paint message; r is in the window's
// own coordinates.
void Fill(HWND h, RECT r, COLORREF colour) {
  HDC dc = GetDC(h);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  ReleaseDC(h, dc);
}

// Takes r in screen coordinates and moves it to the origin for the fill: {100, 100, 500, 400}
// becomes {0, 0, 400, 300}. SW_SHOWNA shows the window without activating it.
HWND MakeFilled(RECT r, COLORREF colour, DWORD exStyle = 0) {
  HWND h = CreateWindowEx(exStyle, u"BenchWindow", u"", WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          nullptr, nullptr, nullptr, nullptr);
  Fill(h, {0, 0, r.right - r.left, r.bottom - r.top}, colour);
  ShowWindow(h, SW_SHOWNA);
  return h;
}

// Five overlapping windows: a full-screen one, three panels and a layered one with alpha and a colour key.
void BuildScene() {
  kestu::test::UseHeadlessHost();
  WNDCLASS wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = u"BenchWindow";
  RegisterClass(&wc);
  MakeFilled({0, 0, kWidth, kHeight}, RGB(10, 20, 30));
  MakeFilled({0, 0, kWidth, 60}, RGB(200, 0, 0));
  MakeFilled({0, kHeight - 73, kWidth, kHeight}, RGB(0, 200, 0));
  MakeFilled({100, 100, 500, 400}, RGB(0, 0, 200));
  // A notice-sized translucent window; blending costs several copies per pixel, so its area sets the price.
  HWND layered = MakeFilled({300, 150, 500, 270}, RGB(90, 90, 90), WS_EX_LAYERED);
  // Alpha 180 of 255 leaves the window about 71% opaque, and pure red pixels are left out
  // altogether. The grey fill does not match the key.
  SetLayeredWindowAttributes(layered, RGB(255, 0, 0), 180, LWA_ALPHA | LWA_COLORKEY);
  // Painting in the key colour cuts a 100 x 60 hole, at 350, 180 to 450, 240 on the screen, so
  // both the keyed and the blended case are composed.
  Fill(layered, {50, 30, 150, 90}, RGB(255, 0, 0));
  // Messages and the first composition are finished here, before a caller's timed loop starts.
  kestu::test::PumpUntilIdle();
  kestu::Compositor::Get().Update(nullptr);
}

void BM_PlainSrcComposite(benchmark::State& state) {
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, nullptr, 0);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, nullptr, 0);
  for (auto _ : state) {
    // PIXMAN_OP_SRC without a mask copies pixels and blends nothing, which gives the floor to
    // compare composing against. ClobberMemory makes the compiler treat the written pixels as
    // used.
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_PlainSrcComposite);

void BM_ComposeFiveWindows(benchmark::State& state) {
  BuildScene();
  for (auto _ : state) {
    // Damage is added anew in each pass, so every update is asked for the full 800 x 480 area.
    kestu::AddScreenDamage({0, 0, kWidth, kHeight});
    kestu::Compositor::Get().Update(nullptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeFiveWindows);

void BM_PostAndDispatch100k(benchmark::State& state) {
  BuildScene();
  // Searching by class alone is enough, as every window of this class shares CountingProc.
  HWND h = FindWindow(u"BenchWindow", nullptr);
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) PostMessage(h, WM_APP, static_cast<WPARAM>(i), 0);
    MSG msg;
    int n = 0;
    // Drains the queue until it is empty. BuildScene has already pumped it idle, so n must come to
    // exactly the 100,000 posted; a stray message would fail the check as well as a lost one.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessage(&msg);
      ++n;
    }
    if (n != 100000) state.SkipWithError("messages lost");
  }
}
BENCHMARK(BM_PostAndDispatch100k)->Unit(benchmark::kMillisecond);

void BM_SdlPresentChangedScreen(benchmark::State& state) {
  // Without a display the benchmark is reported as skipped, before any scene is built.
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  BuildScene();
  std::unique_ptr<kestu::SdlHost> host = kestu::SdlHost::Open();
  if (!host) {
    state.SkipWithError("SDL cannot open the display");
    return;
  }
  // One present ahead of the loop keeps the first frame out of the timing.
  host->PresentNow();
  HWND h = FindWindow(u"BenchWindow", nullptr);
  int frame = 0;
  for (auto _ : state) {
    // Every frame changes the whole screen, as a video frame would; drawing it is not part of presenting.
    state.PauseTiming();
    // The cast wraps the red value from 255 back to 0, so consecutive frames still differ in
    // colour.
    Fill(h, {0, 0, kWidth, kHeight}, RGB(static_cast<BYTE>(frame++), 0, 0));
    kestu::AddScreenDamage({0, 0, kWidth, kHeight});
    state.ResumeTiming();
    host->PresentNow();
  }
}
// Wall-clock time is used because time spent waiting in a present would not show as CPU time. Five
// repetitions are run and only their aggregates reported.
BENCHMARK(BM_SdlPresentChangedScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
