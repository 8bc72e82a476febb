// The power goes three seconds after the user changed something: each run starts the whole program (headless
// host, manual clock) in a child process, removes the cursor entry of the current play list through the play
// list panel, chooses another list in the user list panel and steps the play mode in the settings panel, lets
// the program's clock run 3 s, and is killed with SIGKILL while it goes on running. A fresh program started
// afterwards must show all three changes. Runs build on each other: every start reads what the last kill left.
//
// KESTU_POWER_LOSS_RUNS sets the number of runs (tests/reliability/run-long takes many). Prints the figures.
#include "app/AppSettings.h"
#include "library/CDlgPlayList.h"
#include "library/CDlgUserList.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Window.h"
#include "settings/CDlgSetting.h"
#include "program/startup/AppObjects.h"
#include "program/startup/EntryPoint.h"
#include "platform/base/PlatformConfig.h"
#include "platform/win/Styles.h"
#include "toolkit/CEkFrameWnd.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kEntriesPerList = 300;
constexpr ULONGLONG kKillAfterMs = 3000;

// What a fresh start must find; kept by the harness from run to run.
struct Expected {
  std::array<int, PlayListStore::kListCount> counts{};
  int current = 0;
  int playMode = 0;
  std::u16string removed;  // the entry the last run removed, in the list that was current then
  int removedFrom = -1;
};

// What the program changed in a run, reported to the harness before the kill.
struct Change {
  char removed[256] = {};  // UTF-8 name of the removed entry
  int removedFrom = -1;
  int chosen = -1;
  int playMode = -1;
};

std::u16string EntryName(int list, int i) {
  return kestu::Utf8ToWide("L" + std::to_string(list) + " song " + std::to_string(1000 + i) + ".mp3");
}

RECT WindowRect(HWND hWnd) {
  RECT rc{};
  GetWindowRect(hWnd, &rc);
  return rc;
}


// The whole program in this process, started as main() starts it, with its own folders: the settings and
// lists live where the program itself puts them (GetConfigFolder), so every start finds what the last left.
class Program {
 public:
  Program() {
    kestu::PlatformConfigOverride("host", "type", "headless");
    kestu::PlatformConfigOverride("devices", "sysfs", "/nonexistent");
    kestu::PlatformConfigOverride("devices", "sim_camera", "none");
    kestu::PlatformConfigOverride("camera", "source", "none");
    kestu::test::UseHeadlessHost();
    m_objects = std::make_unique<AppObjects>();
    EXPECT_EQ(InitializeProcess(), 1);
    m_hMain = CreateMainWindow(m_objects->MainWindow(), nullptr);
    ShowMainWindow(m_objects->MainWindow(), m_hMain);
    kestu::test::RunFor(15000);  // past the start-up tick and the camera's tries
  }
  // A clean exit: close request, loop, settings written.
  int Stop() {
    PostMessage(m_hMain, WM_CLOSE, 0, 0);
    return FinishRun(RunMessageLoop());
  }
  static RECT Show(CEkFrameWnd& panel) {
    panel.Show(TRUE, 1, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
    return WindowRect(panel.m_hWnd);
  }
  // A tap on the middle of a widget, a second after the last one so that it is no double tap.
  static void Tap(const RECT& rc, const CEkEasyWnd* widget) {
    kestu::test::RunFor(1000);
    kestu::test::Tap(rc.left + (widget->m_rcAbs.left + widget->m_rcAbs.right) / 2,
                     rc.top + (widget->m_rcAbs.top + widget->m_rcAbs.bottom) / 2);
    kestu::test::PumpUntilIdle();
  }

 private:
  std::unique_ptr<AppObjects> m_objects;
  HWND m_hMain = nullptr;
};

// Runs fn in a child process; the child ends with _exit, so neither gtest nor the objects' exit steps run there.
template <typename Fn>
pid_t StartChild(Fn fn) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(fn());
  return pid;
}

