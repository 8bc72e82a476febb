/*
 * Hands events between threads through one deque under one mutex. Push appends and wakes the
 * waiters, and Pop takes the oldest. The notify settings share that lock, so window, message and
 * flags cannot change while an event is being posted.
 */
#include "platform/media/GraphEventQueue.h"

#include "platform/media/DShow.h"
#include "platform/win/Messages.h"

namespace kestu {

void CGraphEventQueue::Push(LONG code, std::intptr_t param1, std::intptr_t param2) {
  {
    // Posted under the lock: a reader that pops the event has its message already queued.
    std::lock_guard lock(m_mutex);
    m_events.push_back(Event{code, param1, param2});
    if (!(m_lFlags & AM_MEDIAEVENT_NONOTIFY) && m_hwndNotify) PostMessage(m_hwndNotify, m_uMsg, 0, m_lInstance);
  }
  m_cond.notify_all();
}

bool CGraphEventQueue::Pop(Event* event, long msTimeout) {
  std::unique_lock lock(m_mutex);
  if (m_events.empty() && msTimeout != 0) {
    // Checked again after every wake, so a spurious wakeup or another reader taking the event
    // first does not end the wait.
    auto ready = [this] { return !m_events.empty(); };
    if (msTimeout < 0)
      m_cond.wait(lock, ready);
    else
      m_cond.wait_for(lock, std::chrono::milliseconds(msTimeout), ready);
  }
  // Reached empty only when the timeout was zero or ran out; *event stays untouched.
  if (m_events.empty()) return false;
  *event = m_events.front();
  m_events.pop_front();
  return true;
}

void CGraphEventQueue::SetNotifyWindow(HWND hwnd, UINT message, LPARAM instanceData) {
  std::lock_guard lock(m_mutex);
  m_hwndNotify = hwnd;
  m_uMsg = message;
  m_lInstance = instanceData;
}

void CGraphEventQueue::SetNotifyFlags(LONG flags) {
  std::lock_guard lock(m_mutex);
  m_lFlags = flags;
}

LONG CGraphEventQueue::NotifyFlags() {
  std::lock_guard lock(m_mutex);
  return m_lFlags;
}

void CGraphEventQueue::Clear() {
  std::lock_guard lock(m_mutex);
  m_events.clear();
}

}  // namespace kestu
