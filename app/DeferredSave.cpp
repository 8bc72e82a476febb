#include "app/DeferredSave.h"

#include "platform/base/Clock.h"
#include "platform/win/Messages.h"

#include <algorithm>
#include <map>

namespace {

// Thread timers carry only their id, so the armed saves are found by it. User-interface thread only.
std::map<std::uintptr_t, CDeferredSave*>& ArmedSaves() {
  static std::map<std::uintptr_t, CDeferredSave*> saves;
  return saves;
}

}  // namespace

void CDeferredSave::Enable(BOOL enabled) {
  if (!enabled) Cancel();
  m_bEnabled = enabled ? TRUE : FALSE;
}

void CDeferredSave::Changed() {
  if (!m_bEnabled) return;
  const ULONGLONG now = GetTickCount64();
  if (!m_bPending) {
    m_bPending = TRUE;
    m_ullDue = now + kDelayMs;
  }
  // Armed again at every change for the time that is left: a timer table that was cleared under a pending
  // write (a host started afresh) would otherwise leave it waiting for ever. The deadline does not move.
  Arm(static_cast<UINT>(m_ullDue > now ? m_ullDue - now : 0));
}

void CDeferredSave::Arm(UINT delayMs) {
  if (m_timer) {
    KillTimer(nullptr, m_timer);
    ArmedSaves().erase(m_timer);
  }
  m_timer = SetTimer(nullptr, 0, std::max<UINT>(delayMs, 1), &CDeferredSave::Fire);
  if (m_timer) ArmedSaves()[m_timer] = this;
}

void CDeferredSave::Cancel() {
  if (m_timer) {
    KillTimer(nullptr, m_timer);
    ArmedSaves().erase(m_timer);
  }
  m_timer = 0;
  m_bPending = FALSE;
}

void CDeferredSave::Fire(HWND, UINT, std::uintptr_t id, DWORD) {
  auto found = ArmedSaves().find(id);
  if (found == ArmedSaves().end()) {
    KillTimer(nullptr, id);
    return;
  }
  CDeferredSave* save = found->second;
  // One shot: the write below may change the store again and arm a fresh timer.
  save->Cancel();
  if (save->m_write) save->m_write();
}
