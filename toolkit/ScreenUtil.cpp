#include "toolkit/ScreenUtil.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/win/Input.h"
#include "platform/win/Screen.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <cstdlib>

namespace {

// What one enumeration of the monitors found; passed to the callback as its context.
struct MonitorQuery {
  int m_nCount = 0;          // monitors seen
  RECT m_rcSecond{0, 0, 0, 0};  // full rectangle of the last non-primary monitor seen
};

BOOL CountMonitor(HMONITOR monitor, HDC, RECT*, LPARAM data) {
  auto* query = reinterpret_cast<MonitorQuery*>(data);
  ++query->m_nCount;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfo(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY)) query->m_rcSecond = info.rcMonitor;
  return TRUE;
}

MonitorQuery QueryMonitors() {
  MonitorQuery query;
  EnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(&query));
  return query;
}

// The layered-window function, taken once on first use.
using SetLayeredFn = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
SetLayeredFn s_pfnSetLayered = nullptr;

// a * b / c rounded half away from zero, as the point-size conversion needs.
int MulDivRounded(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  long long q = (std::llabs(p) + std::llabs(static_cast<long long>(c)) / 2) / std::llabs(static_cast<long long>(c));
  return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

}  // namespace

bool IsSmallScreen() {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  return (w < 801 && h < 481) || (w < 481 && h < 801);
}

bool IsCursorOnPrimaryScreen() {
  POINT p{0, 0};
  GetCursorPos(&p);
  return p.x < GetSystemMetrics(SM_CXSCREEN) && p.y < GetSystemMetrics(SM_CYSCREEN);
}

bool HasSecondMonitor() { return QueryMonitors().m_nCount > 1; }

void GetSecondMonitorRect(RECT* rect) {
  if (rect) *rect = QueryMonitors().m_rcSecond;
}

void GetScreenRect(RECT* rect) {
  if (rect) *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void GetWorkAreaRect(RECT* rect) {
  if (!rect) return;
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  RECT t{0, 0, 0, 0};
  if (HWND taskbar = FindWindow(u"Shell_TrayWnd", nullptr)) GetWindowRect(taskbar, &t);
  if (t.right >= w) {
    rect->left = 0;
    rect->right = t.left > 0 ? t.left : w;
  } else {
    rect->left = t.right;
    rect->right = w;
  }
  if (t.bottom >= h) {
    rect->top = 0;
    rect->bottom = t.top > 0 ? t.top : h;
  } else {
    rect->top = t.bottom;
    rect->bottom = h;
  }
}

BOOL SetWindowAlpha(HWND hWnd, BYTE alpha, COLORREF colorKey) {
  // The layer always offers the function; the pointer keeps the one place where it is looked up.
  if (!s_pfnSetLayered) s_pfnSetLayered = &SetLayeredWindowAttributes;
  if (!s_pfnSetLayered) return 0;
  SetWindowLong(hWnd, GWL_EXSTYLE, GetWindowLong(hWnd, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_LAYERED));
  return s_pfnSetLayered(hWnd, colorKey, alpha, LWA_COLORKEY | LWA_ALPHA);
}

HFONT CreatePointFont(LPCWSTR face, int points, int weight, BYTE italic, BYTE quality, BYTE charSet) {
  // A DC compatible with the screen reports the screen's pixels per inch.
  HDC screen = CreateCompatibleDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  DeleteDC(screen);
  LOGFONT lf{};
  lf.lfHeight = -MulDivRounded(points, dpi, 72);
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfQuality = quality;
  lf.lfCharSet = charSet;
  for (int i = 0; face && i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirect(&lf);
}
