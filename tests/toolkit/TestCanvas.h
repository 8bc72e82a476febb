#pragma once
// Off-screen drawing for widget tests: a memory device context on a bitmap filled grey, and a few
// bitmaps and pixel queries the tests share.

#include "platform/gdi/Gdi.h"

#include <utility>

namespace toolkit_test {

// A memory device context with a bitmap selected, released at the end of the test.
struct Canvas {
  Canvas(int w, int h) : dc(CreateCompatibleDC(nullptr)), bmp(CreateCompatibleBitmap(dc, w, h)) {
    old = SelectObject(dc, bmp);
    RECT all{0, 0, w, h};
    HBRUSH grey = CreateSolidBrush(RGB(50, 50, 50));
    FillRect(dc, &all, grey);
    DeleteObject(grey);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
};

inline HBITMAP SolidBitmap(int w, int h, COLORREF color) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, w, h};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

// Rows [first, last] that hold text pixels (green above 128) inside the column range; -1 when none.
inline std::pair<int, int> InkRows(HDC dc, int x0, int x1, int y0, int y1) {
  int first = -1, last = -1;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (GetGValue(GetPixel(dc, x, y)) > 128) {
        if (first < 0) first = y;
        last = y;
      }
    }
  }
  return {first, last};
}

// A pixel of a bitmap, read through a memory context.
inline COLORREF BitmapPixel(HBITMAP bmp, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  const COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

}  // namespace toolkit_test
