// Window classes, creation and destruction, lookup, texts and window longs.
#include "platform/win/Window.h"

#include "platform/base/LastError.h"
#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/gdi/Region.h"
#include "platform/win/ComposeList.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/RemoteWindows.h"
#include "platform/win/TimerTable.h"
#include "platform/win/WindowInternal.h"
#include "platform/win/WindowTable.h"

#include <algorithm>

namespace {

constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorClassAlreadyExists = 1410;
constexpr DWORD kErrorCannotFindClass = 1407;
constexpr int kUseDefault = static_cast<int>(0x80000000u);

kestu::WindowTable& Table() { return kestu::WindowTable::Get(); }

kestu::WindowRecord* Checked(HWND hWnd) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w) SetLastError(kErrorInvalidWindowHandle);
  return w;
}

std::u16string_view Text(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

}  // namespace

namespace kestu {

// Looks the window up on each call, so a handle whose window has gone gives 0. For WM_NCCREATE
// that counts as a refusal in CreateWindowEx.
LRESULT CallWindowProcOf(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = Table().Find(hWnd);
  if (!w || !w->m_proc) return 0;
  return w->m_proc(hWnd, message, wParam, lParam);
}

pixman_image_t* WindowSurface(HWND hWnd) {
  WindowRecord* w = Table().Find(hWnd);
  return w ? w->m_pSurface : nullptr;
}

void SetMainWindow(HWND hWnd) {
  if (Table().Find(hWnd)) Table().m_hMain = hWnd;
}

HWND MainWindow() { return Table().m_hMain; }

void ResetWindows() {
  // Owned windows go with their owners. Windows are destroyed before the tables are emptied
  // because their procedures still run and may set timers or post messages, which the clears below
  // then sweep up.
  for (HWND h : Table().OwnedBy(nullptr)) DestroyWindow(h);
  TimerTable::Get().Clear();
  MessageQueue::Get().Clear();
  Table().Clear();
  RestartWindowServices();
  EnsureWindowServices();
  AddScreenDamage({-32768, -32768, 32767, 32767});
}

}  // namespace kestu

ATOM RegisterClass(const WNDCLASS* wndClass) {
  if (!wndClass || !wndClass->lpfnWndProc || !wndClass->lpszClassName || !*wndClass->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (Table().FindClass(wndClass->lpszClassName)) {
    SetLastError(kErrorClassAlreadyExists);
    return 0;
  }
  auto record = std::make_unique<kestu::WindowClassRecord>();
  record->m_name = wndClass->lpszClassName;
  record->m_style = wndClass->style;
  record->m_proc = wndClass->lpfnWndProc;
  record->m_hInstance = wndClass->hInstance;
  record->m_hCursor = wndClass->hCursor;
  record->m_hIcon = wndClass->hIcon;
  record->m_hbrBackground = wndClass->hbrBackground;
  return Table().AddClass(std::move(record));
}

HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND hWndParent, HMENU menu, HINSTANCE instance, void* param) {
  kestu::EnsureWindowServices();
  Table().NoteUiThread();
  const kestu::WindowClassRecord* cls = className ? Table().FindClass(className) : nullptr;
  if (!cls) {
    SetLastError(kErrorCannotFindClass);
    return nullptr;
  }
  if (hWndParent && !Table().Find(hWndParent)) {
    SetLastError(kErrorInvalidWindowHandle);
    return nullptr;
  }
  // A default x overrides y as well: a default x with y = 50 puts the window at 0, 0. Width does
  // the same to height.
  if (x == kUseDefault) x = y = 0;
  if (width == kUseDefault) width = height = 0;
  auto record = std::make_unique<kestu::WindowRecord>();
  record->m_hWnd = kestu::NewWindowHandle();
  record->m_pClass = cls;
  record->m_proc = cls->m_proc;
  record->m_title = std::u16string(Text(windowName));
  // Kept hidden until ShowWindow below, after the create messages, so the window is not marked
  // visible before its procedure has set it up.
  record->m_dwStyle = style & ~WS_VISIBLE;
  record->m_dwExStyle = exStyle;
  record->m_hOwner = hWndParent;
  // A negative size becomes zero: x = 10 with width -5 gives right = 10, not an edge left of x.
  record->m_rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  kestu::WindowRecord* w = Table().Add(std::move(record));
  HWND hWnd = w->m_hWnd;
  Table().Raise(w);
  kestu::ResizeSurface(w);
  // Happens before the create messages, so the procedure can already see the main window;
  // DestroyWindow clears it again if creation is refused.
  if (!Table().m_hMain && cls->m_name != u"Shell_TrayWnd") Table().m_hMain = hWnd;

  // Lives on this stack frame, so a procedure may use it only during WM_NCCREATE and WM_CREATE. It
  // carries the style as asked for, WS_VISIBLE included.
  CREATESTRUCT cs{param, instance, menu, hWndParent, height, width, y, x, static_cast<LONG>(style), windowName,
                  className, exStyle};
  LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
  if (!kestu::CallWindowProcOf(hWnd, WM_NCCREATE, 0, csParam) ||
      kestu::CallWindowProcOf(hWnd, WM_CREATE, 0, csParam) == -1) {
    DestroyWindow(hWnd);
    return nullptr;
  }
  // The procedure may have destroyed the window, which would leave w dangling, so it is fetched
  // anew. The rectangle is copied for the same reason before more messages are sent.
  if (!(w = Table().Find(hWnd))) return nullptr;
  w->m_bCreated = true;
  RECT r = w->m_rect;
  SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
  SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
  if ((style & WS_VISIBLE) && IsWindow(hWnd)) ShowWindow(hWnd, SW_SHOW);
  kestu::PublishWindows();
  return IsWindow(hWnd) ? hWnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w || w->m_bDestroying) return FALSE;
  // Blocks re-entry: a procedure that calls DestroyWindow on its own handle during WM_DESTROY gets
  // FALSE instead of starting over.
  w->m_bDestroying = true;
  if (w->m_bVisible) {
    kestu::DamageWindow(w);
    w->m_bVisible = false;
    w->m_dwStyle &= ~WS_VISIBLE;
  }
  // Owned windows are destroyed before the owner receives WM_DESTROY.
  for (HWND owned : Table().OwnedBy(hWnd)) DestroyWindow(owned);
  kestu::ReleaseWindowState(hWnd);
  kestu::CallWindowProcOf(hWnd, WM_DESTROY, 0, 0);
  kestu::CallWindowProcOf(hWnd, WM_NCDESTROY, 0, 0);
  // Cleared after the last procedure call, so timers and messages added during WM_DESTROY go too.
  // The record has to stay until those calls are over because CallWindowProcOf looks it up.
  kestu::TimerTable::Get().DropWindow(hWnd);
  kestu::MessageQueue::Get().DropWindow(hWnd);
  if (Table().m_hMain == hWnd) Table().m_hMain = nullptr;
  Table().Remove(hWnd);
  kestu::PublishWindows();
  return TRUE;
}

