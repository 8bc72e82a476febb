// kill -9 at random moments of a save: a writer process saves a store over and over, is killed with SIGKILL
// after a random wait, and a fresh process then checks that the store is whole (one of the versions written,
// never a cut or mixed file, never moved aside as damaged, never older than what was seen before).
//
// Usage: kestu_kill_during_save <store|all> <kills> [seed]
// Stores: settings (the settings file), playlists (the six play list files and the user-list index),
// registry (the layer's registry store, user and machine). Prints
// one line of figures per store; exits 1 when any check failed.
//
// A new store joins by adding a row to kStores: a writer that saves forever and a check of what it finds.

#include "app/AppSettings.h"
#include "foundation/FoundationGlobals.h"
#include "library/PlayListStore.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/sys/Registry.h"
#include "platform/win/Messages.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path g_root;  // this run's folder: home (drive C:, the program's folder inside) and the layer's data

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The two settings records the writer alternates between; they differ in every line but the bars.
void FillSettings(AppSettings& s, int version) {
  s.SetVolume(version ? 20 : 10);
  s.SetCameraResolution(version ? 2 : 1);
  s.SetCameraSaveMode(version);
  s.SetPlayMode(version ? 3 : 1);
  s.SetSkipStep(version ? 30 : 5);
  s.SetResume(version);
  s.SetSubtitleSize(version ? 6 : 2);
  s.SetSubtitleColor(version ? 14 : 3);
}

fs::path SettingsFile() { return g_root / "home" / "app" / "config" / "kestuCam.cfg"; }

[[noreturn]] void WriteSettingsForever() {
  AppSettings settings;
  for (int version = 0;; version ^= 1) {
    FillSettings(settings, version);
    settings.Save();
  }
}

// The file is byte for byte one of the two records (made once, before any kill, by CheckSettings' caller).
std::string g_settingsVersions[2];

bool CheckSettings(std::string* problem) {
  const std::string bytes = ReadAll(SettingsFile());
  if (bytes != g_settingsVersions[0] && bytes != g_settingsVersions[1]) {
    *problem = bytes.empty() ? "settings file missing or empty" : "settings file is neither version";
    return false;
  }
  return true;
}

// The six lists and the index in two versions: different lengths and paths in every list, another list current.
void FillLists(PlayListStore& store, int version) {
  for (int list = 0; list < PlayListStore::kListCount; ++list) {
    store.SelectList(list, FALSE);
    store.ClearCurrentList();
    std::vector<PlayListFile> files;
    for (int i = 0; i < (version ? 40 : 25) + list; ++i) {
      std::u16string name = kestu::Utf8ToWide((version ? "clip " : "song ") + std::to_string(i) + ".avi");
      files.push_back({u"C:\\media\\" + name, name});
    }
    store.AppendEntries(files);
    store.SetListChanged(list);
  }
  store.SelectList(version ? 4 : 1, FALSE);
}

std::vector<fs::path> ListFiles() {
  std::vector<fs::path> files;
  const fs::path config = g_root / "home" / "app" / "config";
  for (int list = 0; list < PlayListStore::kListCount; ++list)
    files.push_back(config / ("Playlist(" + std::to_string(list) + ").kestu"));
  files.push_back(config / "Userlist.kestu");
  return files;
}

[[noreturn]] void WriteListsForever() {
  PlayListStore store;
  for (int version = 0;; version ^= 1) {
    FillLists(store, version);
    store.SaveAllLists();
  }
}

std::vector<std::string> g_listVersions[2];  // each list file's bytes in both versions, made before any kill

bool CheckLists(std::string* problem) {
  const std::vector<fs::path> files = ListFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string bytes = ReadAll(files[i]);
    if (bytes != g_listVersions[0][i] && bytes != g_listVersions[1][i]) {
      *problem = files[i].filename().string() + (bytes.empty() ? " missing or empty" : " is neither version");
      return false;
    }
  }
  return true;
}

// The writer counts up one DWORD in each registry root it writes, with a text beside it, in bursts that end
// in a flush, as the program's start-up does.
const WCHAR* const kKey = u"Software\\kestu reliability";

