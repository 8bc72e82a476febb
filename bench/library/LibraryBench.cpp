// The media library's scanning and play list files on real folders: listing a folder of 5,000 media files
// (1,000 shown), the root view, collecting a tree of 20,000 files in 2,000 folders until a list is full,
// and loading and saving a full list (10,000 entries). Folders are read warm (the first run fills the cache).
#include "foundation/FoundationGlobals.h"
#include "library/FolderCollector.h"
#include "library/FolderListing.h"
#include "library/PlayListStore.h"
#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/sys/Drives.h"
#include "platform/sys/SpecialFolders.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Row sink that stores nothing but a count, so the listing benchmarks time the scan and the
// building of each row's text rather than any list drawing or storage.
class CountingList : public IBrowserList {
 public:
  int GetRowCount() const override { return m_count; }
  void DeleteAllRows() override { m_count = 0; }
  int AppendRow(const std::u16string& text, const std::u16string& path, int) override {
    // Refusing with 0 at capacity keeps m_count from passing kBrowserListCapacity, so the equality
    // check in BM_ListFolderOf5000Files means exactly a full list.
    if (m_count >= kBrowserListCapacity) return 0;
    // Uses the strings' sizes so that the compiler cannot treat the row's text as unused.
    benchmark::DoNotOptimize(text.size() + path.size());
    ++m_count;
    return 1;
  }
  void SetCursorRow(int) override {}
  int m_count = 0;
};

struct BenchHome {
  std::string home;

  BenchHome() {
    home = (std::filesystem::temp_directory_path() / ("kestu-bench-" + std::to_string(std::random_device{}()))).string();
    // Set before any path is resolved: C: is the home folder, so C:\big and C:\tree in the
    // benchmarks reach the folders created below.
    kestu::PlatformConfigOverride("paths", "home", home);
    kestu::PlatformConfigOverride("drives", "mounts", "off");
    kestu::ClockUseManual();
    kestu::ResetDrives();
    auto touch = [](const std::string& path) { std::ofstream(path) << "x"; };
    std::filesystem::create_directories(home + "/big");
    // Even numbers become .avi and odd ones .mp3 (track 0.avi, track 1.mp3), 2,500 of each.
    for (int i = 0; i < 5000; ++i) touch(home + "/big/track " + std::to_string(i) + (i % 2 ? ".mp3" : ".avi"));
    // 2,000 folders of 10 files: 20 top folders of 10 subfolders of 10 folders each holding 10 files.
    for (int a = 0; a < 20; ++a)
      for (int b = 0; b < 10; ++b)
        for (int c = 0; c < 10; ++c) {
          const std::string folder = home + "/tree/a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" + std::to_string(c);
          std::filesystem::create_directories(folder);
          for (int f = 0; f < 10; ++f) touch(folder + "/song " + std::to_string(f) + ".mp3");
        }
    // The desktop of the root view: a few dozen folders and files, as a desktop has.
    auto desktop = kestu::SpecialFolderLinuxPath(CSIDL_DESKTOP);
    std::filesystem::create_directories(*desktop);
    for (int i = 0; i < 30; ++i) {
      std::filesystem::create_directories(*desktop + "/folder " + std::to_string(i));
      touch(*desktop + "/clip " + std::to_string(i) + ".avi");
      touch(*desktop + "/note " + std::to_string(i) + ".txt");
    }
    std::filesystem::create_directories(home + "/app");
    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\app");
  }
  ~BenchHome() { std::filesystem::remove_all(home); }
};

// The folders are built at the first call and shared by all benchmarks until the process exits.
// Each benchmark calls this before its loop, so the building is never timed.
const BenchHome& Home() {
  static BenchHome home;
  return home;
}

void BM_ListFolderOf5000Files(benchmark::State& state) {
  Home();
  const std::u16string folder = u"C:\\big";
  CountingList list;
  for (auto _ : state) {
    ListFolder(list, &folder, TRUE, TRUE);
    if (list.m_count != kBrowserListCapacity) state.SkipWithError("the list did not fill");
  }
}

void BM_ListRootView(benchmark::State& state) {
  Home();
  CountingList list;
  for (auto _ : state) {
    // A null folder asks for the root view. No row count is checked here.
    ListFolder(list, nullptr, TRUE, TRUE);
    benchmark::DoNotOptimize(list.m_count);
  }
}

void BM_CollectTreeUntilTheListIsFull(benchmark::State& state) {
  Home();
  std::vector<PlayListFile> batch;
  for (auto _ : state) {
    // Clearing keeps the vector's capacity, so passes after the first need not grow it again. The
    // batch limit of 1,000 is a twentieth of the tree: 100 folders of 10 files are enough to fill
    // it.
    batch.clear();
    CollectFolder(u"C:\\tree", batch, 1000);
    if (batch.size() != 1000) state.SkipWithError("the batch did not fill");
  }
}

// Loads list 0 first and then empties it, because an earlier benchmark may have saved a full list
// in the same home. Entries left from that would otherwise come on top of the kCapacity new ones.
void FillStore(PlayListStore& store) {
  std::vector<PlayListFile> files;
  for (int i = 0; i < CPlayList::kCapacity; ++i) {
    std::u16string name = u"Track " + kestu::Utf8ToWide(std::to_string(i)) + u" of the album.mp3";
    // The paths are only text: nothing creates these files on D:.
    files.push_back({u"D:\\Music\\Some Artist\\Some Album\\" + name, name});
  }
  store.LoadPlayList(0);
  store.GetCurrent().DeleteAllItems();
  store.AppendEntries(files);
}

void BM_SaveFullPlayList(benchmark::State& state) {
  Home();
  PlayListStore store;
  FillStore(store);
  for (auto _ : state) {
    // Inside the loop, so its cost is part of the measured save.
    store.SetListChanged(0);
    if (!store.SavePlayList(0)) state.SkipWithError("save failed");
  }
}

void BM_LoadFullPlayList(benchmark::State& state) {
  Home();
  {
    // This store only writes the file and is gone before timing starts. Each timed pass then loads
    // into a new store, so no entries carry over in memory, and the store's construction and
    // destruction count towards the time.
    PlayListStore store;
    FillStore(store);
    store.SavePlayList(0);
  }
  for (auto _ : state) {
    PlayListStore store;
    store.LoadPlayList(0);
    if (store.GetList(0).GetCount() != CPlayList::kCapacity) state.SkipWithError("load failed");
  }
}

}  // namespace

BENCHMARK(BM_ListFolderOf5000Files)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRootView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectTreeUntilTheListIsFull)->Unit(benchmark::kMillisecond);
// Saving runs before loading by default, but BM_LoadFullPlayList writes its own file and so also
// works when filtered to run alone.
BENCHMARK(BM_SaveFullPlayList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFullPlayList)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