int WaitChild(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// The first start: every list filled and written by a clean exit.
int Seed() {
  Program run;
  PlayListStore& store = g_playListDlg->Store();
  for (int list = 0; list < PlayListStore::kListCount; ++list) {
    store.SelectList(list, FALSE);
    store.ClearCurrentList();  // what an earlier run of the test left
    std::vector<PlayListFile> files;
    for (int i = 0; i < kEntriesPerList; ++i) files.push_back({u"C:\\music\\" + EntryName(list, i), EntryName(list, i)});
    store.AppendEntries(files);
  }
  store.SelectList(0, FALSE);
  g_settings.SetPlayMode(0);
  return run.Stop() == 0 ? 0 : 1;
}

// One run up to the kill: the three changes through the panels, then the clock runs on until the harness
// kills the process.
[[noreturn]] void ChangeAndRunOn(int reportFd) {
  Program run;
  Change change;
  CDlgPlayList& panel = *g_playListDlg;
  const RECT rc = Program::Show(panel);
  const int list = panel.Store().GetCurrentList();
  Program::Tap(rc, panel.m_pLists[list]);  // the cursor goes to the row under the finger
  CPlayList& rows = panel.Store().GetCurrent();
  const int cursor = rows.GetCursor();
  if (cursor >= 0) {
    const std::string name = kestu::WideToUtf8(*rows.GetText(cursor));
    name.copy(change.removed, sizeof change.removed - 1);
    change.removedFrom = list;
  }
  Program::Tap(rc, panel.m_pRemove);

  Program::Tap(rc, panel.m_pUserLists);
  const int chosen = (list + 1) % PlayListStore::kListCount;
  Program::Tap(WindowRect(g_userListDlg->m_hWnd), g_userListDlg->m_pRows[chosen]);
  change.chosen = panel.Store().GetCurrentList();

  CDlgSetting& settings = *g_settingPanel;
  const RECT box = Program::Show(settings);
  Program::Tap(box, settings.m_rows[CDlgSetting::kPlayMode].pRight);
  change.playMode = g_settings.GetPlayMode();

  kestu::test::RunFor(kKillAfterMs);
  (void)!write(reportFd, &change, sizeof change);
  for (;;) kestu::test::RunFor(50);  // the program goes on; the kill comes at a random moment of it
}

// A fresh start after the kill. Returns the changes found lost (kListLost, kIndexLost, kSettingsLost) and says
// what was found instead.
enum { kListLost = 1, kIndexLost = 2, kSettingsLost = 4 };
int CheckAfterRestart(const Expected& expected, std::string* problem) {
  Program run;
  PlayListStore& store = g_playListDlg->Store();
  int lost = 0;
  for (int list = 0; list < PlayListStore::kListCount; ++list) {
    if (store.GetList(list).GetCount() == expected.counts[list]) continue;
    lost |= kListLost;
    *problem += "list " + std::to_string(list) + " has " + std::to_string(store.GetList(list).GetCount()) +
                " entries, not " + std::to_string(expected.counts[list]) + "; ";
  }
  if (expected.removedFrom >= 0) {
    CPlayList& rows = store.GetList(expected.removedFrom);
    for (int row = 0; row < rows.GetCount(); ++row) {
      if (*rows.GetText(row) != expected.removed) continue;
      lost |= kListLost;
      *problem += "the removed entry is back; ";
    }
  }
  if (store.GetCurrentList() != expected.current) {
    lost |= kIndexLost;
    *problem += "current list " + std::to_string(store.GetCurrentList()) + ", not " + std::to_string(expected.current) + "; ";
  }
  if (g_settings.GetPlayMode() != expected.playMode) {
    lost |= kSettingsLost;
    *problem += "play mode " + std::to_string(g_settings.GetPlayMode()) + ", not " + std::to_string(expected.playMode) + "; ";
  }
  return lost;
}

TEST(PowerLossTest, ChangesThroughThePanelsOutliveAKillThreeSecondsLater) {
  const char* runsText = std::getenv("KESTU_POWER_LOSS_RUNS");
  const int runs = runsText ? std::atoi(runsText) : 10;
  ASSERT_EQ(WaitChild(StartChild(Seed)), 0);
  Expected expected;
  expected.counts.fill(kEntriesPerList);

  std::mt19937 random(2027);
  std::uniform_int_distribution<int> waitMicros(0, 30000);
  int changes = 0, kept = 0, damagedRuns = 0;
  std::string firstProblem;
  for (int i = 0; i < runs; ++i) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t program = StartChild([&] {
      close(report[0]);
      ChangeAndRunOn(report[1]);
      return 0;
    });
    close(report[1]);
    Change change;
    const bool reported = read(report[0], &change, sizeof change) == static_cast<ssize_t>(sizeof change);
    close(report[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(waitMicros(random)));
    kill(program, SIGKILL);
    WaitChild(program);
    ASSERT_TRUE(reported) << "run " << i << ": the program ended before its changes were made";

    if (change.removedFrom >= 0) {
      --expected.counts[change.removedFrom];
      expected.removed = kestu::Utf8ToWide(change.removed);
      expected.removedFrom = change.removedFrom;
    }
    expected.current = change.chosen;
    expected.playMode = change.playMode;
    changes += 3;

    int problemPipe[2];
    ASSERT_EQ(pipe(problemPipe), 0);
    const pid_t checker = StartChild([&] {
      close(problemPipe[0]);
      std::string problem;
      const int lost = CheckAfterRestart(expected, &problem);
      (void)!write(problemPipe[1], problem.data(), problem.size());
      return lost;
    });
    close(problemPipe[1]);
    char text[1024] = {};
    (void)!read(problemPipe[0], text, sizeof text - 1);
    close(problemPipe[0]);
    const int status = WaitChild(checker);
    if (status >= 0 && status <= (kListLost | kIndexLost | kSettingsLost)) {
      kept += 3 - __builtin_popcount(static_cast<unsigned>(status));
    }
    if (status != 0) {
      ++damagedRuns;
      if (firstProblem.empty()) firstProblem = "run " + std::to_string(i) + ": " + (text[0] ? text : "the check crashed");
    }
  }
  std::printf("power loss: runs %d, changes made %d, kept %d, runs with a change lost %d%s%s\n", runs, changes, kept,
              damagedRuns, firstProblem.empty() ? "" : "; first: ", firstProblem.c_str());
  EXPECT_EQ(kept, changes) << firstProblem;
}

}  // namespace
