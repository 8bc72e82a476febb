/*
 * Draws filled and outlined shapes into the image of a device context. The drawing calls look up
 * the DC, bring the shape into device coordinates and reduce it to boxes or a region, which end in
 * FillDeviceBox for clipping and painting. Lines are walked pixel by pixel with a square pen dot,
 * and polygon interiors come from RasterizePolygons. MoveToEx sets the position LineTo starts
 * from, and LineTo moves it on to its end point.
 */
#include "platform/gdi/Shapes.h"

#include "platform/gdi/Brush.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/PolygonRaster.h"
#include "platform/gdi/Region.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace kestu {

void FillDeviceBox(const DeviceContext& dc, const pixman_box32_t& box, COLORREF color) {
  if (!dc.Target()) return;
  // COLORREF has red in its low byte. Multiplying by 0x101 widens 8 bits to pixman's 16 so that
  // both ends of the scale are exact: 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
  pixman_color_t c{static_cast<uint16_t>((color & 0xFF) * 0x101), static_cast<uint16_t>(((color >> 8) & 0xFF) * 0x101),
                   static_cast<uint16_t>(((color >> 16) & 0xFF) * 0x101), 0xFFFF};
  // Clipped parts are collected and painted up to 16 at a time. A full batch is flushed at once so
  // the index stays inside the array, and the last flush paints the remainder.
  pixman_box32_t boxes[16];
  int n = 0;
  auto flush = [&] {
    if (n) pixman_image_fill_boxes(PIXMAN_OP_SRC, dc.Target(), &c, n, boxes);
    n = 0;
  };
  ForEachClipped(dc, box, [&](const pixman_box32_t& part) {
    boxes[n++] = part;
    if (n == 16) flush();
  });
  flush();
}

// Cuts the caller's region down to the clip in place, so callers pass a scratch region they no
// longer need.
void FillDeviceRegion(const DeviceContext& dc, pixman_region32_t* region, COLORREF color) {
  pixman_region32_intersect(region, region, const_cast<pixman_region32_t*>(dc.Clip()));
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(region, &n);
  for (int i = 0; i < n; ++i) FillDeviceBox(dc, boxes[i], color);
}

