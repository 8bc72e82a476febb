/*
 * Checks the message loop: timers, waits, posts and sends from other threads, fetch order,
 * quitting, dead handles and the registry write when idle. Time comes from a manual clock that
 * RunFor, GetMessage and MsgWaitForMultipleObjects move forward, so the tests compare exact times.
 * Many tests first call PumpUntilIdle to use up what creating a window left in the queue, since
 * the next fetch must return the message under test. Threads are joined before their windows go
 * away with the test.
 */
#include "WinFixture.h"

#include "platform/base/Clock.h"
#include "platform/sys/Registry.h"
#include "tests/support/TestEnv.h"
#include "platform/win/Input.h"

#include <fstream>
#include <iterator>
#include <thread>

class MessageQueueTest : public WinFixture {};

TEST_F(MessageQueueTest, TimersFireInDueOrderOnTheManualClock) {
  HWND a = Make({0, 0, 10, 10}, 0);
  HWND b = Make({0, 0, 10, 10}, 0);
  ULONGLONG start = GetTickCount64();
  std::vector<std::pair<ULONGLONG, std::uintptr_t>> fired;
  s_hook = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    // Notes the time since start along with the timer's id. start is captured by reference, so
    // setting it again below also shifts these times.
    if (m == WM_TIMER) fired.push_back({GetTickCount64() - start, w});
    return std::nullopt;
  };
  SetTimer(a, 1, 300, nullptr);
  SetTimer(b, 2, 250, nullptr);
  SetTimer(a, 3, 1000, nullptr);  // due with timer 2 at 1000: the older timer goes first
  kestu::test::RunFor(1000);
  // Each timer keeps to multiples of its own period: 250, 500, 750 and 1000 for timer 2, 300, 600
  // and 900 for timer 1, whose next turn at 1200 is past the end.
  std::vector<std::pair<ULONGLONG, std::uintptr_t>> expected = {{250, 2}, {300, 1}, {500, 2},  {600, 1},
                                                                 {750, 2}, {900, 1}, {1000, 2}, {1000, 3}};
  EXPECT_EQ(fired, expected);

  // Killing stops one timer; setting it again restarts its period; destroying a window drops its timers.
  EXPECT_TRUE(KillTimer(a, 3));
  // The timer is already gone, so there is nothing left to stop.
  EXPECT_FALSE(KillTimer(a, 3));
  // The same window and id replace the old timer. Had the old period gone on, timer 1 would fire
  // 200 ms into the second run, at 1200, instead of at 400.
  SetTimer(a, 1, 400, nullptr);
  DestroyWindow(b);
  fired.clear();
  start = GetTickCount64();
  kestu::test::RunFor(800);
  EXPECT_EQ(fired, (std::vector<std::pair<ULONGLONG, std::uintptr_t>>{{400, 1}, {800, 1}}));
}

TEST_F(MessageQueueTest, GetMessageOnTheManualClockMovesTimeToTheNextTimer) {
  HWND h = Make({0, 0, 10, 10}, 0);
  kestu::test::PumpUntilIdle();
  ULONGLONG before = GetTickCount64();
  SetTimer(h, 9, 700, nullptr);
  MSG msg;
  // With nothing else queued, the call moves the clock to the timer's due time instead of really
  // waiting.
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 9u);
  EXPECT_EQ(GetTickCount64() - before, 700u);
}

TEST_F(MessageQueueTest, MessageWaitEndsAtAMessageOrItsTimeAndTakesNothing) {
  HWND h = Make({0, 0, 10, 10}, 0);
  kestu::test::PumpUntilIdle();
  // A wait returns at the first message or at its end, whichever comes first. With no handles to
  // wait for, WAIT_OBJECT_0 means that a message is ready.
  const struct {
    const char* what;
    bool post;           // a message is posted before the wait
    UINT timerMs;        // a timer of this period is set (0: none)
    DWORD waitMs;
    DWORD result;
    ULONGLONG tookMs;    // on the manual clock
  } cases[] = {
      {"nothing comes", false, 0, 300, WAIT_TIMEOUT, 300},
      {"a posted message", true, 0, 300, WAIT_OBJECT_0, 0},
      {"a timer due before the end", false, 120, 300, WAIT_OBJECT_0, 120},
      {"a timer due after the end", false, 500, 300, WAIT_TIMEOUT, 300},
      {"no time at all", false, 0, 0, WAIT_TIMEOUT, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.post) PostMessage(h, WM_USER + 5, 0, 0);
    if (c.timerMs) SetTimer(h, 4, c.timerMs, nullptr);
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, c.waitMs, QS_ALLINPUT), c.result);
    EXPECT_EQ(GetTickCount64() - start, c.tookMs);
    // What woke the wait is still there for the loop.
    MSG msg;
    // A message must be there exactly when the wait reported one. The timer of 500 ms is not yet
    // due when its wait ends at 300, so nothing is found.
    EXPECT_EQ(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE, c.result == WAIT_OBJECT_0);
    // Stops a timer that is still running from ending the wait of the next case.
    KillTimer(h, 4);
    kestu::test::PumpUntilIdle();
  }
  // One handle is announced but no array is given, so the call fails at once.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 10, QS_ALLINPUT), WAIT_FAILED);
}

