// Opening the settings panel over the 800 x 347 movie area: the show, the first paint of its whole tree and
// the composition of the screen, as a user's tap on an opener would cost it. The panel is created once,
// hidden, as the main window creates it at start-up.

#include "platform/host/Compositor.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"
#include "settings/CDlgSetting.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

CDlgSetting& Panel() {
  static std::unique_ptr<CDlgSetting> panel = [] {
    kestu::test::UseHeadlessHost();
    RegisterSkinResources();
    auto p = std::make_unique<CDlgSetting>();
    p->CreateFrame(nullptr, nullptr);
    p->Place(RECT{0, 60, 800, 407}, 0, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
    return p;
  }();
  return *panel;
}

void BM_OpenSettingsPanel(benchmark::State& state) {
  CDlgSetting& panel = Panel();
  for (auto _ : state) {
    panel.Show(TRUE, 1, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
    state.PauseTiming();
    panel.Show(FALSE, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenSettingsPanel)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
