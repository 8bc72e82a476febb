/*
 * Sleeps on a condition variable until Wake raises m_bWoken or the timeout ends.
 */
#include "platform/host/HeadlessHost.h"

#include <chrono>

namespace kestu {

void HeadlessHost::WaitEvents(int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_lock);
  auto woken = [this] { return m_bWoken; };
  if (timeoutMs < 0)
    m_cond.wait(lock, woken);
  else
    m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
  // A Wake that came before the wait ends it at once; clearing the flag uses it up.
  m_bWoken = false;
}

void HeadlessHost::Wake() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bWoken = true;
  }
  m_cond.notify_all();
}

}  // namespace kestu