TEST_F(MessageQueueTest, PostFromAnotherThreadWakesGetMessage) {
  HWND h = Make({0, 0, 10, 10}, 0);
  kestu::test::PumpUntilIdle();
  std::thread poster([h] {
    // No timer is due, so the user-interface thread is blocked in GetMessage by now or soon.
    PostMessage(h, WM_APP + 1, 42, 0);
  });
  MSG msg;
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
  // Joined only after the fetch. Joining first would put the message in the queue beforehand, and
  // the wake-up would go untested.
  poster.join();
  EXPECT_EQ(msg.message, WM_APP + 1);
  EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(MessageQueueTest, SendFromAnotherThreadRunsOnTheWindowThread) {
  HWND h = Make({0, 0, 10, 10}, 0);
  std::thread::id ranOn;
  s_hook = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    // Only the test message is answered here, so the window's other messages keep their normal
    // handling.
    if (m != WM_APP) return std::nullopt;
    ranOn = std::this_thread::get_id();
    return static_cast<LRESULT>(w * 2);
  };
  LRESULT answer = 0;
  // SendMessage holds up its thread until the window procedure has answered. That happens inside
  // PeekMessage on this thread, which is why the loop below dispatches nothing.
  std::thread sender([&] { answer = SendMessage(h, WM_APP, 21, 0); });
  MSG msg;
  while (answer == 0) PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
  sender.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(MessageQueueTest, AFloodOfPostsFromManyThreadsLosesNothing) {
  HWND h = Make({0, 0, 10, 10}, 0);
  constexpr int kThreads = 4, kEach = 20000;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([h, t] {
      // wParam tells which thread posted and lParam counts its posts, so the reader can check each
      // thread's order by itself.
      for (int i = 0; i < kEach; ++i) PostMessage(h, WM_APP, static_cast<WPARAM>(t), i);
    });
  // Reading starts after all threads are done, so the queue has to hold all 80000 messages at
  // once.
  for (auto& p : posters) p.join();
  std::vector<int> next(kThreads, 0);
  bool inOrder = true;
  MSG msg;
  int received = 0;
  // The filter leaves aside other messages of the window, which would spoil the count.
  while (PeekMessage(&msg, h, WM_APP, WM_APP, PM_REMOVE)) {
    // next holds the number due from each thread. After a first mismatch it stops moving, but
    // received still counts every message.
    inOrder = inOrder && msg.lParam == next[msg.wParam]++;
    ++received;
  }
  EXPECT_EQ(received, kThreads * kEach);
  EXPECT_TRUE(inOrder) << "each thread's posts arrive in the order they were made";
}

TEST_F(MessageQueueTest, DeadAndUnknownHandlesAreIgnored) {
  HWND h = Make({0, 0, 10, 10}, 0);
  // A post, a timer and a paint are all pending when the window goes, one of each kind that must
  // be dropped.
  PostMessage(h, WM_APP, 1, 0);
  SetTimer(h, 1, 10, nullptr);
  InvalidateRect(h, nullptr, TRUE);
  DestroyWindow(h);
  // Destroying sends messages of its own, so the log is cleared after it.
  s_log.clear();
  kestu::test::RunFor(100);
  EXPECT_TRUE(s_log.empty()) << "a destroyed window's queued messages, timers and paints are dropped";

  HWND unknown = reinterpret_cast<HWND>(0x1234);
  struct Call {
    const char* what;
    long long result;
  };
  RECT r;
  MSG msg;
  PAINTSTRUCT ps;
  // The calls run while the list is built, some with the destroyed handle and some with one that
  // was never given out. Each row must come to 0, so the -1 that GetMessage returns for an error
  // is turned into 0.
  std::vector<Call> calls = {
      {"PostMessage", PostMessage(h, WM_APP, 0, 0)},
      {"SendMessage", SendMessage(unknown, WM_APP, 0, 0)},
      {"ShowWindow", ShowWindow(h, SW_SHOW)},
      {"SetWindowPos", SetWindowPos(unknown, HWND_TOP, 0, 0, 1, 1, 0)},
      {"GetWindowRect", GetWindowRect(h, &r)},
      {"SetTimer", static_cast<long long>(SetTimer(h, 1, 10, nullptr))},
      {"InvalidateRect", InvalidateRect(unknown, nullptr, FALSE)},
      {"BeginPaint", reinterpret_cast<long long>(BeginPaint(h, &ps))},
      {"GetDC", reinterpret_cast<long long>(GetDC(h))},
      {"SetWindowRgn", SetWindowRgn(h, nullptr, TRUE)},
      {"DefWindowProc", DefWindowProc(unknown, WM_NCHITTEST, 0, 0)},
      {"DispatchMessage", [&] {
         // Built by hand, so it reaches DispatchMessage without passing through the queue.
         MSG m{h, WM_APP, 0, 0, 0, {0, 0}};
         return static_cast<long long>(DispatchMessage(&m));
       }()},
      {"GetMessage with a dead filter", GetMessage(&msg, h, 0, 0) == -1 ? 0 : 1},
      {"PeekMessage with a dead filter", PeekMessage(&msg, h, 0, 0, PM_REMOVE)},
      {"SetFocus", reinterpret_cast<long long>(SetFocus(unknown))},
  };
  for (const Call& c : calls) EXPECT_EQ(c.result, 0) << c.what;
  EXPECT_TRUE(s_log.empty());
}

TEST_F(MessageQueueTest, FetchOrderIsSentPostedInputPaintTimer) {
  HWND h = Make({0, 0, 100, 100}, RGB(9, 9, 9));
  SetFocus(h);
  kestu::test::PumpUntilIdle();
  SetTimer(h, 5, 1, nullptr);
  // Lets the 1 ms timer fall due before anything is fetched.
  Sleep(5);
  InvalidateRect(h, nullptr, FALSE);
  kestu::InputKey('A', true);
  // Posted after the key and the paint request, yet it must come out ahead of both: the kind of
  // message decides the order, not the time of arrival.
  PostMessage(h, WM_APP, 0, 0);
  std::thread sender([h] { SendMessage(h, WM_APP + 7, 0, 0); });
  // Wait until the other thread's call is queued, without sleeping: it arrives when the sender runs.
  while (Count(h, WM_APP + 7) == 0) {
    MSG peek;
    // The filter matches nothing that was queued, so the posted message stays where it is, while
    // the call still runs what other threads have sent.
    if (PeekMessage(&peek, nullptr, WM_APP + 100, WM_APP + 100, PM_NOREMOVE)) break;
  }
  sender.join();
  s_log.clear();
  std::vector<UINT> order;
  MSG msg;
  // PM_NOREMOVE leaves the message for the next fetch.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(msg.message);
    // The paint has to be dispatched: an area that stays invalid would bring WM_PAINT back again
    // and again, and the timer would not get its turn.
    DispatchMessage(&msg);
    // A timer repeats, so it is stopped after its first message to let the loop run dry.
    if (msg.message == WM_TIMER) KillTimer(h, 5);
  }
  // No WM_CHAR follows the key, because this loop does not call TranslateMessage.
  EXPECT_EQ(order, (std::vector<UINT>{WM_APP, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
}

TEST_F(MessageQueueTest, QuitEndsGetMessageWithItsCode) {
  Make({0, 0, 10, 10}, 0);
  PostQuitMessage(3);
  MSG msg;
  // FALSE is what ends an ordinary message loop, and the exit code travels in wParam.
  EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageQueueTest, RunningTheClockWithAQuitPendingEnds) {
  HWND h = Make({0, 0, 10, 10}, 0);
  SetTimer(h, 1, 100, nullptr);
  PostQuitMessage(0);
  kestu::test::RunFor(1000);  // must return: the quit stays queued ahead of the timer
  MSG msg;
  // The quit is still there to fetch, so RunFor stopped at it without taking it.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

// Registry changes made while handling messages reach the store file once the loop has nothing to do.
TEST_F(MessageQueueTest, AnIdleLoopWritesPendingRegistryChanges) {
  HWND h = Make({0, 0, 10, 10}, 0);
  kestu::test::PumpUntilIdle();
  std::string file = kestu::test::TestRoot() + "/data/registry/user.reg";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\IdleFlush", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  const DWORD value = 7;
  ASSERT_EQ(RegSetValueEx(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  // Reads the file afresh on each call and looks for the key's name, so it sees what has reached
  // the disk and not what the registry holds in memory.
  auto stored = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}).find(":IdleFlush") != std::string::npos;
  };
  // Setting the value and closing the key do not write the file by themselves.
  EXPECT_FALSE(stored());
  // Gives GetMessage something to return for. With an empty queue and no timer it would go on
  // waiting.
  SetTimer(h, 1, 100, nullptr);
  MSG msg;
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);  // idle until the timer: the store is written meanwhile
  EXPECT_TRUE(stored());
}
