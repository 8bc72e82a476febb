#pragma once
// What the window layer needs from the host that shows the screen (SDL or headless). The host
// implements it and installs it; without one, windows work but nothing is shown and no input arrives.

#include "platform/base/Types.h"

#include <memory>

namespace kestu {

class HostBackend {
 public:
  virtual ~HostBackend() = default;
  // The message loop has nothing to do: compose and present what changed.
  virtual void Idle() = 0;
  // Waits up to timeoutMs (negative: no limit) for host events, delivering them through InputMouse/InputKey.
  // Returns early after Wake. Called on the user-interface thread only.
  virtual void WaitEvents(int timeoutMs) = 0;
  // Safe from any thread: ends a WaitEvents in progress.
  virtual void Wake() = 0;
  // Delivers pending host events without waiting.
  virtual void PollEvents() = 0;
  virtual void SetScreenSaver(bool enabled) = 0;
  virtual void ResetIdleTimer() = 0;
  virtual void CursorChanged() = 0;
  virtual void WarpCursor(int x, int y) = 0;
  // The main window was minimised or restored.
  virtual void SetMinimized(bool minimized) = 0;
  // The next present need not wait for the host's frame interval: a picture the user waits for (a file's
  // first frame) is shown as soon as it is drawn. Hosts without such an interval ignore it.
  virtual void PresentSoon() {}
};

void InstallHostBackend(std::unique_ptr<HostBackend> backend);
HostBackend* CurrentHostBackend();

}  // namespace kestu
