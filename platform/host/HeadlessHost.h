#pragma once
// A host without a display: the same compositor, input only as injected by tests and tools.

#include "platform/win/HostBackend.h"

#include <condition_variable>
#include <mutex>

namespace kestu {

class HeadlessHost : public HostBackend {
 public:
  void Idle() override {}
  void WaitEvents(int timeoutMs) override;
  void Wake() override;
  void PollEvents() override {}
  void SetScreenSaver(bool enabled) override { m_bScreenSaver = enabled; }
  void ResetIdleTimer() override { ++m_idleResets; }
  void CursorChanged() override {}
  void WarpCursor(int, int) override {}
  void SetMinimized(bool minimized) override { m_bMinimized = minimized; }

  bool m_bScreenSaver = true;  // what the program last asked of the screen saver
  int m_idleResets = 0;        // keybd_event null-key presses seen
  bool m_bMinimized = false;   // the main window is minimised

 private:
  std::mutex m_lock;  // guards m_bWoken
  std::condition_variable m_cond;
  bool m_bWoken = false;
};

}  // namespace kestu
