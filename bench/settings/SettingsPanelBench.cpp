// Opening the settings panel over the 800 x 347 movie area.

#include "bench/support/PanelBench.h"
#include "settings/CDlgSetting.h"

namespace {

void BM_OpenSettingsPanel(benchmark::State& state) { MeasurePanelOpening(state, HiddenPanel<CDlgSetting>()); }
BENCHMARK(BM_OpenSettingsPanel)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
