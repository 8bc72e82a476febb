// Reading a 1 MB ANSI text file line by line: CEkBufferedFile against a plain std::getline loop over the
// same file, in the same run. The reader should stay within twice the getline time.
#include "foundation/CEkBufferedFile.h"
#include "platform/base/PlatformConfig.h"

#include <benchmark/benchmark.h>

#include <random>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct BenchFile {
  std::string folder;
  std::string linuxPath;
  std::u16string windowsPath;

  BenchFile() {
    folder = (std::filesystem::temp_directory_path() / ("kestu-bench-" + std::to_string(std::random_device{}()))).string();
    std::filesystem::create_directories(folder);
    // Drive C: is the home folder of the layer; the file lives in a folder of its own.
    kestu::PlatformConfigOverride("paths", "home", folder);
    linuxPath = folder + "/lines.txt";
    windowsPath = u"C:\\lines.txt";
    std::ofstream out(linuxPath, std::ios::binary);
    // Play-list-like lines of varying length, CR LF ends, 1 MB in all.
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i) {
      text += "|D:\\Music\\Album " + std::to_string(i % 97) + "\\Track " + std::to_string(i) + ".mp3|";
      text += std::to_string(i * 37 % 5000) + std::string(i % 23, 'x') + "\r\n";
    }
    text.resize(1u << 20);
    out << text;
  }
  ~BenchFile() { std::filesystem::remove_all(folder); }
};

const BenchFile& File() {
  static BenchFile file;
  return file;
}

void BM_StdGetline(benchmark::State& state) {
  const BenchFile& file = File();
  for (auto _ : state) {
    std::ifstream in(file.linuxPath, std::ios::binary);
    std::string line;
    size_t total = 0;
    while (std::getline(in, line)) total += line.size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}

void BM_BufferedFileReadLine(benchmark::State& state) {
  const BenchFile& file = File();
  WCHAR line[1043];
  for (auto _ : state) {
    CEkBufferedFile reader;
    if (!reader.Open(file.windowsPath.c_str())) {
      state.SkipWithError("cannot open the file");
      return;
    }
    BYTE first = reader.ReadByte();
    BYTE second = reader.ReadByte();
    const BOOL utf16 = first == 0xFF && second == 0xFE;
    if (!utf16) reader.Seek(0);
    size_t total = 0;
    for (int n; (n = reader.ReadLine(line, 1042, utf16)) != -1;) total += static_cast<size_t>(n);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}

BENCHMARK(BM_StdGetline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BufferedFileReadLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
