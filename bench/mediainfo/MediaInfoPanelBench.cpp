// The media info panel: ShowFile of each fixture, warm (the probe and the update of the shown File page,
// repaint included), and opening the panel over the 800 x 347 movie area.

#include "bench/support/PanelBench.h"
#include "mediainfo/CDlgMediaInfo.h"
#include "platform/base/WideText.h"
#include "platform/sys/Drives.h"

#include <filesystem>
#include <string>

namespace {

const char* const kFixtures[] = {"xvid-mp3.avi", "h264-aac.mkv", "tone.wav", "tone.mp3"};

void BM_ShowFile(benchmark::State& state) {
  CDlgMediaInfo& panel = HiddenPanel<CDlgMediaInfo>();
  panel.Show(TRUE, 0, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
  // The system names files by Windows paths: the fixture is copied to drive C:, the bench's home folder.
  const std::string name = kFixtures[state.range(0)];
  std::filesystem::copy_file(std::string(KESTU_TEST_DATA) + "/mediainfo/" + name,
                             kestu::DriveRootFolder(u'C').value_or("/nonexistent") + "/" + name,
                             std::filesystem::copy_options::overwrite_existing);
  const std::u16string path = u"C:\\" + kestu::Utf8ToWide(name);
  panel.ShowFile(path.c_str());  // warm: the file is in the page cache
  const bool recognised = panel.m_pValues[0]->m_pszText[0] != 0;
  if (recognised != (state.range(0) != 3)) state.SkipWithError("the probe did not read the fixture as expected");
  for (auto _ : state) {
    panel.ShowFile(path.c_str());
    benchmark::ClobberMemory();
  }
  state.SetLabel(name);
  panel.Show(FALSE, 0, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
}
BENCHMARK(BM_ShowFile)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OpenMediaInfoPanel(benchmark::State& state) { MeasurePanelOpening(state, HiddenPanel<CDlgMediaInfo>()); }
BENCHMARK(BM_OpenMediaInfoPanel)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
