// The two ways a subtitle reaches the screen, for a two-line Korean subtitle at 36 points in the 800 x 347
// movie area: the caption frame's paint (glyphs into the back buffer, the glyph region, the copy to the
// window) against drawing the same two lines with plain TextOut, and the mixing renderer's overlay
// (layout on the overlay surface and the hand-over to the mixer).
#include "frames/CWFrameCaption.h"
#include "platform/base/PlatformConfig.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "playback/CEkDShowVMR.h"
#include "toolkit/ScreenUtil.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr WCHAR kSubtitle[] = u"안녕하세요, 오늘은 날씨가\n정말 좋네요. 산책하러 갈까요?";
constexpr int kPoints = 36;
constexpr RECT kMovieArea = {0, 60, 800, 407};

struct Scene {
  std::unique_ptr<CWFrameCaption> caption;
  HWND hVideo = nullptr;
  HFONT font = nullptr;
};

LRESULT VideoProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

Scene& OpenScene() {
  static Scene scene = [] {
    kestu::PlatformConfigOverride("media", "audio", "null");
    kestu::test::UseHeadlessHost();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Scene s;
    WNDCLASS wc{};
    wc.lpfnWndProc = VideoProc;
    wc.lpszClassName = u"BenchVideo";
    RegisterClass(&wc);
    s.hVideo = CreateWindowEx(0, u"BenchVideo", u"video", WS_POPUP, kMovieArea.left, kMovieArea.top, 800, 347, nullptr, nullptr,
                              nullptr, nullptr);
    ShowWindow(s.hVideo, SW_SHOW);
    s.caption = std::make_unique<CWFrameCaption>();
    s.caption->CreateFrame(nullptr, s.hVideo);
    s.caption->Place(kMovieArea, 1, 0, HWND_NOTOPMOST);
    s.font = CreatePointFont(u"Gulim", kPoints, 700, 0, 0, 1);
    s.caption->SetCaption(kSubtitle, s.font, kPoints, RGB(255, 255, 255), 0x252525);
    kestu::test::PumpUntilIdle();
    return s;
  }();
  return scene;
}

void BM_PaintCaptionTwoKoreanLines(benchmark::State& state) {
  Scene& s = OpenScene();
  HWND hWnd = s.caption->m_hWnd;
  for (auto _ : state) {
    InvalidateRect(hWnd, nullptr, FALSE);
    s.caption->PaintCaption(hWnd);
  }
  RECT box{};
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetWindowRgn(hWnd, region);
  GetRgnBox(region, &box);
  DeleteObject(region);
  if (box.right <= box.left) state.SkipWithError("the caption showed nothing");
}
BENCHMARK(BM_PaintCaptionTwoKoreanLines)->Unit(benchmark::kMillisecond);

// The same two lines, centred, with TextOut into a DC of the same window: the cost of the text alone.
void BM_TextOutTwoKoreanLines(benchmark::State& state) {
  Scene& s = OpenScene();
  HWND hWnd = s.caption->m_hWnd;
  SetWindowRgn(hWnd, nullptr, FALSE);
  HDC dc = GetDC(hWnd);
  HGDIOBJ old = SelectObject(dc, s.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  const WCHAR* lines[2] = {kSubtitle, kSubtitle};
  int lengths[2] = {0, 0};
  while (kSubtitle[lengths[0]] != '\n') ++lengths[0];
  lines[1] = kSubtitle + lengths[0] + 1;
  while (lines[1][lengths[1]]) ++lengths[1];
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      SIZE extent{};
      GetTextExtentPoint32(dc, lines[i], lengths[i], &extent);
      TextOut(dc, 400 - extent.cx / 2, 240 + i * extent.cy, lines[i], lengths[i]);
    }
  }
  SelectObject(dc, old);
  ReleaseDC(hWnd, dc);
}
BENCHMARK(BM_TextOutTwoKoreanLines)->Unit(benchmark::kMillisecond);

void BM_DrawOverlayTextTwoKoreanLines(benchmark::State& state) {
  Scene& s = OpenScene();
  static CEkDShowVMR player;
  if (!player.HasGraph() && player.Initialize(s.hVideo) != 1) state.SkipWithError("no player");
  HDC dc = GetDC(s.hVideo);
  RECT area{0, 0, 800, 347};
  for (auto _ : state) {
    if (player.DrawOverlayText(dc, area, 87, kSubtitle, s.font, RGB(255, 255, 255), 0x252525, 1.0f) != S_OK)
      state.SkipWithError("the overlay failed");
  }
  ReleaseDC(s.hVideo, dc);
}
BENCHMARK(BM_DrawOverlayTextTwoKoreanLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The layer's folders in a temporary place: the player writes its registry store there.
  const std::string root = std::filesystem::temp_directory_path() / ("kestu-bench-subtitles-" + std::to_string(getpid()));
  for (const char* sub : {"home", "data", "runtime"}) std::filesystem::create_directories(root + "/" + sub);
  kestu::PlatformConfigOverride("paths", "home", root + "/home");
  kestu::PlatformConfigOverride("paths", "data", root + "/data");
  kestu::PlatformConfigOverride("paths", "runtime", root + "/runtime");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(root);
  return 0;
}
