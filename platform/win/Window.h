#pragma once
// Window classes, top-level windows, their placement, z-order, regions and layered attributes,
// keyboard focus, activation and mouse capture.

#include "platform/base/Types.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"

#include <pixman.h>

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct CREATESTRUCT {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// Returns the class atom, 0 when the name is taken or the record is incomplete.
ATOM RegisterClass(const WNDCLASS* wndClass);
// hWndParent is the owner of a pop-up window. Null when the class is unknown or WM_CREATE returned -1.
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND hWndParent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
// Finds a top-level window of this process or of another process of the same user. Null arguments match any;
// class and title are compared without regard to the case of A to Z.
HWND FindWindow(LPCWSTR className, LPCWSTR windowName);
HWND GetWindow(HWND hWnd, UINT command);
inline constexpr UINT GW_OWNER = 4;
int GetWindowText(HWND hWnd, LPWSTR text, int capacity);
BOOL SetWindowText(HWND hWnd, LPCWSTR text);

BOOL GetWindowRect(HWND hWnd, RECT* rect);
BOOL GetClientRect(HWND hWnd, RECT* rect);
BOOL ClientToScreen(HWND hWnd, POINT* point);
BOOL ScreenToClient(HWND hWnd, POINT* point);
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND hWnd);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hWnd, int command);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL enable);
BOOL IsWindowEnabled(HWND hWnd);

LONG GetWindowLong(HWND hWnd, int index);
LONG SetWindowLong(HWND hWnd, int index, LONG value);
std::intptr_t GetWindowLongPtr(HWND hWnd, int index);
std::intptr_t SetWindowLongPtr(HWND hWnd, int index, std::intptr_t value);

// The window takes the region (window coordinates) and deletes the one it had; null removes the region.
int SetWindowRgn(HWND hWnd, HRGN region, BOOL redraw);
// Copies the window's region into an existing region; ERROR when the window has none.
int GetWindowRgn(HWND hWnd, HRGN region);
// Needs WS_EX_LAYERED. The key is see-through and click-through; alpha applies to the rest.
BOOL SetLayeredWindowAttributes(HWND hWnd, COLORREF colorKey, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hWnd, COLORREF* colorKey, BYTE* alpha, DWORD* flags);

HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
// The top-level window at a screen point, as mouse input would find it.
HWND WindowFromPoint(POINT point);

namespace kestu {

// The window's ARGB32 surface, the size of its client area; null for a bad handle.
pixman_image_t* WindowSurface(HWND hWnd);
// The window that closing the host window or SIGTERM closes; by default the first top-level window created.
void SetMainWindow(HWND hWnd);
HWND MainWindow();
// Destroys every window and forgets classes, timers and queued messages (tests start afresh).
void ResetWindows();

}  // namespace kestu
