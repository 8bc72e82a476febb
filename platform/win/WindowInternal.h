#pragma once
// Helpers shared by the window services' source files.

#include "platform/win/WindowRecord.h"

#include <optional>

namespace kestu {

// Runs the window procedure; 0 when the window is gone.
LRESULT CallWindowProcOf(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Marks the window's screen area as changed when it is on screen.
void DamageWindow(const WindowRecord* w);
// Gives the window a surface of its current size, keeping the old picture in the top-left corner.
void ResizeSurface(WindowRecord* w);
// A shown window paints its whole surface next: its pages are brought in at once. A hidden window's surface
// stays untouched memory until it is shown (or drawn into).
void PrepareSurfaceForPaint(const WindowRecord* w);
// A hidden window's picture goes back to the system: it is painted whole when shown again.
void ReleaseSurfacePages(const WindowRecord* w);
// User-interface thread, before a message is fetched: a window that has come to lie wholly under opaque
// windows gives its surface's pages back, and one that comes out again is painted whole before the next
// present. Runs only when the windows on screen, their places or their opacity changed.
void UpdateCoveredSurfaces();
void InvalidateWhole(WindowRecord* w, bool erase);
// Makes the window active (WM_ACTIVATE to the old and the new one) and, when raise is set, brings it up.
void ActivateWindow(HWND hWnd, WORD how, bool raise);
// Forgets focus, activation and capture held by a window that is going away or being hidden.
void ReleaseWindowState(HWND hWnd);
// The window is on screen, enabled, and the point (screen coordinates) lies in its rectangle and region and
// not on a colour-key pixel.
bool TakesPoint(const WindowRecord* w, POINT pt);
// The screen-space colour of a surface pixel equals the window's colour key.
bool IsKeyPixel(const WindowRecord* w, int clientX, int clientY);
// Starts the layer's services the first time a window is made (taskbar window, cross-process listener).
void EnsureWindowServices();
// Notes that the process's top-level windows changed; the list other processes' FindWindow reads is written
// at the next PublishChangedWindows.
void PublishWindows();
// Writes that list when it changed since it was last written. The message loop calls it when it runs out of
// work, so a burst of changes (the start's dozen windows) is written once.
void PublishChangedWindows();

}  // namespace kestu

namespace kestu {

// The input stage of a fetch: turns the next host event into a window message (hit test, WM_NCHITTEST,
// WM_SETCURSOR, activation on a press) and returns it when it passes the filter.
bool FetchInput(MSG* out, HWND filter, UINT min, UINT max, bool remove);
// Asks the windows about suspend when a query is due (real clock only); the message loop calls it.
void PowerTick(ULONGLONG now);
// When the next suspend query is due, if automatic queries run.
std::optional<ULONGLONG> NextPowerTick();

}  // namespace kestu

namespace kestu {

// Reads the monitors from platform.ini again and switches the screen saver flag back on.
void ReloadScreenConfig();

}  // namespace kestu

namespace kestu {

// The next EnsureWindowServices starts the services again (after ResetWindows).
void RestartWindowServices();

}  // namespace kestu
