// The file browser on real folders: opening it on a folder of 1,000 media files up to the composed screen
// (the tap that selects the folder reads it, lists it and paints the list), the same tap on the documents
// folder holding 100 to 100,000 media files (the list shows the first 1,000), the first opening of the browser
// with 0 to 100,000 media files on the desktop (the program reads the desktop then), and a drive arriving: from the
// mount table file changing, through the layer's watcher thread and the device notification, to the tree
// built again and composed on the screen.
#include "app/AppGlobals.h"
#include "foundation/FoundationGlobals.h"
#include "library/CDlgFileBrowser.h"
#include "library/CDlgPlayList.h"
#include "library/ShellFolders.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/devices/DeviceNotification.h"
#include "platform/host/Compositor.h"
#include "platform/host/TestDriver.h"
#include "platform/sys/Drives.h"
#include "platform/sys/SpecialFolders.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Drives one real browser window on the headless host along two paths: a tap that opens a folder,
// and a change of the mount table that comes back as a device message. Both benchmarks share a
// single Browser, built on first use, so each must leave the tree and the mounts as it found them.
// The fixture feeds the drive layer its own mount table file instead of the system's. This
// rectangle both places the panel and gives the origin for the tap positions, so the two can't
// drift apart.
constexpr RECT kPanelRect = {0, 60, 800, 480};

struct Browser {
  std::string home;
  std::string table;
  std::string documents;
  int documentFiles = 0;  // "track NNNNNN.mp3" files 0 .. documentFiles-1 are in the documents folder
  int desktopFiles = 0;   // the same on the desktop, beside its two folders
  std::unique_ptr<CDlgPlayList> playList;
  // Declared after playList and so destroyed before it, since the browser was given a raw pointer
  // to the play list.
  std::unique_ptr<CDlgFileBrowser> browser;

