#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace kestu {
namespace {

std::atomic<bool> g_manual{false};
std::atomic<ULONGLONG> g_manualNow{1000};
struct Listener {
  std::mutex lock;                // guards callback
  std::function<void()> callback;
};

// Function-local so that static objects elsewhere may use the clock before main.
Listener& TheListener() {
  static Listener listener;
  return listener;
}

ULONGLONG RealNowMs() {
  // Offset so that a fresh process does not start at tick 0, which some timeout arithmetic treats as "never".
  static const auto start = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

ULONGLONG ClockNowMs() { return g_manual.load() ? g_manualNow.load() : RealNowMs(); }

bool ClockIsManual() { return g_manual.load(); }

void ClockUseManual(ULONGLONG startMs) {
  g_manualNow.store(startMs);
  g_manual.store(true);
}

void ClockUseReal() { g_manual.store(false); }

void ClockAdvance(ULONGLONG ms) {
  if (!g_manual.load()) return;
  g_manualNow.fetch_add(ms);
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> lock(TheListener().lock);
    listener = TheListener().callback;
  }
  if (listener) listener();
}

void ClockSetAdvanceListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(TheListener().lock);
  TheListener().callback = std::move(listener);
}

}  // namespace kestu

DWORD GetTickCount() { return static_cast<DWORD>(kestu::ClockNowMs()); }

ULONGLONG GetTickCount64() { return kestu::ClockNowMs(); }

void Sleep(DWORD milliseconds) {
  if (kestu::ClockIsManual()) {
    kestu::ClockAdvance(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
