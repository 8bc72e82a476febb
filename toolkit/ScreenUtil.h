#pragma once
// Screen, monitor and work-area queries, translucent layered windows and point-sized fonts.

#include "platform/base/Types.h"

// The primary screen is at most 800x480, landscape or portrait.
bool IsSmallScreen();
bool IsCursorOnPrimaryScreen();
bool HasSecondMonitor();
// Full rectangle of the last non-primary monitor enumerated; all zero when there is none.
void GetSecondMonitorRect(RECT* rect);
void GetScreenRect(RECT* rect);
// The screen minus the taskbar window ("Shell_TrayWnd"); the whole screen when there is none.
void GetWorkAreaRect(RECT* rect);
// Makes the window layered with a constant alpha and a see-through colour key; returns the layer's result.
BOOL SetWindowAlpha(HWND hWnd, BYTE alpha, COLORREF colorKey);
// A font whose character height is that many points on the screen. The caller deletes it.
HFONT CreatePointFont(LPCWSTR face, int points, int weight, BYTE italic, BYTE quality, BYTE charSet);
