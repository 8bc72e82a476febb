// Three windows on the layer: a full-screen main window, a panel it owns, and a translucent rounded bubble
// owned by the panel, with a see-through hole. Taps and keys change them; Esc or closing the host quits.
// Usage: windemo [screenshot.png]  (the screen is saved there on exit)
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/Text.h"
#include "platform/host/Host.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

#include <string>
#include <vector>

namespace {

HWND g_main, g_panel, g_bubble;
std::vector<POINT> g_taps;      // taps on the main window, client coordinates
bool g_panelLit = false;        // the panel toggles its colour on each tap
int g_bubbleTaps = 0;           // taps that reached the bubble

void Fill(HDC dc, RECT r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void Label(HDC dc, int x, int y, const std::u16string& text, COLORREF colour) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void Paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  if (h == g_main) {
    Fill(dc, c, RGB(8, 36, 107));
    Label(dc, 20, 20, u"windemo: tap any window, arrows move the bubble, Esc quits", RGB(255, 255, 255));
    for (POINT p : g_taps) Fill(dc, {p.x - 6, p.y - 6, p.x + 6, p.y + 6}, RGB(255, 220, 0));
  } else if (h == g_panel) {
    Fill(dc, c, g_panelLit ? RGB(40, 160, 60) : RGB(150, 150, 150));
    Label(dc, 16, 16, g_panelLit ? u"owned panel (lit)" : u"owned panel", RGB(0, 0, 0));
  } else {
    Fill(dc, c, RGB(255, 140, 0));
    // The red middle is the colour key: a hole that shows and passes taps to the panel below.
    Fill(dc, {110, 70, 190, 130}, RGB(255, 0, 0));
    std::string count = std::to_string(g_bubbleTaps);
    Label(dc, 60, 20, u"bubble taps: " + std::u16string(count.begin(), count.end()), RGB(0, 0, 0));
  }
  EndPaint(h, &ps);
}

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT: Paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      SetCapture(h);
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      if (h == g_main) g_taps.push_back({GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      if (h == g_panel) g_panelLit = !g_panelLit;
      if (h == g_bubble) ++g_bubbleTaps;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN: {
      RECT r;
      GetWindowRect(g_bubble, &r);
      int dx = w == VK_LEFT ? -20 : w == VK_RIGHT ? 20 : 0, dy = w == VK_UP ? -20 : w == VK_DOWN ? 20 : 0;
      if (dx || dy) SetWindowPos(g_bubble, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (w == VK_ESCAPE) PostMessage(g_main, WM_CLOSE, 0, 0);
      return 0;
    }
    case WM_CLOSE:
      if (h == g_main) DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      if (h == g_main) PostQuitMessage(0);
      return 0;
    default: return DefWindowProc(h, m, w, l);
  }
}

}  // namespace

int main(int argc, char** argv) {
  kestu::StartHost();
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = Proc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = u"WinDemo";
  RegisterClass(&wc);
  int w = GetSystemMetrics(SM_CXSCREEN), hgt = GetSystemMetrics(SM_CYSCREEN);
  g_main = CreateWindowEx(0, u"WinDemo", u"windemo", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, w, hgt, nullptr,
                          nullptr, nullptr, nullptr);
  g_panel = CreateWindowEx(0, u"WinDemo", u"panel", WS_POPUP | WS_CLIPCHILDREN, 60, 100, 420, 300, g_main, nullptr,
                           nullptr, nullptr);
  g_bubble = CreateWindowEx(WS_EX_LAYERED, u"WinDemo", u"bubble", WS_POPUP, 360, 180, 300, 200, g_panel, nullptr,
                            nullptr, nullptr);
  if (!g_main || !g_panel || !g_bubble) return 1;
  SetLayeredWindowAttributes(g_bubble, RGB(255, 0, 0), 180, LWA_ALPHA | LWA_COLORKEY);
  // An octagon: the corners are cut off and belong to whatever lies behind.
  POINT outline[] = {{40, 0}, {260, 0}, {300, 40}, {300, 160}, {260, 200}, {40, 200}, {0, 160}, {0, 40}};
  SetWindowRgn(g_bubble, CreatePolygonRgn(outline, 8, WINDING), TRUE);
  ShowWindow(g_main, SW_SHOW);
  ShowWindow(g_panel, SW_SHOWNA);
  ShowWindow(g_bubble, SW_SHOWNA);
  SetFocus(g_main);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (argc > 1) kestu::SaveScreenPng(argv[1]);
  return static_cast<int>(msg.wParam);
}
