#pragma once
// Plain process-wide values of the application core that frames and panels read.

#include "platform/base/Types.h"

extern HINSTANCE g_hInstance;  // the program module, for window classes and bitmap resources; set by start-up
extern HWND g_hMainWnd;        // the main window, which frames post to; set when it is created
extern int g_maxVolume;        // the volume library's master maximum, truncated; upper bound of the playback volume

// Start-up's volume step: asks the volume library for its maximum and keeps it, truncated toward zero, in
// g_maxVolume. The value is used unchecked (a maximum of 0 makes the playback volume 0).
void ReadMaxVolume();
