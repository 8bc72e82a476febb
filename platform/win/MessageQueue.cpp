/*
 * Producers add to one of three deques, or set the quit flag, under m_lock and then call Wake; the
 * fetching side removes entries one at a time and blocks in Wait when there is nothing to do. Wait
 * has two forms: with a host backend it sleeps in the host's event wait, otherwise on m_cond. Wake
 * serves both, so a producer need not know which is in use. Every Wake must come after the
 * producer's lock is released, because it takes the same non-recursive mutex.
 */
#include "platform/win/MessageQueue.h"

#include "platform/base/Clock.h"
#include "platform/win/HostBackend.h"

namespace kestu {

MessageQueue& MessageQueue::Get() {
  static MessageQueue s_queue;
  return s_queue;
}

MessageQueue::MessageQueue() {
  // A test thread moving the manual clock must wake a GetMessage waiting for the next timer.
  ClockSetAdvanceListener([] { MessageQueue::Get().Wake(); });
}

void MessageQueue::Post(const MSG& msg) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_posted.push_back(msg);
  }
  Wake();
}

void MessageQueue::PostCall(std::function<void()> call) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back(std::move(call));
  }
  Wake();
}

void MessageQueue::PushInput(const RawInput& input) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Moves merge, as the pointer only needs its latest place.
    if (input.m_kind == RawInput::Kind::Mouse && input.m_action == MouseAction::Move && !m_input.empty() &&
        m_input.back().m_kind == RawInput::Kind::Mouse && m_input.back().m_action == MouseAction::Move)
      m_input.back() = input;
    else
      m_input.push_back(input);
  }
  Wake();
}

void MessageQueue::Quit(int code) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bQuit = true;
    m_quitCode = code;
  }
  Wake();
}

// Moves the call out and returns it, so it runs after the lock is dropped and may itself use the
// queue.
std::optional<std::function<void()>> MessageQueue::TakeCall() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_calls.empty()) return std::nullopt;
  auto call = std::move(m_calls.front());
  m_calls.pop_front();
  return call;
}

std::optional<MSG> MessageQueue::FindPosted(HWND filter, UINT min, UINT max, bool remove) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
    if (filter && it->hwnd != filter) continue;
    // Both bounds zero turn the range test off; otherwise both ends are included.
    if ((min || max) && (it->message < min || it->message > max)) continue;
    // Copied first, since erase destroys the element the iterator refers to.
    MSG msg = *it;
    if (remove) m_posted.erase(it);
    return msg;
  }
  return std::nullopt;
}

std::optional<RawInput> MessageQueue::TakeInput() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_input.empty()) return std::nullopt;
  RawInput in = m_input.front();
  m_input.pop_front();
  return in;
}

std::optional<int> MessageQueue::FindQuit(bool remove) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_bQuit) return std::nullopt;
  if (remove) m_bQuit = false;
  return m_quitCode;
}

void MessageQueue::DropWindow(HWND hWnd) {
  std::lock_guard<std::mutex> lock(m_lock);
  std::erase_if(m_posted, [hWnd](const MSG& m) { return m.hwnd == hWnd; });
}

void MessageQueue::Clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_calls.clear();
  m_posted.clear();
  m_input.clear();
  m_bQuit = false;
}

// The caller must hold m_lock.
bool MessageQueue::HasWorkLocked() const { return !m_calls.empty() || !m_posted.empty() || !m_input.empty() || m_bQuit; }

bool MessageQueue::HasWork() {
  std::lock_guard<std::mutex> lock(m_lock);
  return HasWorkLocked();
}

void MessageQueue::Wait(int timeoutMs) {
  if (HostBackend* host = CurrentHostBackend()) {
    // Cleared before looking for work, so a post that comes after the look always wakes the host.
    m_bHostWakePending.store(false);
    if (!HasWork()) host->WaitEvents(timeoutMs);
    return;
  }
  std::unique_lock<std::mutex> lock(m_lock);
  // A bare Wake queues nothing, so the changed serial is what ends the wait. Wait can therefore
  // return with no work, and the caller has to look again.
  unsigned long serial = m_wakeSerial;
  auto ready = [&] { return HasWorkLocked() || m_wakeSerial != serial; };
  if (timeoutMs < 0)
    m_cond.wait(lock, ready);
  else
    m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

void MessageQueue::Wake() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Changed under the lock, so a waiter between its test and its sleep cannot miss it.
    ++m_wakeSerial;
  }
  m_cond.notify_all();
  // One wake-up per wait is enough; a flood of posts must not flood the host's event queue.
  if (HostBackend* host = CurrentHostBackend())
    if (!m_bHostWakePending.exchange(true)) host->Wake();
}

}  // namespace kestu
