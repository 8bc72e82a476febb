#pragma once
// The mouse cursor, injected keys, and the entry points through which a host delivers its input.

#include "platform/base/Types.h"

#include <pixman.h>

HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name);
// An icon from the program's bitmap resources by numeric id; null when there is no such resource.
HICON LoadIcon(HINSTANCE instance, int id);
BOOL DestroyIcon(HICON icon);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL DestroyCursor(HCURSOR cursor);
// Returns the new display counter; the cursor is hidden while it is below 0.
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// Key 0 only resets the host's idle timer (keeps the screen awake); other keys arrive as real key input.
void keybd_event(BYTE vk, BYTE scan, DWORD flags, std::uintptr_t extraInfo);
inline constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
// High bit set while the key is down, as the keys delivered so far left it.
short GetKeyState(int vk);
short GetAsyncKeyState(int vk);

namespace kestu {

// The picture of an icon (null for a bad handle) and the icon of a window's class, for the host.
pixman_image_t* IconImage(HICON icon);
HICON ClassIconOf(HWND hWnd);

enum class MouseAction { Move, Down, Up };

// Host input in screen coordinates; queued and turned into window messages by GetMessage/PeekMessage.
// Safe from any thread.
void InputMouse(MouseAction action, int screenX, int screenY);
void InputKey(int vk, bool down);
// The host window was closed: WM_CLOSE goes to the main window.
void InputClose();
// The cursor as the host should show it.
struct CursorState {
  int m_iShape;     // the system cursor id (32512 arrow ...), 0 when SetCursor(null) removed it
  bool m_bVisible;  // display counter at 0 or above and a shape set
};
CursorState CurrentCursor();

}  // namespace kestu