namespace {

BrushObject* BrushOf(HBRUSH brush) { return Lookup<BrushObject>(brush); }

// A square pen dot centred on a device pixel.
void PenDot(const DeviceContext& dc, const PenObject& pen, int x, int y) {
  // An even width puts its extra pixel right and below: width 3 covers x - 1 to x + 1, width 4
  // covers x - 1 to x + 2.
  int before = (pen.m_nWidth - 1) / 2;
  pixman_box32_t box{x - before, y - before, x - before + pen.m_nWidth, y - before + pen.m_nWidth};
  FillDeviceBox(dc, box, pen.m_crColor);
}

// Cuts a very long line down to the part near the box (Liang-Barsky), so that walking it stays cheap.
bool ClipLongLine(int& x0, int& y0, int& x1, int& y1, double left, double top, double right, double bottom) {
  // t0 and t1 bound the visible part of the line as fractions of its length. For each box side a
  // negative p means the line is entering, which raises t0, and a positive p means it is leaving,
  // which lowers t1. With x from 0 to 100000 and right at 801, t1 becomes 0.00801 and the line
  // ends at 801.
  double t0 = 0, t1 = 1, dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    // The line runs parallel to this side: it is wholly outside when q is negative, otherwise the
    // side sets no limit.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  // The new start waits in nx0 and ny0 because the new end is still worked out from the old start.
  int nx0 = static_cast<int>(std::lround(x0 + t0 * dx)), ny0 = static_cast<int>(std::lround(y0 + t0 * dy));
  x1 = static_cast<int>(std::lround(x0 + t1 * dx)), y1 = static_cast<int>(std::lround(y0 + t1 * dy));
  x0 = nx0, y0 = ny0;
  return true;
}

// Bresenham's line in device pixels, without its last point.
void DeviceLine(const DeviceContext& dc, int x0, int y0, int x1, int y1) {
  const PenObject* pen = dc.m_state.m_pPen;
  if (!pen || pen->m_nStyle == PS_NULL) return;
  const pixman_box32_t* e = pixman_region32_extents(const_cast<pixman_region32_t*>(dc.Clip()));
  // A dot centred outside the clip can still reach into it, so the tests below are widened by the
  // pen width.
  int reach = pen->m_nWidth;
  if (std::max(std::llabs(static_cast<long long>(x1) - x0), std::llabs(static_cast<long long>(y1) - y0)) > (1 << 16) &&
      !ClipLongLine(x0, y0, x1, y1, e->x1 - reach, e->y1 - reach, e->x2 + reach, e->y2 + reach))
    return;
  long long dx = std::llabs(static_cast<long long>(x1) - x0), dy = -std::llabs(static_cast<long long>(y1) - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // err weighs the x steps against the y steps, with dy kept negative. From (0, 0) to (3, 1) it
  // starts at 2, and the dots fall on (0, 0), (1, 0) and (2, 1); the end point stops the loop
  // unplotted. A line of no length draws nothing.
  long long err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    // Points far outside the clip are still walked, but only plotted near it.
    if (x0 >= e->x1 - reach && x0 < e->x2 + reach && y0 >= e->y1 - reach && y0 < e->y2 + reach) PenDot(dc, *pen, x0, y0);
    long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace
}  // namespace kestu

using namespace kestu;

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = LookupDC(handle);
  BrushObject* b = BrushOf(brush);
  if (!dc || !rect || !b) return 0;
  if (!b->m_bHollow) FillDeviceBox(*dc, DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom), b->m_crColor);
  return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = LookupDC(handle);
  BrushObject* b = BrushOf(brush);
  if (!dc || !rect || !b) return 0;
  // A hollow brush or an empty rectangle counts as success with nothing drawn.
  if (b->m_bHollow || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  pixman_box32_t box = DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom);
  FillDeviceBox(*dc, {box.x1, box.y1, box.x2, box.y1 + 1}, b->m_crColor);
  FillDeviceBox(*dc, {box.x1, box.y2 - 1, box.x2, box.y2}, b->m_crColor);
  FillDeviceBox(*dc, {box.x1, box.y1, box.x1 + 1, box.y2}, b->m_crColor);
  FillDeviceBox(*dc, {box.x2 - 1, box.y1, box.x2, box.y2}, b->m_crColor);
  return 1;
}

