#pragma once
// The interactive host: one SDL window per monitor (full screen on a real display, or windowed at the
// configured size), touch as the left button, presenting only what changed and at most at display rate.
// When the display server goes away the host asks the main window to close and from then on leaves SDL alone,
// waiting like the headless host, so the program ends by its own close path.

#include "platform/host/HeadlessHost.h"
#include "platform/win/HostBackend.h"

#include <atomic>
#include <cstdint>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace kestu {

class SdlHost : public HostBackend {
 public:
  // Null when SDL cannot open a display.
  static std::unique_ptr<SdlHost> Open();
  // Whether SDL can reach a display, without showing anything; SDL's reason in *why when it cannot.
  static bool DisplayReachable(std::string* why);
  // The defaults SDL's libraries are started with, unless the user set them: no session bus, no Compose file.
  static void SetEnvironment();
  ~SdlHost() override;

  void Idle() override;
  void WaitEvents(int timeoutMs) override;
  void Wake() override;
  void PollEvents() override;
  void SetScreenSaver(bool enabled) override;
  void ResetIdleTimer() override;
  void CursorChanged() override;
  void WarpCursor(int x, int y) override;
  void SetMinimized(bool minimized) override;
  void PresentSoon() override;
  // Composes and presents now, whatever the rate cap says; for benchmarks.
  void PresentNow();

 private:
  struct Output {
    SDL_Window* m_pWindow;  // the host window showing this monitor; its surface holds the monitor's picture
    RECT m_monitor;         // the monitor in screen coordinates
  };

  SdlHost() = default;
  bool CreateOutputs();
  void Handle(const SDL_Event& e);
  const Output* OutputOf(std::uint32_t windowId) const;
  void Present(bool force);

  // Called by Xlib's handler on the user-interface thread when the X connection is lost.
  static void OnDisplayLost();
  void ShowMainWindowIdentity();
  // Points the compositor at the window surface when it can compose there (one monitor, the screen's size, a
  // 32-bit xRGB surface), else at its own buffer; stale says SDL may have replaced the surface.
  void AttachSurface(bool stale);

  std::vector<Output> m_outputs;
  HWND m_hIdentityShown = nullptr;  // main window whose title and icon the host windows show
  std::uint32_t m_wakeEvent = 0;           // user event type that ends a wait
  int (*m_resetScreenSaver)(void*) = nullptr;  // Xlib's XResetScreenSaver, on X11
  std::uint64_t m_lastPresent = 0;         // SDL ticks of the last present
  std::uint32_t m_frameMs = 16;            // shortest time between presents
  bool m_bPresentSoon = false;              // the next present goes out without waiting for that time
  bool m_bPresentPending = false;   // something changed that the rate cap held back
  bool m_bExposed = false;          // a host window needs a full redraw
  bool m_bSurfaceStale = false;     // a host window changed size: SDL re-creates its surface on the next request
  void* m_pAttached = nullptr;      // the window surface's pixels the compositor composes into, or null
  unsigned long m_damageSerial = 0; // screen damage serial at the last present
  std::map<int, SDL_Cursor*> m_cursors;  // system cursors by Windows id
  std::atomic<bool> m_bLost{false};      // the display connection is gone: no more SDL video calls
  HeadlessHost m_afterLoss;              // how the host waits and wakes once the display is gone
  static SdlHost* s_pThis;               // the one open host, for Xlib's handler
};

}  // namespace kestu
