// Monitors, metrics, the work area, the screen saver switch.
#include "platform/win/Screen.h"

#include "platform/base/PlatformConfig.h"
#include "platform/win/HostBackend.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

// Keeps the monitor rectangles and the screen saver switch, and answers metric, monitor and work
// area queries from them. The list is read from platform.ini on first use and replaced whole by
// SetMonitors. Queries work on a copy, so callbacks, window lookups and host calls run without the
// lock held. The list is never empty and its first entry is the primary monitor, which the code
// relies on wherever it reads monitors[0].
std::mutex g_lock;  // guards g_monitors, g_loaded, g_screenSaver
std::vector<RECT> g_monitors;
bool g_loaded = false;
bool g_screenSaver = true;

constexpr long kMaxScreenSide = 16384;

// "x,y,width,height" from platform.ini.
bool ParseBox(const std::string& text, RECT* out) {
  int x, y, w, h;
  // Text without four numbers, or with an empty size, is dropped without a message; only a box
  // beyond the limits is reported.
  if (std::sscanf(text.c_str(), "%d , %d , %d , %d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0) return false;
  // The position may go 4 * 16384 = 65536 pixels either way, so x + w stays far from overflowing.
  if (w > kMaxScreenSide || h > kMaxScreenSide || x < -kMaxScreenSide * 4 || x > kMaxScreenSide * 4 ||
      y < -kMaxScreenSide * 4 || y > kMaxScreenSide * 4) {
    std::fprintf(stderr, "kestu: platform.ini [screen] second = %s is outside what the screen supports; ignored\n",
                 text.c_str());
    return false;
  }
  *out = {x, y, x + w, y + h};
  return true;
}

// A screen costs, 4 bytes a pixel, the compositor's picture of all monitors together and the window that
// fills the primary one; past this a mistyped size would take gigabytes before the first window shows.
constexpr unsigned long long kMaxSurfaceBytes = 256ull << 20;

unsigned long long SurfaceBytes(const std::vector<RECT>& monitors) {
  auto area = [](const RECT& r) {
    // Widened before multiplying: with a far-off second monitor the bounds can reach 81920 pixels
    // a side, whose square does not fit in 32 bits.
    return static_cast<unsigned long long>(r.right - r.left) * static_cast<unsigned long long>(r.bottom - r.top);
  };
  // The bounds include gaps between monitors. A lone 800x480 screen counts twice: 768,000 pixels,
  // or 3,072,000 bytes. At 10000x5000 the sum is 400,000,000 bytes, past the limit, and LoadLocked
  // falls back to 800x480.
  return (area(kestu::BoundsOf(monitors)) + area(monitors[0])) * 4;
}

// The caller must hold g_lock; the mutex is not recursive, so it cannot be taken again here.
void LoadLocked() {
  if (g_loaded) return;
  // Set before the early returns, so a rejected second monitor is not parsed and reported again on
  // each query.
  g_loaded = true;
  // Window surfaces and the SDL host's textures stop at 16384 pixels a side.
  long width = kestu::PlatformConfigIntInRange("screen", "width", 800, 1, kMaxScreenSide);
  long height = kestu::PlatformConfigIntInRange("screen", "height", 480, 1, kMaxScreenSide);
  g_monitors = {{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)}};
  if (unsigned long long bytes = SurfaceBytes(g_monitors); bytes > kMaxSurfaceBytes) {
    std::fprintf(stderr, "kestu: platform.ini [screen] %ldx%ld needs %llu MB of window surfaces, more than %llu MB; "
                 "using 800x480\n", width, height, bytes >> 20, kMaxSurfaceBytes >> 20);
    g_monitors = {{0, 0, 800, 480}};
  }
  RECT second;
  std::string box = kestu::PlatformConfigString("screen", "second");
  if (!ParseBox(box, &second)) return;
  if (unsigned long long bytes = SurfaceBytes({g_monitors[0], second}); bytes > kMaxSurfaceBytes) {
    std::fprintf(stderr, "kestu: platform.ini [screen] second = %s needs %llu MB of window surfaces with the "
                 "first screen, more than %llu MB; ignored\n", box.c_str(), bytes >> 20, kMaxSurfaceBytes >> 20);
    return;
  }
  g_monitors.push_back(second);
}

// Counting from 1 keeps a null handle from naming a monitor; GetMonitorInfo takes the 1 off again.
HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index + 1)); }

// The primary screen minus the taskbar window along whichever edge it lies on.
RECT WorkArea(const RECT& screen) {
  RECT work = screen;
  RECT bar;
  HWND tray = FindWindow(u"Shell_TrayWnd", nullptr);
  if (!tray || !GetWindowRect(tray, &bar)) return work;
  bool wide = bar.left <= screen.left && bar.right >= screen.right;
  bool tall = bar.top <= screen.top && bar.bottom >= screen.bottom;
  // The bar must span one side fully and leave room on the other. On an 800x480 screen a bar at
  // (0,440)-(800,480) puts the work area's bottom at 440; a bar over the whole screen matches no
  // case and changes nothing.
  if (wide && bar.bottom >= screen.bottom && bar.top > screen.top) work.bottom = bar.top;
  else if (wide && bar.top <= screen.top && bar.bottom < screen.bottom) work.top = bar.bottom;
  else if (tall && bar.right >= screen.right && bar.left > screen.left) work.right = bar.left;
  else if (tall && bar.left <= screen.left && bar.right < screen.right) work.left = bar.right;
  return work;
}

