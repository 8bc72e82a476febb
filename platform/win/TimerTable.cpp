/*
 * Keeps pending timers in one unsorted list and turns a due one into a WM_TIMER message on
 * request. Set adds or restarts a timer, TakeDue picks the one longest overdue, and NextDue tells
 * when the next falls due. Nothing fires by itself: a caller has to ask TakeDue, with a time from
 * the clock that Set uses.
 */
#include "platform/win/TimerTable.h"

#include "platform/base/Clock.h"

#include <algorithm>

namespace kestu {

TimerTable& TimerTable::Get() {
  static TimerTable s_table;
  return s_table;
}

std::uintptr_t TimerTable::Set(HWND hWnd, std::uintptr_t id, UINT elapseMs, TIMERPROC proc) {
  // Without a window the caller's id is ignored and a fresh one made, so such a call does not
  // restart an earlier timer.
  if (!hWnd) id = ++m_nextThreadId;
  // Windows treats a zero period as the shortest one.
  UINT elapse = std::max<UINT>(elapseMs, 1);
  ULONGLONG due = ClockNowMs() + elapse;
  for (Timer& t : m_timers) {
    if (t.m_hWnd == hWnd && t.m_id == id) {
      t.m_elapse = elapse;
      t.m_due = due;
      t.m_proc = proc;
      t.m_order = m_nextOrder++;
      return id;
    }
  }
  m_timers.push_back({hWnd, id, elapse, due, proc, m_nextOrder++});
  return id;
}

bool TimerTable::Kill(HWND hWnd, std::uintptr_t id) {
  auto before = m_timers.size();
  std::erase_if(m_timers, [&](const Timer& t) { return t.m_hWnd == hWnd && t.m_id == id; });
  return m_timers.size() != before;
}

void TimerTable::DropWindow(HWND hWnd) {
  std::erase_if(m_timers, [&](const Timer& t) { return t.m_hWnd == hWnd; });
}

void TimerTable::Clear() { m_timers.clear(); }

std::optional<MSG> TimerTable::TakeDue(HWND filter, ULONGLONG now, bool remove) {
  Timer* best = nullptr;
  for (Timer& t : m_timers) {
    if (t.m_due > now || (filter && t.m_hWnd != filter)) continue;
    if (!best || t.m_due < best->m_due || (t.m_due == best->m_due && t.m_order < best->m_order)) best = &t;
  }
  if (!best) return std::nullopt;
  MSG msg{best->m_hWnd, WM_TIMER, best->m_id, reinterpret_cast<LPARAM>(best->m_proc), static_cast<DWORD>(now), {0, 0}};
  // Counted from now, not from the missed due time: a 100 ms timer due at 1000 and taken at 1350
  // is next due at 1450.
  if (remove) best->m_due = now + best->m_elapse;
  return msg;
}

std::optional<ULONGLONG> TimerTable::NextDue() const {
  std::optional<ULONGLONG> due;
  for (const Timer& t : m_timers)
    if (!due || t.m_due < *due) due = t.m_due;
  return due;
}

}  // namespace kestu
