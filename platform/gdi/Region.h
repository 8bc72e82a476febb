#pragma once
// Regions over pixman: rectangles, polygons with either fill rule, and their combinations.
// Windows (platform/win) clip, hit-test and compose with the pixman region behind a handle.

#include "platform/base/Types.h"
#include "platform/gdi/GdiObject.h"

#include <pixman.h>

// Polygon fill modes.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

// CombineRgn modes.
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

// Region complexity results.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// Inverted corners are put in order, as GDI does.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// Pixels whose centres lie inside the polygon; the polygon is closed automatically.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// Several polygons filled together (holes by the fill rule); counts[i] points belong to polygon i.
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygonCount, int fillMode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// dest may be one of the sources. Returns the complexity of the result or ERROR.
int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
// The bounding box; all zero for an empty region.
int GetRgnBox(HRGN region, RECT* box);

namespace kestu {

// The region behind a handle, null for a bad handle. It stays valid until the handle is deleted.
pixman_region32_t* RegionData(HRGN region);
// NULLREGION, SIMPLEREGION or COMPLEXREGION for a region.
int RegionComplexity(const pixman_region32_t* region);

}  // namespace kestu
