#include "app/AppGlobals.h"

#include "platform/devices/VolumeDll.h"

#include <cmath>

HINSTANCE g_hInstance = nullptr;
HWND g_hMainWnd = nullptr;
int g_maxVolume = 0;

void ReadMaxVolume() {
  float maximum = GetMaxVolume();
  // Truncation of a value no int can hold is undefined; such a library answer counts as no volume at all.
  g_maxVolume = std::isfinite(maximum) && std::fabs(maximum) < 2147483520.0f ? static_cast<int>(maximum) : 0;
}
