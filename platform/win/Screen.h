#pragma once
// Monitors, system metrics, the taskbar window, the screen saver switch.

#include "platform/base/Types.h"

#include <vector>

struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, RECT*, LPARAM);

int GetSystemMetrics(int index);
BOOL EnumDisplayMonitors(HDC hdc, const RECT* clip, MONITORENUMPROC callback, LPARAM data);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(HWND hWnd, DWORD flags);
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni);

namespace kestu {

// Monitor rectangles in screen coordinates; the first is the primary one and starts at (0, 0).
// By default [screen] width/height and the optional [screen] second; a host may report its displays.
std::vector<RECT> Monitors();
// The rectangle around the given monitors (the virtual screen of Monitors()).
RECT BoundsOf(const std::vector<RECT>& monitors);
// Replaces the monitors (a host's displays, a test rotating the screen); top-level windows get
// WM_DISPLAYCHANGE when the primary size changes.
void SetMonitors(const std::vector<RECT>& monitors);
// Whether the host's screen saver may run (SPI_SETSCREENSAVEACTIVE).
bool ScreenSaverActive();

}  // namespace kestu
