// Keyboard focus, activation and mouse capture.
#include "platform/win/Window.h"

#include "platform/win/RemoteWindows.h"
#include "platform/win/WindowInternal.h"
#include "platform/win/WindowTable.h"

namespace {

// Keeps the active, focus and capture handles in the window table in step with the messages that
// announce them. Each handle is stored before its message goes out, so a window procedure that
// asks sees the new state. Procedures run inside these calls and may destroy windows or move the
// focus, so handles are looked up again after a send. SetFocus activates first, and the default
// procedure's answer to WM_ACTIVATE calls SetFocus in turn.
kestu::WindowTable& Table() { return kestu::WindowTable::Get(); }

bool CanActivate(const kestu::WindowRecord* w) {
  return w && w->m_bVisible && !w->m_bMinimized && !w->m_bDestroying && !w->m_bTaskbar &&
         !(w->m_dwStyle & WS_DISABLED);
}

}  // namespace

namespace kestu {

void ActivateWindow(HWND hWnd, WORD how, bool raise) {
  WindowRecord* w = Table().Find(hWnd);
  if (!w) return;
  // Raising comes before the check for an already active window, so bringing the active window to
  // the front still works.
  if (raise) {
    Table().Raise(w);
    DamageWindow(w);
  }
  HWND old = Table().m_hActive;
  if (old == hWnd) return;
  Table().m_hActive = hWnd;
  if (old && Table().Find(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hWnd));
  // The default procedure gives the focus to the window it activates.
  if (Table().m_hActive == hWnd && Table().Find(hWnd))
    SendMessage(hWnd, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
}

void ReleaseWindowState(HWND hWnd) {
  WindowTable& t = Table();
  if (t.m_hCapture == hWnd) t.m_hCapture = nullptr;
  if (t.m_hFocus == hWnd) {
    t.m_hFocus = nullptr;
    SendMessage(hWnd, WM_KILLFOCUS, 0, 0);
  }
  if (t.m_hActive != hWnd) return;
  // Activation passes to the owner when it can take it, else to the top window on screen.
  HWND next = nullptr;
  WindowRecord* w = t.Find(hWnd);
  if (w && CanActivate(t.Find(w->m_hOwner))) next = w->m_hOwner;
  if (!next)
    for (WindowRecord* c : t.ZOrder())
      if (c->m_hWnd != hWnd && CanActivate(c) && !(c->m_dwExStyle & WS_EX_NOACTIVATE)) {
        next = c->m_hWnd;
        break;
      }
  // Cleared before the message, so a procedure that activates a window itself is noticed below and
  // its choice is kept.
  t.m_hActive = nullptr;
  SendMessage(hWnd, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
  if (next && !t.m_hActive) ActivateWindow(next, WA_ACTIVE, false);
}

}  // namespace kestu

HWND SetFocus(HWND hWnd) {
  if (kestu::IsRemoteWindow(hWnd)) {
    // The local focus stays as it was, and no previous holder is reported.
    kestu::RemoteRequest(hWnd, kestu::RemoteOp::Focus, 0, 0, 0);
    return nullptr;
  }
  kestu::WindowTable& t = Table();
  HWND old = t.m_hFocus;
  if (hWnd && !t.Find(hWnd)) return nullptr;
  if (hWnd == old) return old;
  if (hWnd && t.m_hActive != hWnd) {
    // Focusing a window activates it first; the activation may already have moved the focus here.
    kestu::ActivateWindow(hWnd, WA_ACTIVE, false);
    // With focus on A, SetFocus(B) activates B, whose default procedure calls SetFocus(B) again;
    // that inner call sends both focus messages, so the outer one just returns A.
    if (t.m_hFocus == hWnd) return old;
    old = t.m_hFocus;
  }
  t.m_hFocus = hWnd;
  if (old && t.Find(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus or destroyed this window; then it gets no
  // WM_SETFOCUS.
  if (hWnd && t.m_hFocus == hWnd && t.Find(hWnd)) SendMessage(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return Table().m_hFocus; }

HWND SetActiveWindow(HWND hWnd) {
  HWND old = Table().m_hActive;
  if (!CanActivate(Table().Find(hWnd))) return nullptr;
  kestu::ActivateWindow(hWnd, WA_ACTIVE, false);
  return old;
}

HWND GetActiveWindow() { return Table().m_hActive; }

BOOL SetForegroundWindow(HWND hWnd) {
  if (kestu::IsRemoteWindow(hWnd)) return kestu::RemoteRequest(hWnd, kestu::RemoteOp::Foreground, 0, 0, 0);
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w || !w->m_bVisible) return FALSE;
  kestu::ActivateWindow(hWnd, WA_ACTIVE, true);
  return TRUE;
}

HWND GetForegroundWindow() { return Table().m_hActive; }

HWND SetCapture(HWND hWnd) {
  HWND old = Table().m_hCapture;
  // An unknown handle leaves the capture where it is; the holder before the call is returned
  // either way.
  if (Table().Find(hWnd)) Table().m_hCapture = hWnd;
  return old;
}

BOOL ReleaseCapture() {
  Table().m_hCapture = nullptr;
  return TRUE;
}

HWND GetCapture() { return Table().m_hCapture; }
