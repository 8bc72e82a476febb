#pragma once
// A frame's periodic housekeeping timer (seek row, playback watch, marquee, the main window's checks) that
// ticks at its own period while its frame has something to follow, and slows down to one tick a second once
// a second of its ticks has changed nothing. Slow ticks fall on the whole second of the layer clock, so all
// the idle timers of the program wake the process together, once a second, while nothing changes on screen.

#include "platform/base/Types.h"

#include <cstdint>

class CEkHousekeepingTimer {
 public:
  static constexpr UINT kIdleMs = 1000;

  CEkHousekeepingTimer(std::uintptr_t id, UINT periodMs) : m_id(id), m_period(periodMs) {}

  // After each tick of the timer: busy when the tick changed something or there is something to follow
  // (a running file, a scrolling text). Re-arms the timer at its period or on the next whole second.
  void Ticked(HWND hWnd, BOOL busy);
  // Back to the period at once, for a change the timer must follow promptly (a file started, a panel shown).
  void Wake(HWND hWnd);
  BOOL IsSlow() const { return m_bSlow; }

 private:
  std::uintptr_t m_id;         // the timer's id on its window
  UINT m_period;         // the period while busy, in ms
  UINT m_idleMs = 0;     // how long the ticks have changed nothing, in ms
  BOOL m_bSlow = FALSE;  // the timer is on its once-a-second ticks
};
