// A window shaped by CRoundRgn, painted with point-sized fonts and a masked icon, as the frames do it;
// the headless screen is checked at a few pixels and written as toolkit-window.png.
#include "toolkit/CRoundRgn.h"
#include "toolkit/ScreenUtil.h"

#include "platform/gdi/Gdi.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kBack = RGB(40, 60, 90);
constexpr COLORREF kIcon = RGB(250, 200, 0);

void Paint(HWND hWnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hWnd, &ps);
  RECT client;
  GetClientRect(hWnd, &client);
  HBRUSH back = CreateSolidBrush(kBack);
  FillRect(dc, &client, back);
  DeleteObject(back);
  // A 16x16 icon: the mask keeps the corners, the image paints a plus sign.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP mask = CreateCompatibleBitmap(dc, 16, 16), image = CreateCompatibleBitmap(dc, 16, 16);
  HGDIOBJ old = SelectObject(memory, mask);
  RECT all{0, 0, 16, 16}, bar1{6, 0, 10, 16}, bar2{0, 6, 16, 10};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FillRect(memory, &bar1, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(memory, &bar2, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  BitBlt(dc, 20, 20, 16, 16, memory, 0, 0, SRCAND);
  SelectObject(memory, image);
  HBRUSH yellow = CreateSolidBrush(kIcon);
  FillRect(memory, &bar1, yellow);
  FillRect(memory, &bar2, yellow);
  DeleteObject(yellow);
  BitBlt(dc, 20, 20, 16, 16, memory, 0, 0, SRCPAINT);
  SelectObject(memory, old);
  DeleteObject(mask), DeleteObject(image), DeleteDC(memory);
  // Three alignments in Korean and Latin, with fonts made as the text widgets make them.
  HFONT font = CreatePointFont(u"Gulim", 12, FW_BOLD, 0, 0, DEFAULT_CHARSET);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  const std::pair<const char16_t*, UINT> lines[] = {
      {u"\uC67C\uCABD Left", DT_LEFT}, {u"\uAC00\uC6B4\uB370 Centre", DT_CENTER}, {u"\uC624\uB978\uCABD Right", DT_RIGHT}};
  for (int i = 0; i < 3; ++i) {
    RECT r{50, 14 + 26 * i, 370, 40 + 26 * i};
    DrawText(dc, lines[i].first, -1, &r, lines[i].second | DT_SINGLELINE | DT_VCENTER);
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  EndPaint(hWnd, &ps);
}

LRESULT Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    Paint(hWnd);
    return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

TEST(WindowPaint, RoundedWindowWithTextAndIcon) {
  kestu::test::UseHeadlessHost();
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"WindowPaintTest";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, u"WindowPaintTest", u"", WS_POPUP, 100, 100, 400, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  const int insets[] = {12, 8, 5, 3, 2, 1};
  CRoundRgn builder;
  SetWindowRgn(w, builder.Create(0, 0, 400, 100, 6, insets), FALSE);
  ShowWindow(w, SW_SHOW);
  kestu::test::PumpUntilIdle();
  using kestu::test::ScreenPixel;
  EXPECT_EQ(ScreenPixel(100 + 28, 100 + 28), kIcon);   // the plus sign
  EXPECT_EQ(ScreenPixel(100 + 21, 100 + 21), kBack);   // the icon's masked corner shows the window
  EXPECT_EQ(ScreenPixel(100 + 200, 100 + 96), kBack);     // below the text, inside the outline
  EXPECT_NE(ScreenPixel(100, 100), kBack);             // cut corner: the desktop shows
  EXPECT_NE(ScreenPixel(100 + 399, 100 + 99), kBack);
  EXPECT_EQ(ScreenPixel(100 + 12, 100), kBack);
  EXPECT_TRUE(kestu::SaveScreenPng("toolkit-window.png"));
  DestroyWindow(w);
}

}  // namespace
