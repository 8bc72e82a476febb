// The play list panel with full lists (10,000 entries): opening the panel on the screen (shown, painted and
// composed), moving the cursor to the end with End, and what a change costs: the removal of a row through
// the panel with its timed save written, and the save of the full list alone. The program's panel on the
// headless host with the manual clock; files on the temporary folder's disk.
#include "app/AppGlobals.h"
#include "app/DeferredSave.h"
#include "foundation/FoundationGlobals.h"
#include "library/CDlgPlayList.h"
#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/Compositor.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr RECT kPanelRect = {0, 60, 800, 407};

struct Panel {
  std::string home;
  std::unique_ptr<CDlgPlayList> panel;

  Panel() {
    home = (std::filesystem::temp_directory_path() / ("kestu-playlist-bench-" + std::to_string(std::random_device{}())))
               .string();
    kestu::PlatformConfigOverride("paths", "home", home);
    kestu::PlatformConfigOverride("drives", "mounts", "off");
    std::filesystem::create_directories(home + "/app");
    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\app");
    kestu::test::UseHeadlessHost();
    RegisterSkinResources();
    panel = std::make_unique<CDlgPlayList>();
    panel->CreateFrame(nullptr, nullptr);
    panel->Place(kPanelRect, 0, 0, HWND_NOTOPMOST);
    Fill();
    kestu::test::RunFor(CDeferredSave::kDelayMs);
  }
  ~Panel() {
    DestroyWindow(panel->m_hWnd);
    std::filesystem::remove_all(home);
  }

  void Fill() {
    PlayListStore& store = panel->Store();
    store.ClearCurrentList();
    std::vector<PlayListFile> files;
    for (int i = 0; i < CPlayList::kCapacity; ++i) {
      std::u16string name = u"Track " + kestu::Utf8ToWide(std::to_string(10000 + i)) + u" of the album.mp3";
      files.push_back({u"D:\\Music\\Some Artist\\Some Album\\" + name, name});
    }
    store.AppendEntries(files);
  }
  void Compose() {
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
  }
};

Panel& ThePanel() {
  static Panel panel;
  return panel;
}

void BM_OpenPanelOnAFullList(benchmark::State& state) {
  Panel& p = ThePanel();
  for (auto _ : state) {
    state.PauseTiming();
    p.panel->Show(FALSE, 0, HWND_NOTOPMOST);
    p.Compose();
    state.ResumeTiming();
    p.panel->Show(TRUE, 1, HWND_NOTOPMOST);
    p.Compose();
  }
}

void BM_EndKeyOnAFullList(benchmark::State& state) {
  Panel& p = ThePanel();
  p.panel->Show(TRUE, 1, HWND_NOTOPMOST);
  p.Compose();
  for (auto _ : state) {
    state.PauseTiming();
    p.panel->Store().SetCursor(0);
    p.Compose();
    state.ResumeTiming();
    SendMessage(p.panel->m_hWnd, WM_KEYDOWN, VK_END, 0);
    SendMessage(p.panel->m_hWnd, WM_KEYUP, VK_END, 0);
    p.Compose();
  }
}

// The tap's own work (the row goes, the widget is filled again, the list is drawn) and the timed save of
// the 10,000 lines that follows it.
void BM_RemoveARowAndSaveAFullList(benchmark::State& state) {
  Panel& p = ThePanel();
  p.panel->Show(TRUE, 1, HWND_NOTOPMOST);
  for (auto _ : state) {
    state.PauseTiming();
    if (p.panel->Store().GetCurrent().GetCount() < CPlayList::kCapacity / 2) p.Fill();
    kestu::test::RunFor(CDeferredSave::kDelayMs);
    p.panel->Store().SetCursor(5000);
    state.ResumeTiming();
    p.panel->Store().RemoveCursorEntry();
    p.Compose();
    kestu::test::RunFor(CDeferredSave::kDelayMs);
  }
}

void BM_SaveAFullList(benchmark::State& state) {
  Panel& p = ThePanel();
  for (auto _ : state) {
    p.panel->Store().SetListChanged(0);
    if (!p.panel->Store().SavePlayList(0)) state.SkipWithError("save failed");
  }
}

void BM_LoadAFullList(benchmark::State& state) {
  Panel& p = ThePanel();
  p.Fill();  // the removals above took rows away
  p.panel->Store().SetListChanged(0);
  p.panel->Store().SavePlayList(0);
  for (auto _ : state) {
    PlayListStore store;
    store.LoadPlayList(0);
    if (store.GetList(0).GetCount() != CPlayList::kCapacity) state.SkipWithError("load failed");
  }
}

}  // namespace

BENCHMARK(BM_OpenPanelOnAFullList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndKeyOnAFullList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveARowAndSaveAFullList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAFullList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAFullList)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  kestu::PlatformConfigOverride("clock", "mode", "manual");
  kestu::ClockUseManual();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
