#pragma once
// Whether the headless screen shows a skin bitmap where a widget draws it.

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/host/TestDriver.h"

namespace kestu::test {

// How many of the sampled pixels (every step-th in each direction) of the width x height area at (x, y) on
// the screen differ from the bitmap with that resource id.
inline int ScreenPixelsDifferingFromBitmap(HINSTANCE instance, int id, int x, int y, int width, int height,
                                           int step = 3) {
  HBITMAP hBitmap = LoadBitmap(instance, id);
  HDC hMem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hMem, hBitmap);
  int differing = 0;
  for (int dy = 0; dy < height; dy += step)
    for (int dx = 0; dx < width; dx += step) differing += ScreenPixel(x + dx, y + dy) != GetPixel(hMem, dx, dy);
  SelectObject(hMem, old);
  DeleteDC(hMem);
  DeleteObject(hBitmap);
  return differing;
}

}  // namespace kestu::test
