// Services that start with the first window: the stand-in taskbar and the cross-process window list.
#include "platform/base/PlatformConfig.h"
#include "platform/win/RemoteWindows.h"
#include "platform/win/Window.h"
#include "platform/win/WindowInternal.h"
#include "platform/win/WindowTable.h"

#include <cstdio>

namespace {

bool g_ready = false;     // the services run (UI thread)
bool g_starting = false;  // creating the taskbar: no publishing yet
bool g_changed = false;   // the window list changed since it was last written (UI thread)

LRESULT TaskbarProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// The taskbar is only a rectangle the program measures: "left,top,right,bottom" in [screen] taskbar.
void CreateTaskbar() {
  int l, t, r, b;
  std::string box = kestu::PlatformConfigString("screen", "taskbar");
  if (std::sscanf(box.c_str(), "%d , %d , %d , %d", &l, &t, &r, &b) != 4 || r <= l || b <= t) return;
  WNDCLASS wc{};
  wc.lpfnWndProc = TaskbarProc;
  wc.lpszClassName = u"Shell_TrayWnd";
  RegisterClass(&wc);
  HWND h = CreateWindowEx(WS_EX_TOPMOST, u"Shell_TrayWnd", u"", WS_POPUP, l, t, r - l, b - t, nullptr, nullptr,
                          nullptr, nullptr);
  if (kestu::WindowRecord* w = kestu::WindowTable::Get().Find(h)) {
    w->m_bTaskbar = true;
    w->m_bVisible = true;
    w->m_dwStyle |= WS_VISIBLE;
  }
}

}  // namespace

namespace kestu {

void EnsureWindowServices() {
  if (g_ready || g_starting) return;
  g_starting = true;
  ReloadScreenConfig();
  CreateTaskbar();
  StartRemoteWindows();
  g_starting = false;
  g_ready = true;
  PublishWindows();
}

void PublishWindows() {
  if (g_ready) g_changed = true;
}

void PublishChangedWindows() {
  if (!g_ready || !g_changed) return;
  g_changed = false;
  PublishLocalWindows();
}

void RestartWindowServices() {
  g_ready = false;
  g_changed = false;
}

}  // namespace kestu