// Posts rather than sends, so no window procedure runs inside the call that made the change.
void TellTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  for (kestu::WindowRecord* w : kestu::WindowTable::Get().All())
    if (!w->m_bTaskbar) PostMessage(w->m_hWnd, message, wParam, lParam);
}

}  // namespace

namespace kestu {

// Needs at least one monitor, as the first one is the starting rectangle.
RECT BoundsOf(const std::vector<RECT>& monitors) {
  RECT all = monitors[0];
  for (const RECT& m : monitors) {
    all.left = std::min(all.left, m.left);
    all.top = std::min(all.top, m.top);
    all.right = std::max(all.right, m.right);
    all.bottom = std::max(all.bottom, m.bottom);
  }
  return all;
}

std::vector<RECT> Monitors() {
  std::lock_guard<std::mutex> lock(g_lock);
  LoadLocked();
  return g_monitors;
}

void SetMonitors(const std::vector<RECT>& monitors) {
  if (monitors.empty()) return;
  RECT oldPrimary;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // Loads first so that there is an old primary to compare with, and so that a later query does
    // not load the configuration over the new list.
    LoadLocked();
    oldPrimary = g_monitors[0];
    g_monitors = monitors;
  }
  const RECT& p = monitors[0];
  // Only the primary's size counts: turning 800x480 into 480x800 is announced, adding or moving a
  // second monitor is not.
  if (p.right - p.left != oldPrimary.right - oldPrimary.left || p.bottom - p.top != oldPrimary.bottom - oldPrimary.top)
    TellTopLevelWindows(WM_DISPLAYCHANGE, 32, MAKELPARAM(p.right - p.left, p.bottom - p.top));
}

bool ScreenSaverActive() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_screenSaver;
}

}  // namespace kestu

int GetSystemMetrics(int index) {
  std::vector<RECT> monitors = kestu::Monitors();
  RECT all = kestu::BoundsOf(monitors);
  switch (index) {
    case SM_CXSCREEN: return monitors[0].right - monitors[0].left;
    case SM_CYSCREEN: return monitors[0].bottom - monitors[0].top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return static_cast<int>(monitors.size());
    default: return 0;
  }
}

BOOL EnumDisplayMonitors(HDC /*hdc*/, const RECT* /*clip*/, MONITORENUMPROC callback, LPARAM data) {
  if (!callback) return FALSE;
  std::vector<RECT> monitors = kestu::Monitors();
  for (size_t i = 0; i < monitors.size(); ++i) {
    // The callback gets a copy, so writing to the rectangle changes nothing. Its FALSE ends the
    // walk, but the function still returns TRUE.
    RECT r = monitors[i];
    if (!callback(MonitorHandle(i), nullptr, &r, data)) break;
  }
  return TRUE;
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  std::vector<RECT> monitors = kestu::Monitors();
  auto index = reinterpret_cast<std::uintptr_t>(monitor);
  if (!info || index < 1 || index > monitors.size()) return FALSE;
  const RECT& r = monitors[index - 1];
  info->rcMonitor = r;
  // The taskbar is only taken off the primary monitor; the work area of the others is their full
  // rectangle.
  info->rcWork = index == 1 ? WorkArea(r) : r;
  info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  std::vector<RECT> monitors = kestu::Monitors();
  for (size_t i = 0; i < monitors.size(); ++i) {
    const RECT& r = monitors[i];
    // Right and bottom edges are outside, so x = 800 between two adjoining 800-pixel monitors
    // belongs to the second.
    if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return MonitorHandle(i);
  }
  return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
}

HMONITOR MonitorFromWindow(HWND hWnd, DWORD flags) {
  RECT r;
  if (!GetWindowRect(hWnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
  // The window's centre decides: one from x = 700 to 1000 has its centre at 850, past an 800-pixel
  // primary.
  return MonitorFromPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, flags);
}

BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni) {
  switch (action) {
    case SPI_GETSCREENSAVEACTIVE:
      if (!pvParam) return FALSE;
      *static_cast<BOOL*>(pvParam) = kestu::ScreenSaverActive() ? TRUE : FALSE;
      return TRUE;
    case SPI_SETSCREENSAVEACTIVE: {
      {
        std::lock_guard<std::mutex> lock(g_lock);
        g_screenSaver = uiParam != 0;
      }
      if (kestu::HostBackend* host = kestu::CurrentHostBackend()) host->SetScreenSaver(uiParam != 0);
      if (winIni & SPIF_SENDCHANGE) TellTopLevelWindows(WM_SETTINGCHANGE, action, 0);
      return TRUE;
    }
    case SPI_GETWORKAREA:
      if (!pvParam) return FALSE;
      *static_cast<RECT*>(pvParam) = WorkArea(kestu::Monitors()[0]);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace kestu {

// Forgets monitors given to SetMonitors and turns the screen saver switch back on, without posting
// WM_DISPLAYCHANGE.
void ReloadScreenConfig() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_loaded = false;
  g_screenSaver = true;
  LoadLocked();
}

}  // namespace kestu
