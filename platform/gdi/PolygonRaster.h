#pragma once
// Scan conversion shared by polygon regions and polygon drawing: a pixel belongs to the polygon when
// its centre lies inside by the fill rule; a centre exactly on a left edge is in, on a right edge out.

#include "platform/base/Types.h"

#include <pixman.h>

namespace kestu {

// Fills out (already initialised) with the pixels of the polygons inside bounds.
// counts[i] points belong to polygon i; each polygon closes by itself.
void RasterizePolygons(const POINT* points, const int* counts, int polygonCount, int fillMode,
                       const pixman_box32_t& bounds, pixman_region32_t* out);

}  // namespace kestu
