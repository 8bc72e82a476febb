#pragma once
// Update regions and painting into a window's surface.

#include "platform/base/Types.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // TRUE when the background still needs erasing (WM_ERASEBKGND returned 0)
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// A null rectangle means the whole client area; a null window invalidates every window.
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hWnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hWnd, const RECT* rect);
BOOL GetUpdateRect(HWND hWnd, RECT* rect, BOOL erase);
// Sends WM_PAINT at once when the window has an update region.
BOOL UpdateWindow(HWND hWnd);
// The device context is clipped to the update region and the window region.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint);
// A device context on the whole client area, clipped to the window region.
HDC GetDC(HWND hWnd);
// GetDCEx flags: the DC's area is the client area intersected with, or less, the region given.
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L
// Like GetDC, further limited by region (copied: the caller keeps it) as flags say. ReleaseDC shows again only
// that area, so a DC that draws a part of a large window does not make the whole window composed again.
HDC GetDCEx(HWND hWnd, HRGN region, DWORD flags);
int ReleaseDC(HWND hWnd, HDC hdc);
