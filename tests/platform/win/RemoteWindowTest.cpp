// The second-instance restore across two real processes: this program runs itself again as the second one.
#include "WinFixture.h"

#include "platform/base/PlatformConfig.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace {

// Set only in the environment of the spawned process. Its presence makes the RemoteWindowTest
// cases skip and lets the SecondInstance test run, so the child never spawns a child of its own.
const char* kChildFlag = "KESTU_TEST_SECOND_INSTANCE";
const char* kRuntimeVar = "KESTU_TEST_SHARED_RUNTIME";

// Runs this same executable with a filter that leaves only the SecondInstance tests, and waits for
// it. Returns the child's exit code, which is 0 when its tests pass, or -1 if it could not be
// started or did not exit normally.
int RunSecondInstance(const std::string& runtime) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::string filter = "--gtest_filter=SecondInstance.*";
  std::vector<std::string> env = {std::string(kChildFlag) + "=1", std::string(kRuntimeVar) + "=" + runtime};
  for (char** e = environ; *e; ++e) env.push_back(*e);
  // The pointers are taken only once env is complete, since a later push_back could move the
  // strings. posix_spawn needs the closing null.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  // Blocks this thread, so no message is dispatched here until the child has ended.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

class RemoteWindowTest : public WinFixture {};

TEST_F(RemoteWindowTest, SecondProcessRestoresTheRunningWindow) {
  if (std::getenv(kChildFlag)) GTEST_SKIP();
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"kestuCam";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND main = CreateWindowEx(0, u"kestuCam", u"kestu Cam", WS_POPUP | WS_VISIBLE, 0, 0, 800, 480, nullptr, nullptr,
                             nullptr, nullptr);
  HWND other = Make({0, 0, 10, 10}, 0);
  // Starting minimised, with another window in front, makes restoring, foreground and focus each a
  // visible change.
  ShowWindow(main, SW_MINIMIZE);
  SetForegroundWindow(other);
  kestu::test::PumpUntilIdle();
  s_log.clear();

  ASSERT_EQ(RunSecondInstance(kestu::PlatformConfigString("paths", "runtime")), 0);
  // The requests may still be on their way through this process's listener: wait for the last one (focus).
  MSG msg;
  while (GetFocus() != main && GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  kestu::test::PumpUntilIdle();
  std::vector<LoggedMessage> commands;
  for (const LoggedMessage& m : s_log)
    if (m.message == WM_SYSCOMMAND) commands.push_back(m);
  // Only the posted SC_RESTORE may arrive as a command; the child's ShowWindow and
  // SetForegroundWindow calls must add none.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].hwnd, main);
  EXPECT_EQ(commands[0].wParam, SC_RESTORE);
  EXPECT_FALSE(IsIconic(main));
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(GetForegroundWindow(), main);
  EXPECT_EQ(GetFocus(), main);
}

TEST_F(RemoteWindowTest, DeadPeersAreSkippedAndForgotten) {
  if (std::getenv(kChildFlag)) GTEST_SKIP();
  // A process that has ended leaves its list behind, as after a crash.
  pid_t pid;
  char truePath[] = "/bin/true";
  char* argv[] = {truePath, nullptr};
  ASSERT_EQ(posix_spawn(&pid, truePath, nullptr, nullptr, argv, environ), 0);
  // Reaps the child. Until then its process ID would still exist and the peer would not count as
  // gone.
  waitpid(pid, nullptr, 0);
  std::string folder = kestu::PlatformConfigString("paths", "runtime") + "/kestu-windows";
  std::filesystem::create_directories(folder);
  std::string list = folder + "/" + std::to_string(pid) + ".list";
  // One window per line: handle in hexadecimal, class and title, separated by tabs.
  std::ofstream(list) << "10010\tGhostClass\tghost\n";
  // The lookup itself must pass over the dead process's entry and delete its list.
  EXPECT_EQ(FindWindow(u"GhostClass", nullptr), nullptr);
  EXPECT_FALSE(std::filesystem::exists(list));
}

// Creating, renaming and destroying windows only notes the change; the list other processes read is written
// once, when the loop runs out of work, and then holds the live windows from the top down.
TEST_F(RemoteWindowTest, TheWindowListIsWrittenOnceTheLoopRunsDry) {
  if (std::getenv(kChildFlag)) GTEST_SKIP();
  // Lets changes still pending from the set-up be written first, so that the list read below is
  // settled.
  kestu::test::PumpUntilIdle();
  const std::string list =
      kestu::PlatformConfigString("paths", "runtime") + "/kestu-windows/" + std::to_string(getpid()) + ".list";
  auto read = [&] {
    std::ifstream in(list);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_TRUE(std::filesystem::exists(list));
  const std::string before = read();
  // The inode shows a file replaced by a new one even when the text is the same.
  struct stat was {};
  ASSERT_EQ(stat(list.c_str(), &was), 0);

  auto make = [](const char16_t* title) {
    return CreateWindowEx(0, u"TestWindow", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  };
  HWND first = make(u"first");
  HWND gone = make(u"gone");
  HWND last = make(u"last");
  // A tab separates fields in the list, so the one in this title must come out as %09.
  SetWindowText(first, u"first\trenamed");
  DestroyWindow(gone);
  struct stat now {};
  ASSERT_EQ(stat(list.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, was.st_ino) << "not rewritten while the windows were being made";
  EXPECT_EQ(read(), before);

  kestu::test::PumpUntilIdle();
  auto line = [](HWND h, const char* title) {
    std::ostringstream out;
    out << std::hex << reinterpret_cast<std::uintptr_t>(h) << "\tTestWindow\t" << title << '\n';
    return out.str();
  };
  // The newest window is on top, so last precedes first, and the destroyed one is absent.
  EXPECT_EQ(read(), line(last, "last") + line(first, "first%09renamed"));
}

// The child's half of the restore test. A failed check here becomes a non-zero exit code, which
// the first process asserts on.
TEST(SecondInstance, FindsAndRestoresTheFirst) {
  if (!std::getenv(kChildFlag)) GTEST_SKIP();
  // Must come before the lookup: the first process's window list lies in its own runtime folder,
  // whose path it passed in the environment.
  kestu::PlatformConfigOverride("paths", "runtime", std::getenv(kRuntimeVar));
  HWND running = FindWindow(u"kestuCam", nullptr);
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(FindWindow(u"KESTUCAM", u"kestu Cam"), running) << "class names ignore case";
  EXPECT_EQ(FindWindow(u"kestuCam", u"other title"), nullptr);
  EXPECT_TRUE(IsWindow(running));
  EXPECT_TRUE(PostMessage(running, WM_SYSCOMMAND, SC_RESTORE, 0));
  EXPECT_TRUE(ShowWindow(running, SW_SHOW));
  EXPECT_TRUE(SetForegroundWindow(running));
  // Stays last, because the first process takes the arrival of the focus as the sign that the
  // earlier requests have come through.
  SetFocus(running);
}
