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
  // Each slow tick sets the next one, so a late tick does not carry its lateness on.
  SetTimer(hWnd, m_id, kIdleMs - GetTickCount() % kIdleMs, nullptr);
}

void CEkHousekeepingTimer::Wake(HWND hWnd) {
  m_idleMs = 0;
  if (!m_bSlow) return;
  m_bSlow = FALSE;
  SetTimer(hWnd, m_id, m_period, nullptr);
}
