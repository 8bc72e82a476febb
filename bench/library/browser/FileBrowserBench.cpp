// The file browser on real folders: opening it on a folder of 1,000 media files up to the composed screen
// (the tap that selects the folder reads it, lists it and paints the list), and a drive arriving: from the
// mount table file changing, through the layer's watcher thread and the device notification, to the tree
// built again and composed on the screen.
#include "app/AppGlobals.h"
#include "foundation/FoundationGlobals.h"
#include "library/CDlgFileBrowser.h"
#include "library/CDlgPlayList.h"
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

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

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
    // Needs the home folder and the table path set above, and must come before the drive layer is
    // pointed at the table, so that it finds a file with the share absent.
    Mount(false);
    kestu::PlatformConfigOverride("drives", "mounts", "on");
    kestu::PlatformConfigOverride("drives", "mount_table", table);
    kestu::ResetDrives();
    const std::string desktop = *kestu::SpecialFolderLinuxPath(CSIDL_DESKTOP);
    std::filesystem::create_directories(desktop + "/music");
    std::filesystem::create_directories(desktop + "/other");
    // The mount point exists all the time; only its line in the table comes and goes.
    std::filesystem::create_directories(home + "/share/films");
    // Numbering from 1000 to 1999 gives all names four digits, so text order and number order
    // agree.
    for (int i = 0; i < 1000; ++i) std::ofstream(desktop + "/music/track " + std::to_string(1000 + i) + ".mp3") << "x";
    std::filesystem::create_directories(home + "/app");
    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\app");

    // The host must be in place before the first window is created.
    kestu::test::UseHeadlessHost();
    RegisterSkinResources();
    playList = std::make_unique<CDlgPlayList>();
    browser = std::make_unique<CDlgFileBrowser>();
    browser->SetNeighbours(playList.get(), nullptr);
    playList->CreateFrame(nullptr, nullptr);
    browser->CreateFrame(nullptr, nullptr);
    browser->Place(kPanelRect, 0, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    kestu::Compositor::Get().Update(nullptr);
  }
  ~Browser() {
    // Destroying a window sends it messages, so this happens while the objects behind the windows
    // still exist; the members are freed only after this body.
    DestroyWindow(browser->m_hWnd);
    DestroyWindow(playList->m_hWnd);
    std::filesystem::remove_all(home);
  }

  void Mount(bool share) {
    // The temporary stream closes at the end of the statement, so the text is complete before the
    // rename. The root line is written in both cases, the share line only when it is mounted.
    std::ofstream(table + ".new") << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                  << (share ? "40 1 0:60 / " + home + "/share rw - nfs4 server:/share rw\n" : "");
    // A rename replaces the table in one step, so the watcher thread reads either the old table or
    // the new one, never a half-written file.
    std::filesystem::rename(table + ".new", table);
  }
  int TreeIndex(const std::u16string& text) {
    // Searches only the visible rows, so the result is a row number TapNode can use; -1 means no
    // such row.
    for (int i = 0; i < browser->m_pTree->GetVisibleCount(); ++i)
      if (browser->m_pTree->GetNodeAt(i)->m_pszText == text) return i;
    return -1;
  }
  void TapNode(int index) {
    // Rows are taken as 36 pixels high from the panel's top, and the tap lands in the middle: row
    // 3 gives y = 60 + 108 + 18 = 186. This holds while the tree is not scrolled.
    kestu::test::Tap(kPanelRect.left + 200, kPanelRect.top + 36 * index + 18);
    kestu::test::PumpUntilIdle();
  }
  // Serves messages as they come until the browser has handled the drive change it acts on.
  void ServeUntil(WPARAM event, DWORD type) {
    for (;;) {
      MSG msg;
      // Polls without sleeping, so no sleep interval is added to the measured arrival time.
      if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
      DispatchMessage(&msg);
      // Checked after DispatchMessage, so on return the browser has already handled the change.
      // The lParam is read as a device header only once message, window and event match, because
      // other messages carry other things there.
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
// The count is fixed because the library would otherwise choose it from the manual time, which
// leaves out the real time each removal takes. In all 5 x 20 = 100 arrivals are measured.
BENCHMARK(BM_DriveArrivalToTheRebuiltTreeOnScreen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
