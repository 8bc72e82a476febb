// Loading a 10,000-entry SAMI file (UTF-16, the Korean code page, and UTF-8 without its mark, which is read
// through once more to tell it from the code page) and probing a Matroska
// header, warm. Targets: under 15 ms per load, under 200 us per probe. Beside them, where libavformat's
// development files were found, libavformat doing the same work in the same process: opening each file
// and reading its header (for SAMI the whole file into its entries), nothing decoded. Seven repetitions
// each; compare the medians.
#include "bench/mediainfo/SamiBenchFile.h"
#include "foundation/CEkBufferedFile.h"
#include "mediainfo/CEkAudioInfo2.h"
#include "mediainfo/CEkVideoInfo2.h"
#include "mediainfo/MatroskaReader.h"
#include "mediainfo/MediaProbe.h"
#include "platform/base/CodePage.h"
#include "platform/base/PlatformConfig.h"
#include "playback/CEkSmi2.h"

#include <benchmark/benchmark.h>

#if KESTU_HAVE_LIBAVFORMAT
extern "C" {
#include <libavformat/avformat.h>
}
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Times subtitle loading and media probing on files that are made once, before the first benchmark
// runs. Prepare builds one caption text, writes it in three encodings beside a copied Matroska
// file, and leaves their folder in g_home. The code under test reaches these files as drive C:,
// which the path override maps to that folder, while libavformat opens the same files by their
// Linux paths through g_home. Each timed loop checks its result where a short read would otherwise
// pass for a fast one.
std::string g_home;

// The stream is a temporary, so it is flushed and closed at the end of the statement, and a
// benchmark that opens the file later finds it whole.
void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(g_home + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
}

void Prepare() {
  char pattern[] = "/tmp/kestu-bench-XXXXXX";
  std::string root = mkdtemp(pattern) ? pattern : "/tmp";
  g_home = root + "/home";
  std::filesystem::create_directories(g_home);
  kestu::PlatformConfigOverride("paths", "home", g_home);
  kestu::PlatformConfigOverride("paths", "data", root);
  kestu::PlatformConfigOverride("paths", "runtime", root);
  std::string markup = bench::SamiMarkup(10000);
  std::u16string wide = kestu::AnsiToWide(markup, CP_UTF8);
  // The byte order mark FF FE announces low byte first, and the loop keeps that order: U+C790
  // becomes 90 C7, and the letter P becomes 50 00.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : wide) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  WriteFile("bench-utf16.smi", utf16);
  // Made from the same wide text as the UTF-16 file, so the loads differ in encoding only, not in
  // entries.
  WriteFile("bench-cp949.smi", kestu::WideToAnsi(wide, 949));
  WriteFile("bench-utf8.smi", markup);
  std::filesystem::copy_file(std::string(KESTU_TEST_DATA) + "/mediainfo/h264-aac.mkv", g_home + "/bench.mkv");
}

// A new object for every pass, so its construction and destruction are timed with the load and no
// entries carry over. The count must be 10000 because the markup has one SYNC per entry.
void LoadSami(benchmark::State& state, const char16_t* path) {
  for (auto _ : state) {
    CEkSmi2 smi;
    int ok = smi.Load(path);
    benchmark::DoNotOptimize(ok);
    if (smi.GetEntryCount() != 10000) state.SkipWithError("not all entries were read");
  }
}

void BM_SamiLoadUtf16(benchmark::State& state) { LoadSami(state, u"C:\\bench-utf16.smi"); }
void BM_SamiLoadCp949(benchmark::State& state) { LoadSami(state, u"C:\\bench-cp949.smi"); }
void BM_SamiLoadUtf8(benchmark::State& state) { LoadSami(state, u"C:\\bench-utf8.smi"); }

void BM_SamiGetTextPlayback(benchmark::State& state) {
  CEkSmi2 smi;
  smi.Load(u"C:\\bench-utf16.smi");
  WCHAR text[CEkSmi2::kTextCapacity];
  int time = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(smi.GetText(time, text));
    // Entry i starts at 1000 + 1500 * i, so the last one, 9999, starts at 14,998,500 + 1000 =
    // 14,999,500, just before the wrap. One round is 60,000 calls, six for each 1500 between
    // starts.
    time = (time + 250) % 15000000;  // the subtitle timer's step
  }
}

void BM_MatroskaProbe(benchmark::State& state) {
  CEkVideoInfo2 video;
  CEkAudioInfo2 audio;
  for (auto _ : state) {
    int ok = ProbeMediaFile(&video, u"C:\\bench.mkv", &audio);
    if (ok != 1) state.SkipWithError("probe failed");
  }
}

// The file is opened once outside the loop, so only making and closing the reader is timed, unlike
// the full probe above.
void BM_MatroskaOpenOnly(benchmark::State& state) {
  CEkBufferedFile file;
  file.Open(u"C:\\bench.mkv");
  for (auto _ : state) {
    MatroskaReader* reader = OpenMatroskaReader(&file, 0);
    benchmark::DoNotOptimize(reader);
    CloseMatroskaReader(&file, reader);
  }
}

#if KESTU_HAVE_LIBAVFORMAT
void LibavformatOpen(benchmark::State& state, const char* name, unsigned streams) {
  const std::string path = g_home + "/" + name;
  for (auto _ : state) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0) {
      state.SkipWithError("libavformat cannot open the file");
      // A failed open leaves context null, so the loop must end before nb_streams is read.
      break;
    }
    // No break here: the context is open and still has to be closed below.
    if (context->nb_streams != streams) state.SkipWithError("libavformat found other streams");
    avformat_close_input(&context);
  }
}

void BM_LibavformatSamiUtf16(benchmark::State& state) { LibavformatOpen(state, "bench-utf16.smi", 1); }
void BM_LibavformatSamiCp949(benchmark::State& state) { LibavformatOpen(state, "bench-cp949.smi", 1); }
void BM_LibavformatSamiUtf8(benchmark::State& state) { LibavformatOpen(state, "bench-utf8.smi", 1); }
void BM_LibavformatMatroskaHeader(benchmark::State& state) { LibavformatOpen(state, "bench.mkv", 2); }
#endif

}  // namespace

BENCHMARK(BM_SamiLoadUtf16)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SamiLoadCp949)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SamiLoadUtf8)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SamiGetTextPlayback);
BENCHMARK(BM_MatroskaProbe)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_MatroskaOpenOnly)->Unit(benchmark::kMicrosecond);
#if KESTU_HAVE_LIBAVFORMAT
BENCHMARK(BM_LibavformatSamiUtf16)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibavformatSamiCp949)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibavformatSamiUtf8)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibavformatMatroskaHeader)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
#endif

int main(int argc, char** argv) {
  // The BENCHMARK lines only register the functions; their bodies run inside
  // RunSpecifiedBenchmarks, so the path overrides and the files must be in place before that call.
  Prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(std::filesystem::path(g_home).parent_path());
  return 0;
}