BOOL IsWindow(HWND hWnd) {
  if (kestu::IsRemoteWindow(hWnd)) return kestu::RemoteWindowAlive(hWnd);
  return Table().IsLive(hWnd);
}

HWND FindWindow(LPCWSTR className, LPCWSTR windowName) {
  kestu::EnsureWindowServices();
  for (kestu::WindowRecord* w : Table().ZOrder()) {
    if (w->m_bDestroying) continue;
    if (className && !kestu::EqualsNoCaseAZ(w->m_pClass->m_name, className)) continue;
    if (windowName && !kestu::EqualsNoCaseAZ(w->m_title, windowName)) continue;
    return w->m_hWnd;
  }
  // Reached only when no window of this process matches, so the handle returned here is a proxy or
  // null.
  return kestu::FindRemoteWindow(className, windowName);
}

HWND GetWindow(HWND hWnd, UINT command) {
  kestu::WindowRecord* w = Checked(hWnd);
  return (w && command == GW_OWNER) ? w->m_hOwner : nullptr;
}

int GetWindowText(HWND hWnd, LPWSTR text, int capacity) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w || !text || capacity <= 0) return 0;
  return static_cast<int>(kestu::WideCopy(text, static_cast<size_t>(capacity), w->m_title));
}

BOOL SetWindowText(HWND hWnd, LPCWSTR text) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w) return FALSE;
  w->m_title = std::u16string(Text(text));
  kestu::PublishWindows();
  return TRUE;
}

std::intptr_t GetWindowLongPtr(HWND hWnd, int index) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w) return 0;
  switch (index) {
    // Through LONG the top bit becomes the sign: WS_POPUP alone reads as -2147483648.
    case GWL_STYLE: return static_cast<LONG>(w->m_dwStyle);
    case GWL_EXSTYLE: return static_cast<LONG>(w->m_dwExStyle);
    case GWLP_USERDATA: return w->m_userData;
    case GWLP_WNDPROC: return reinterpret_cast<std::intptr_t>(w->m_proc);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

std::intptr_t SetWindowLongPtr(HWND hWnd, int index, std::intptr_t value) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w) return 0;
  // Read before the change because it is the return value; for an unknown index it also sets the
  // last error.
  std::intptr_t old = GetWindowLongPtr(hWnd, index);
  switch (index) {
    case GWL_STYLE: {
      // Visibility changes only through ShowWindow and SetWindowPos.
      DWORD v = static_cast<DWORD>(value);
      // Passing 0 for a visible window therefore still leaves WS_VISIBLE set.
      w->m_dwStyle = (v & ~WS_VISIBLE) | (w->m_dwStyle & WS_VISIBLE);
      break;
    }
    case GWL_EXSTYLE: {
      // The topmost bit follows the z band, which only SetWindowPos moves.
      DWORD v = static_cast<DWORD>(value);
      w->m_dwExStyle = (v & ~WS_EX_TOPMOST) | (w->m_dwExStyle & WS_EX_TOPMOST);
      // Losing the layered style also drops the stored attributes, and the window is damaged so
      // that it is drawn again without them.
      if (!(v & WS_EX_LAYERED) && w->m_dwLayered) {
        w->m_dwLayered = 0;
        kestu::DamageWindow(w);
      }
      break;
    }
    case GWLP_USERDATA: w->m_userData = value; break;
    case GWLP_WNDPROC:
      // Null is ignored, so the window keeps the procedure it had.
      if (value) w->m_proc = reinterpret_cast<WNDPROC>(value);
      break;
    default: return 0;
  }
  return old;
}

// Narrows to LONG, so on a 64-bit build a pointer needs GetWindowLongPtr.
LONG GetWindowLong(HWND hWnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hWnd, index)); }

LONG SetWindowLong(HWND hWnd, int index, LONG value) {
  // Style bits are widened without sign, so WS_POPUP arrives as 0x80000000; other values, such as
  // user data, keep their sign.
  std::intptr_t v = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<std::intptr_t>(static_cast<DWORD>(value)) : value;
  return static_cast<LONG>(SetWindowLongPtr(hWnd, index, v));
}
