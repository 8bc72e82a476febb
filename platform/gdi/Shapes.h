#pragma once
// Filled rectangles, framed rectangles, polygons and lines.

#include "platform/base/Types.h"

// Fills left..right-1, top..bottom-1; an empty or inverted rectangle fills nothing.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
// Outline with the selected pen, inside filled with the selected brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// Filled by the DC's fill mode with the selected brush, outlined with the selected pen.
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// Draws from the pen position up to, but not including, (x, y).
BOOL LineTo(HDC dc, int x, int y);