  Browser() {
    home = (std::filesystem::temp_directory_path() / ("kestu-browser-bench-" + std::to_string(std::random_device{}())))
               .string();
    kestu::PlatformConfigOverride("paths", "home", home);
    table = home + "/mountinfo";
    std::filesystem::create_directories(home);
    Mount(false);
    kestu::PlatformConfigOverride("drives", "mounts", "on");
    kestu::PlatformConfigOverride("drives", "mount_table", table);
    kestu::ResetDrives();
    const std::string desktop = *kestu::SpecialFolderLinuxPath(CSIDL_DESKTOP);
    std::filesystem::create_directories(desktop + "/music");
    std::filesystem::create_directories(desktop + "/other");
    std::filesystem::create_directories(home + "/share/films");
    documents = *kestu::SpecialFolderLinuxPath(CSIDL_PERSONAL);
    std::filesystem::create_directories(documents);
    for (int i = 0; i < 1000; ++i) std::ofstream(desktop + "/music/track " + std::to_string(1000 + i) + ".mp3") << "x";
    std::filesystem::create_directories(home + "/app");
    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\app");

    kestu::test::UseHeadlessHost();
    RegisterSkinResources();
    playList = std::make_unique<CDlgPlayList>();
    playList->CreateFrame(nullptr, nullptr);
    MakeBrowser();
    // Opened once, as by a user before: the root level is read at the first opening.
    browser->Show(TRUE, 1, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    browser->Show(FALSE, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
  }
  // A new browser panel, made hidden as the program makes it at start.
  void MakeBrowser() {
    if (browser) DestroyWindow(browser->m_hWnd);
    browser.reset();
    browser = std::make_unique<CDlgFileBrowser>();
    browser->SetNeighbours(playList.get(), nullptr);
    browser->CreateFrame(nullptr, nullptr);
    browser->Place(kPanelRect, 0, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
  }
  ~Browser() {
    DestroyWindow(browser->m_hWnd);
    DestroyWindow(playList->m_hWnd);
    std::filesystem::remove_all(home);
  }

  void Mount(bool share) {
    std::ofstream(table + ".new") << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                  << (share ? "40 1 0:60 / " + home + "/share rw - nfs4 server:/share rw\n" : "");
    std::filesystem::rename(table + ".new", table);
  }
  // Makes the documents folder hold exactly count media files. New ones are made in a shuffled order, so
  // that the folder's own order is not the order of the names.
  void FillDocuments(int count) { Fill(documents, documentFiles, count); }
  void FillDesktop(int count) { Fill(*kestu::SpecialFolderLinuxPath(CSIDL_DESKTOP), desktopFiles, count); }
  static void Fill(const std::string& folder, int& files, int count) {
    auto name = [&](int i) {
      char text[32];
      std::snprintf(text, sizeof text, "/track %06d.mp3", i);
      return folder + text;
    };
    for (; files > count; --files) std::filesystem::remove(name(files - 1));
    std::vector<int> fresh;
    for (int i = files; i < count; ++i) fresh.push_back(i);
    std::shuffle(fresh.begin(), fresh.end(), std::mt19937(count));
    for (int i : fresh) std::ofstream(name(i)) << "x";
    files = std::max(files, count);
  }
  int TreeIndex(const std::u16string& text) {
    for (int i = 0; i < browser->m_pTree->GetVisibleCount(); ++i)
      if (browser->m_pTree->GetNodeAt(i)->m_pszText == text) return i;
    return -1;
  }
  void TapNode(int index) {
    kestu::test::Tap(kPanelRect.left + 200, kPanelRect.top + 36 * index + 18);
    kestu::test::PumpUntilIdle();
  }
  // Serves messages as they come until the browser has handled the drive change it acts on.
  void ServeUntil(WPARAM event, DWORD type) {
    for (;;) {
      MSG msg;
      if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
      DispatchMessage(&msg);
      if (msg.message == WM_DEVICECHANGE && msg.hwnd == browser->m_hWnd && msg.wParam == event &&
          reinterpret_cast<const DEV_BROADCAST_HDR*>(msg.lParam)->dbch_devicetype == type)
        return;
    }
  }
};

Browser& TheBrowser() {
  static Browser browser;
  return browser;
}

void BM_OpenBrowserOnAFolderOf1000MediaFiles(benchmark::State& state) {
  Browser& b = TheBrowser();
  // Looked up once before the timing; the rows stay valid because the loop doesn't change the
  // tree's folders.
  const int music = b.TreeIndex(u"music"), other = b.TreeIndex(u"other");
  for (auto _ : state) {
    b.browser->Show(TRUE, 1, HWND_NOTOPMOST);
    b.TapNode(music);
    kestu::Compositor::Get().Update(nullptr);
    state.PauseTiming();
    if (b.browser->m_pList->GetCount() != 1000) state.SkipWithError("the folder was not listed");
    // Moves the selection away from the music folder, so that the next pass's tap selects it anew
    // and reads it again.
    b.TapNode(other);
    b.browser->Show(FALSE, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
    kestu::test::RunFor(1000);  // the next tap is no double tap
    state.ResumeTiming();
  }
}

void BM_ListTheDocumentsFolderOfNMediaFiles(benchmark::State& state) {
  Browser& b = TheBrowser();
  const int count = static_cast<int>(state.range(0));
  b.FillDocuments(count);
  b.browser->Show(TRUE, 1, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
  const int documents = b.TreeIndex(DocumentsFolder().m_strName), other = b.TreeIndex(u"other");
  for (auto _ : state) {
    b.TapNode(documents);
    kestu::Compositor::Get().Update(nullptr);
    state.PauseTiming();
    if (b.browser->m_pList->GetCount() != std::min(count, 1000)) state.SkipWithError("the folder was not listed");
    // A tap elsewhere in between, so the next tap on the documents is no double tap.
    b.TapNode(other);
    kestu::Compositor::Get().Update(nullptr);
    state.ResumeTiming();
  }
  b.browser->Show(FALSE, 0, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
  b.FillDocuments(0);
}

// The program makes the browser hidden at start and reads the desktop when the browser is first shown: that
// first showing, to the composed screen, with 0 to 100,000 media files on the desktop.
void BM_FirstOpeningWithADesktopOfNMediaFiles(benchmark::State& state) {
  Browser& b = TheBrowser();
  const int count = static_cast<int>(state.range(0));
  b.FillDesktop(count);
  for (auto _ : state) {
    state.PauseTiming();
    b.MakeBrowser();
    state.ResumeTiming();
    b.browser->Show(TRUE, 1, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
    state.PauseTiming();
    // The documents, the computer, the two folders and as many files as the list has room for.
    if (b.browser->m_pList->GetCount() != std::min(count + 4, 1000)) state.SkipWithError("the desktop was not listed");
    b.browser->Show(FALSE, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    state.ResumeTiming();
  }
  b.FillDesktop(0);
  b.MakeBrowser();
  b.browser->Show(TRUE, 1, HWND_NOTOPMOST);
  b.browser->Show(FALSE, 0, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
}

void BM_DriveArrivalToTheRebuiltTreeOnScreen(benchmark::State& state) {
  Browser& b = TheBrowser();
  b.browser->Show(TRUE, 1, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    b.Mount(true);
    // Mount only changes the file; the wait covers the watcher's notice, the message and the
    // browser's handling of it.
    b.ServeUntil(DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME);
    kestu::Compositor::Get().Update(nullptr);
    const auto end = std::chrono::steady_clock::now();
    // Takes seconds. The time is fixed before the unmount below, which therefore doesn't count.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    b.Mount(false);
    // Waits for the removal so that its messages can't fall into the next pass's timing. The
    // removal is recognised by the device interface type, the arrival by the volume type.
    b.ServeUntil(DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE);
  }
}

}  // namespace

BENCHMARK(BM_OpenBrowserOnAFolderOf1000MediaFiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ListTheDocumentsFolderOfNMediaFiles)
    ->Unit(benchmark::kMillisecond)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstOpeningWithADesktopOfNMediaFiles)
    ->Unit(benchmark::kMillisecond)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DriveArrivalToTheRebuiltTreeOnScreen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