DWORD ReadCounter(HKEY root) {
  HKEY key = nullptr;
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegOpenKeyEx(root, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  if (RegQueryValueEx(key, u"count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    value = 0;
  RegCloseKey(key);
  return value;
}

void WriteCounter(HKEY root, DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(root, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  RegSetValueEx(key, u"count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  const std::u16string text = kestu::Utf8ToWide("written " + std::to_string(value) + " times");
  RegSetValueEx(key, u"text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

[[noreturn]] void WriteRegistryForever() {
  for (DWORD value = ReadCounter(HKEY_CURRENT_USER) + 1;; ++value) {
    WriteCounter(HKEY_CURRENT_USER, value);
    WriteCounter(HKEY_LOCAL_MACHINE, value);
    // An idle message loop is where the layer writes a burst of changes.
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
  }
}

DWORD g_lastCount[2];  // the counters seen by the last check, user and machine

bool CheckRegistry(std::string* problem) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(g_root / "data" / "registry", ec)) {
    if (entry.path().filename().string().find("damaged") != std::string::npos) {
      *problem = "registry store moved aside as damaged: " + entry.path().filename().string();
      return false;
    }
  }
  const HKEY roots[2] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
  for (int i = 0; i < 2; ++i) {
    DWORD count = ReadCounter(roots[i]);
    if (count < g_lastCount[i]) {
      *problem = "registry counter went back from " + std::to_string(g_lastCount[i]) + " to " + std::to_string(count);
      return false;
    }
  }
  return true;
}

struct Store {
  const char* name;
  void (*write)();                   // saves forever, in the writer process
  bool (*check)(std::string*);       // in a fresh process: whether the store is whole
  void (*afterCheck)();              // in the harness, after a good check (what later checks compare with)
};

// Reads what the last good check saw, in the harness's own process (the registry is read in a child, so the
// harness's process never holds the store in memory).
void RememberRegistryCounts();

const Store kStores[] = {
    {"settings", WriteSettingsForever, CheckSettings, nullptr},
    {"playlists", WriteListsForever, CheckLists, nullptr},
    {"registry", WriteRegistryForever, CheckRegistry, RememberRegistryCounts},
};

// Runs fn in a child process and returns its exit status (127 when it did not exit normally).
template <typename Fn>
int InChild(Fn fn) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

void RememberRegistryCounts() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  InChild([&] {
    DWORD counts[2] = {ReadCounter(HKEY_CURRENT_USER), ReadCounter(HKEY_LOCAL_MACHINE)};
    return write(pipeFds[1], counts, sizeof counts) == sizeof counts ? 0 : 1;
  });
  read(pipeFds[0], g_lastCount, sizeof g_lastCount);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

struct Figures {
  int kills = 0;
  int damaged = 0;       // checks that failed
  int leftovers = 0;     // rounds that left a temporary file beside the store (harmless, replaced next time)
  std::string firstProblem;
};

int CountLeftovers(const Store& store) {
  fs::path folder = std::strcmp(store.name, "registry") != 0 ? SettingsFile().parent_path() : g_root / "data" / "registry";
  int n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".new") != std::string::npos || name.find(".tmp") != std::string::npos) ++n;
  }
  return n;
}

Figures Run(const Store& store, int kills, std::mt19937& random) {
  Figures f;
  // The writer needs a moment to start and load; waits spread over several of its saves.
  std::uniform_int_distribution<int> waitMicros(0, 20000);
  for (int i = 0; i < kills; ++i) {
    std::fflush(nullptr);
    pid_t writer = fork();
    if (writer == 0) store.write();
    std::this_thread::sleep_for(std::chrono::microseconds(waitMicros(random)));
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    ++f.kills;
    f.leftovers += CountLeftovers(store) > 0 ? 1 : 0;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::abort();
    int result = InChild([&] {
      std::string problem;
      bool good = store.check(&problem);
      if (!good) write(pipeFds[1], problem.data(), problem.size());
      return good ? 0 : 1;
    });
    close(pipeFds[1]);
    char text[512] = {};
    read(pipeFds[0], text, sizeof text - 1);
    close(pipeFds[0]);
    if (result != 0) {
      if (f.firstProblem.empty()) f.firstProblem = text[0] ? text : "the check crashed";
      ++f.damaged;
    } else if (store.afterCheck) {
      store.afterCheck();
    }
  }
  return f;
}

void PrepareSettingsVersions() {
  for (int version = 0; version < 2; ++version) {
    InChild([&] {
      AppSettings settings;
      FillSettings(settings, version);
      return settings.Save() ? 0 : 1;
    });
    g_settingsVersions[version] = ReadAll(SettingsFile());
  }
}

void PrepareListVersions() {
  for (int version = 0; version < 2; ++version) {
    InChild([&] {
      PlayListStore store;
      FillLists(store, version);
      store.SaveAllLists();
      return 0;
    });
    for (const fs::path& file : ListFiles()) g_listVersions[version].push_back(ReadAll(file));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <settings|playlists|registry|all> <kills> [seed]\n", argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  const int kills = std::atoi(argv[2]);
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 21u;

  g_root = fs::temp_directory_path() / ("kestu-kill-" + std::to_string(getpid()));
  fs::remove_all(g_root);
  fs::create_directories(g_root / "home" / "app");
  fs::create_directories(g_root / "runtime");
  fs::permissions(g_root / "runtime", fs::perms::owner_all);
  kestu::PlatformConfigOverride("paths", "home", (g_root / "home").string());
  kestu::PlatformConfigOverride("paths", "data", (g_root / "data").string());
  kestu::PlatformConfigOverride("paths", "runtime", (g_root / "runtime").string());
  kestu::PlatformConfigOverride("drives", "mounts", "off");
  kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\app");
  PrepareSettingsVersions();
  PrepareListVersions();
  if (g_settingsVersions[0].empty() || g_settingsVersions[0] == g_settingsVersions[1] ||
      g_listVersions[0][0].empty() || g_listVersions[0][0] == g_listVersions[1][0]) {
    std::fprintf(stderr, "the files could not be written in %s\n", g_root.c_str());
    return 1;
  }

  std::mt19937 random(seed);
  int failed = 0;
  for (const Store& store : kStores) {
    if (which != "all" && which != store.name) continue;
    Figures f = Run(store, kills, random);
    std::printf("%-9s kills %d, damaged or lost %d, rounds leaving a temporary file %d (seed %u)%s%s\n", store.name,
                f.kills, f.damaged, f.leftovers, seed, f.firstProblem.empty() ? "" : "; first: ",
                f.firstProblem.c_str());
    failed += f.damaged;
  }
  fs::remove_all(g_root);
  return failed == 0 ? 0 : 1;
}
