#include "toolkit/CEkHousekeepingTimer.h"

#include "platform/base/Clock.h"
#include "platform/win/Messages.h"

void CEkHousekeepingTimer::Ticked(HWND hWnd, BOOL busy) {
  if (busy) {
    m_idleMs = 0;
    if (m_bSlow) Wake(hWnd);
    return;
  }
  if (!m_bSlow) {
    m_idleMs += m_period;
    if (m_idleMs < kIdleMs) return;
  }
  m_bSlow = TRUE;
  // Each slow tick sets the next one, so a late tick does not carry its lateness on; a tick a moment early
  // (the loop's wait rounds to milliseconds) goes to the second after, not to a second wake-up a moment on.
  UINT wait = kIdleMs - GetTickCount() % kIdleMs;
  if (wait < kIdleMs / 4) wait += kIdleMs;
  SetTimer(hWnd, m_id, wait, nullptr);
}

void CEkHousekeepingTimer::Wake(HWND hWnd) {
  m_idleMs = 0;
  if (!m_bSlow) return;
  m_bSlow = FALSE;
  SetTimer(hWnd, m_id, m_period, nullptr);
}