BOOL FillRgn(HDC handle, HRGN region, HBRUSH brush) {
  DeviceContext* dc = LookupDC(handle);
  pixman_region32_t* data = RegionData(region);
  BrushObject* b = BrushOf(brush);
  if (!dc || !data || !b) return FALSE;
  if (b->m_bHollow) return TRUE;
  // Works on a copy, since moving by the origin and cutting to the clip would otherwise alter the
  // caller's region.
  pixman_region32_t moved;
  pixman_region32_init(&moved);
  pixman_region32_copy(&moved, data);
  pixman_region32_translate(&moved, dc->m_state.m_ptOrigin.x, dc->m_state.m_ptOrigin.y);
  FillDeviceRegion(*dc, &moved, b->m_crColor);
  pixman_region32_fini(&moved);
  return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return FALSE;
  pixman_box32_t box = DeviceBox(*dc, std::min(left, right), std::min(top, bottom), std::max(left, right),
                                 std::max(top, bottom));
  // A box under two pixels wide or high draws nothing, yet the call succeeds.
  if (box.x2 - box.x1 < 2 || box.y2 - box.y1 < 2) return TRUE;
  const BrushObject* brush = dc->m_state.m_pBrush;
  // The inside is filled first so that the pen lies over it.
  if (brush && !brush->m_bHollow) FillDeviceBox(*dc, box, brush->m_crColor);
  const PenObject* pen = dc->m_state.m_pPen;
  if (!pen || pen->m_nStyle == PS_NULL) return TRUE;
  // The pen is centred on the outline; an inside-frame pen stays within the rectangle.
  int w = pen->m_nWidth;
  int out = pen->m_nStyle == PS_INSIDEFRAME ? 0 : (w - 1) / 2;
  pixman_box32_t o{box.x1 - out, box.y1 - out, box.x2 + out, box.y2 + out};
  // Gives even widths their extra pixel right and below, as PenDot does. For a box from 10 to 20,
  // width 3 spans 9 to 21 and width 4 spans 9 to 22, with the upper ends excluded.
  if (pen->m_nStyle != PS_INSIDEFRAME && w > 1) o.x2 += w / 2 - out, o.y2 += w / 2 - out;
  // The four bars are limited to the outer box, so a pen thicker than the rectangle does not spill
  // past it.
  FillDeviceBox(*dc, {o.x1, o.y1, o.x2, std::min(o.y1 + w, o.y2)}, pen->m_crColor);
  FillDeviceBox(*dc, {o.x1, std::max(o.y2 - w, o.y1), o.x2, o.y2}, pen->m_crColor);
  FillDeviceBox(*dc, {o.x1, o.y1, std::min(o.x1 + w, o.x2), o.y2}, pen->m_crColor);
  FillDeviceBox(*dc, {std::max(o.x2 - w, o.x1), o.y1, o.x2, o.y2}, pen->m_crColor);
  return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc || !points || count < 2) return FALSE;
  // The points are moved in a copy; the sums are taken in 64 bits and then clamped, so a large
  // origin cannot overflow them.
  std::vector<POINT> device(points, points + count);
  for (POINT& p : device) {
    p.x = ClampCoord(static_cast<long long>(p.x) + dc->m_state.m_ptOrigin.x);
    p.y = ClampCoord(static_cast<long long>(p.y) + dc->m_state.m_ptOrigin.y);
  }
  const BrushObject* brush = dc->m_state.m_pBrush;
  // Scanning is limited to the extents of the clip, and an empty clip skips it.
  if (brush && !brush->m_bHollow && pixman_region32_not_empty(const_cast<pixman_region32_t*>(dc->Clip()))) {
    pixman_region32_t inside;
    pixman_region32_init(&inside);
    RasterizePolygons(device.data(), &count, 1, dc->m_state.m_nFillMode,
                      *pixman_region32_extents(const_cast<pixman_region32_t*>(dc->Clip())), &inside);
    FillDeviceRegion(*dc, &inside, brush->m_crColor);
    pixman_region32_fini(&inside);
  }
  // Each side leaves out its end point, which the next side plots as its start. The index wraps
  // round so that the last side closes the outline.
  for (int i = 0; i < count; ++i) {
    const POINT& a = device[i];
    const POINT& b = device[(i + 1) % count];
    DeviceLine(*dc, a.x, a.y, b.x, b.y);
  }
  return TRUE;
}

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->m_state.m_ptCurrent;
  // The position is kept without the DC origin, which LineTo adds when it draws.
  dc->m_state.m_ptCurrent = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return FALSE;
  const POINT& o = dc->m_state.m_ptOrigin;
  const POINT& from = dc->m_state.m_ptCurrent;
  DeviceLine(*dc, ClampCoord(static_cast<long long>(from.x) + o.x), ClampCoord(static_cast<long long>(from.y) + o.y),
             ClampCoord(static_cast<long long>(x) + o.x), ClampCoord(static_cast<long long>(y) + o.y));
  // Must follow the drawing, because from refers to this same field. The position moves on even
  // when the pen draws nothing.
  dc->m_state.m_ptCurrent = POINT{x, y};
  return TRUE;
}
