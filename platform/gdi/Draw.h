#pragma once
// Helpers the drawing functions share: logical to device coordinates and clipped pixel runs.

#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cstdint>

namespace kestu {

// Device coordinates are kept well inside int so that sums of them cannot overflow.
constexpr long long kCoordLimit = 1 << 28;
inline int ClampCoord(long long v) { return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit)); }

// A logical rectangle moved to device pixels and put in order; empty when inverted or flat.
inline pixman_box32_t DeviceBox(const DeviceContext& dc, long long left, long long top, long long right, long long bottom) {
  const POINT& o = dc.m_state.m_ptOrigin;
  pixman_box32_t box{ClampCoord(left + o.x), ClampCoord(top + o.y), ClampCoord(right + o.x), ClampCoord(bottom + o.y)};
  if (box.x2 < box.x1) box.x2 = box.x1;
  if (box.y2 < box.y1) box.y2 = box.y1;
  return box;
}

// Calls f(box) for each part of box inside the DC's clip.
template <typename F>
void ForEachClipped(const DeviceContext& dc, const pixman_box32_t& box, F&& f) {
  if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
  int n = 0;
  const pixman_box32_t* clip = pixman_region32_rectangles(const_cast<pixman_region32_t*>(dc.Clip()), &n);
  for (int i = 0; i < n; ++i) {
    pixman_box32_t part{std::max(box.x1, clip[i].x1), std::max(box.y1, clip[i].y1), std::min(box.x2, clip[i].x2),
                        std::min(box.y2, clip[i].y2)};
    if (part.x1 < part.x2 && part.y1 < part.y2) f(part);
  }
}

inline uint32_t* PixelRow(pixman_image_t* image, int y) {
  return pixman_image_get_data(image) + static_cast<size_t>(y) * (pixman_image_get_stride(image) / 4);
}

// Fills box (device pixels) with a colour inside the clip.
void FillDeviceBox(const DeviceContext& dc, const pixman_box32_t& box, COLORREF color);
// Fills a device region with a colour inside the clip.
void FillDeviceRegion(const DeviceContext& dc, pixman_region32_t* region, COLORREF color);

}  // namespace kestu
