#pragma once
// The core record of one window and of one window class.

#include "platform/base/Types.h"
#include "platform/win/Messages.h"

#include <pixman.h>

#include <string>

namespace kestu {

struct WindowClassRecord {
  std::u16string m_name;    // class name, compared without regard to case
  UINT m_style = 0;         // CS_* bits
  WNDPROC m_proc = nullptr; // procedure given to new windows
  HINSTANCE m_hInstance = nullptr;
  HCURSOR m_hCursor = nullptr;        // cursor of the class (unused: the system sets its own)
  HICON m_hIcon = nullptr;            // icon of the class; the host shows the main window's
  HBRUSH m_hbrBackground = nullptr;   // what DefWindowProc erases with; null erases nothing
};

// Every window is a top-level pop-up: its client area is the whole window, so window and client
// coordinates differ only by the window's screen position.
struct WindowRecord {
  WindowRecord();
  ~WindowRecord();
  WindowRecord(const WindowRecord&) = delete;
  WindowRecord& operator=(const WindowRecord&) = delete;

  HWND m_hWnd = nullptr;                         // the handle; never reused in a run
  const WindowClassRecord* m_pClass = nullptr;   // the class it was created with
  WNDPROC m_proc = nullptr;                      // current window procedure
  std::u16string m_title;                        // window text
  DWORD m_dwStyle = 0;                           // WS_* bits (WS_VISIBLE mirrors m_bVisible)
  DWORD m_dwExStyle = 0;                         // WS_EX_* bits (WS_EX_TOPMOST decides the z band)
  HWND m_hOwner = nullptr;                       // owner: this window always stays above it
  RECT m_rect = {0, 0, 0, 0};                    // window rectangle in screen coordinates
  bool m_bVisible = false;                       // shown (may still be off screen when minimised)
  bool m_bMinimized = false;                     // minimised: neither drawn nor hit, nor its owned windows
  bool m_bCreated = false;                       // WM_CREATE has returned successfully
  bool m_bDestroying = false;                    // DestroyWindow is running for it
  bool m_bTaskbar = false;                       // the stand-in taskbar: found and measured, never drawn
  double m_zStamp = 0;                           // order among windows of the same owner and band; higher is above
  HRGN m_hRegion = nullptr;                      // window region, owned; null for the whole window
  DWORD m_dwLayered = 0;                         // LWA_* flags set by SetLayeredWindowAttributes
  BYTE m_alpha = 255;                            // constant alpha with LWA_ALPHA
  COLORREF m_crKey = 0;                          // colour key with LWA_COLORKEY
  pixman_image_t* m_pSurface = nullptr;          // ARGB32 surface of the client size, owned
  bool m_bCovered = false;                       // wholly under opaque windows: its surface's pages were given back
  pixman_region32_t m_update;                    // update region in client coordinates
  bool m_bEraseNeeded = false;                   // the next BeginPaint sends WM_ERASEBKGND
  std::intptr_t m_userData = 0;                  // GWLP_USERDATA
};

}  // namespace kestu
