// The registry store is read at start and written on every change, so both must stay quick with a store of
// realistic size: 2,000 keys (class registrations with a few values each) load and save in well under 20 ms.
#include "platform/base/LastError.h"
#include "platform/sys/Registry.h"
#include "platform/sys/RegistryStore.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string MakeStoreFile() {
  auto folder = std::filesystem::temp_directory_path() / ("kestu-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return (folder / "machine.reg").string();
}

// Fills the store with count class keys, each with a default value and a threading model, and with blobs
// a 144-byte filter description as well (the heaviest kind of key the system writes).
void Fill(kestu::CRegistryStore& store, int count, bool blobs) {
  store.Modify([&](kestu::RegKey& root, bool* changed) -> LONG {
    auto& classes = root.subkeys[u"clsid"];
    if (!classes) {
      classes = std::make_unique<kestu::RegKey>();
      classes->name = u"CLSID";
    }
    for (int i = 0; i < count; ++i) {
      char name[64];
      std::snprintf(name, sizeof(name), "{%08X-DA34-4B68-AC06-ADF6B3AA524B}", i);
      std::u16string wide(name, name + std::char_traits<char>::length(name));
      auto key = std::make_unique<kestu::RegKey>();
      key->name = wide;
      std::u16string text = u"Some Filter Friendly Name";
      std::vector<BYTE> sz(reinterpret_cast<const BYTE*>(text.c_str()),
                           reinterpret_cast<const BYTE*>(text.c_str()) + (text.size() + 1) * 2);
      key->values.push_back({u"", REG_SZ, sz});
      key->values.push_back({u"ThreadingModel", REG_SZ, sz});
      if (blobs) key->values.push_back({u"FilterData", REG_BINARY, std::vector<BYTE>(144, 0x5A)});
      std::u16string folded = wide;
      for (auto& c : folded)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      classes->subkeys.emplace(folded, std::move(key));
    }
    *changed = true;
    return ERROR_SUCCESS;
  });
}

void BM_RegistryLoad2000Keys(benchmark::State& state) {
  std::string file = MakeStoreFile();
  {
    kestu::CRegistryStore writer(file);
    Fill(writer, 2000, state.range(0) != 0);
  }
  kestu::CRegistryStore store(file);
  for (auto _ : state) store.LoadFromFile();
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}
// Argument: 0 without, 1 with a filter blob in every key.
BENCHMARK(BM_RegistryLoad2000Keys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RegistrySave2000Keys(benchmark::State& state) {
  std::string file = MakeStoreFile();
  kestu::CRegistryStore store(file);
  Fill(store, 2000, state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(store.SaveToFile());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}
BENCHMARK(BM_RegistrySave2000Keys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
