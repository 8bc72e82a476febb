#pragma once
// A fixture for window tests: a fresh headless host, one window class whose procedure logs every message,
// fills its paint area with the window's colour, and lets a test answer chosen messages.

#include "platform/gdi/Brush.h"
#include "platform/gdi/Shapes.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

struct LoggedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class WinFixture : public ::testing::Test {
 protected:
  using Hook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

  void SetUp() override {
    kestu::test::UseHeadlessHost();
    s_log.clear();
    s_fill.clear();
    s_hook = nullptr;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"TestWindow";
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  void TearDown() override { s_hook = nullptr; }

  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    s_log.push_back({h, m, w, l});
    if (s_hook)
      if (std::optional<LRESULT> r = s_hook(h, m, w, l)) return *r;
    if (m == WM_PAINT && s_fill.count(h)) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT client;
      GetClientRect(h, &client);
      HBRUSH brush = CreateSolidBrush(s_fill[h]);
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  }

  // A visible pop-up painted in one colour, painted at once.
  static HWND Make(RECT r, COLORREF fill, HWND owner = nullptr, DWORD exStyle = 0, DWORD style = WS_POPUP | WS_VISIBLE) {
    HWND h = CreateWindowEx(exStyle, u"TestWindow", u"test", style & ~WS_VISIBLE, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, owner, nullptr, nullptr, nullptr);
    s_fill[h] = fill;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOWNA);
    kestu::test::PumpUntilIdle();
    return h;
  }

  // The messages of one window, in order, keeping only the given ids.
  static std::vector<UINT> Sequence(HWND h, const std::vector<UINT>& ids) {
    std::vector<UINT> out;
    for (const LoggedMessage& m : s_log)
      if (m.hwnd == h && std::find(ids.begin(), ids.end(), m.message) != ids.end()) out.push_back(m.message);
    return out;
  }

  static int Count(HWND h, UINT message) {
    int n = 0;
    for (const LoggedMessage& m : s_log) n += (m.hwnd == h && m.message == message);
    return n;
  }

  static inline std::vector<LoggedMessage> s_log;
  static inline std::map<HWND, COLORREF> s_fill;
  static inline Hook s_hook;
};
