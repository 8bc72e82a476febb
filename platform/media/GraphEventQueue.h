#pragma once
// The graph's event queue: events come from GStreamer threads, the UI thread fetches them, and every
// event posts one notification message to the window named by SetNotifyWindow.

#include "platform/base/Types.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace kestu {

class CGraphEventQueue {
 public:
  struct Event {
    LONG code;             // EC_ value
    std::intptr_t param1;  // first parameter (a result code for aborts)
    std::intptr_t param2;  // second parameter
  };

  // Any thread.
  void Push(LONG code, std::intptr_t param1, std::intptr_t param2);
  // Waits up to msTimeout (0 = not at all, negative = forever) for an event.
  bool Pop(Event* event, long msTimeout);
  void SetNotifyWindow(HWND hwnd, UINT message, LPARAM instanceData);
  void SetNotifyFlags(LONG flags);
  LONG NotifyFlags();
  void Clear();

 private:
  std::mutex m_mutex;               // guards every field below
  std::condition_variable m_cond;   // signalled on Push
  std::deque<Event> m_events;       // not yet fetched, oldest first
  HWND m_hwndNotify = nullptr;      // window that gets one message per event, or null
  UINT m_uMsg = 0;                  // the message id posted
  LPARAM m_lInstance = 0;           // lParam of the posted message
  LONG m_lFlags = 0;                // AM_MEDIAEVENT_NONOTIFY stops the messages
};

}  // namespace kestu
