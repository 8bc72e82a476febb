#pragma once
// A memory DC on a fresh bitmap, for drawing tests.

#include "platform/gdi/Gdi.h"

#include <string>

namespace kestu::test {

struct Canvas {
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, width, height);
    old = SelectObject(dc, bitmap);
    Fill(fill);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // The smallest rectangle holding every pixel that differs from the background; all zero when none does.
  RECT Ink(COLORREF background = RGB(255, 255, 255)) const {
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (At(x, y) != background) {
          r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r.right ? r : RECT{0, 0, 0, 0};
  }
  // Rows of characters: one per distinct colour given, '?' for others.
  std::string Picture(COLORREF a, char ca, COLORREF b, char cb) const {
    std::string out;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        COLORREF c = At(x, y);
        out += c == a ? ca : c == b ? cb : '?';
      }
      out += '\n';
    }
    return out;
  }
  int w, h;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

}  // namespace kestu::test
