#pragma once
// Timers per (window, id). WM_TIMER is synthesised when a timer is due; a late timer fires once, not once
// per missed period. Used on the user-interface thread only.

#include "platform/base/Types.h"
#include "platform/win/Messages.h"

#include <optional>
#include <vector>

namespace kestu {

class TimerTable {
 public:
  static TimerTable& Get();

  std::uintptr_t Set(HWND hWnd, std::uintptr_t id, UINT elapseMs, TIMERPROC proc);
  bool Kill(HWND hWnd, std::uintptr_t id);
  void DropWindow(HWND hWnd);
  void Clear();
  // The earliest due timer passing the filter, as a WM_TIMER message; when remove is set it is rescheduled.
  std::optional<MSG> TakeDue(HWND filter, ULONGLONG now, bool remove);
  // Due time of the earliest timer, if any.
  std::optional<ULONGLONG> NextDue() const;

 private:
  struct Timer {
    HWND m_hWnd;               // owner window, null for a thread timer
    std::uintptr_t m_id;       // id given by the caller (or made up for thread timers)
    UINT m_elapse;             // period in milliseconds
    ULONGLONG m_due;           // next due time on the layer clock
    TIMERPROC m_proc;          // called by DispatchMessage instead of the window procedure, when set
    unsigned long m_order;     // creation order, breaks ties between timers due at the same time
  };
  std::vector<Timer> m_timers;
  unsigned long m_nextOrder = 0;
  std::uintptr_t m_nextThreadId = 0x7F00;
};

}  // namespace kestu
