/*
 * Implements region handles over pixman regions. Each handle stands for a registered object that
 * owns one pixman region. The creating calls register an empty object and fill it through the
 * pointer NewRegion gives them; the others reach the region through RegionData and read or change
 * it in place. Rectangles are half-open, with the right and bottom edges outside.
 */
#include "platform/gdi/Region.h"

#include "platform/gdi/PolygonRaster.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace kestu {
namespace {

// The constructor initialises the pixman region and the destructor releases it, so code that
// replaces m_region must leave it initialised again.
class RegionObject : public GdiObject {
 public:
  static constexpr GdiKind kKind = GdiKind::Region;
  RegionObject() : GdiObject(kKind) { pixman_region32_init(&m_region); }
  ~RegionObject() override { pixman_region32_fini(&m_region); }
  pixman_region32_t m_region;  // the pixels of the region, device units
};

// Polygon regions are scan-converted only within this band; coordinates beyond it are clipped.
constexpr int kPolygonLimit = 1 << 16;

HRGN NewRegion(RegionObject** object) {
  auto* region = new RegionObject();
  if (object) *object = region;
  return static_cast<HRGN>(RegisterObject(region));
}

// Replaces the contents with one rectangle. Corners may come in either order: (10, 10, 0, 0) gives
// 0 to 10 both ways. The old region is released first because the init calls overwrite it without
// freeing, and a zero width or height gives an empty region.
void SetRegionRect(pixman_region32_t* region, int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  pixman_region32_fini(region);
  if (left == right || top == bottom)
    pixman_region32_init(region);
  else
    pixman_region32_init_rect(region, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top));
}

}  // namespace

// Points into the object rather than at a copy, so a change made through it is seen by the next
// user of the handle.
pixman_region32_t* RegionData(HRGN region) {
  auto* object = Lookup<RegionObject>(region);
  return object ? &object->m_region : nullptr;
}

// Counts the rectangles pixman splits the region into: an L shape needs two and is complex. The
// cast is there because the query takes a non-const pointer.
int RegionComplexity(const pixman_region32_t* region) {
  int count = pixman_region32_n_rects(const_cast<pixman_region32_t*>(region));
  return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace kestu

using namespace kestu;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  RegionObject* object = nullptr;
  HRGN handle = NewRegion(&object);
  SetRegionRect(&object->m_region, left, top, right, bottom);
  return handle;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Two points are accepted but enclose no pixel centre, so the result is a valid handle to an empty
// region, not null.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  RegionObject* object = nullptr;
  HRGN handle = NewRegion(&object);
  pixman_box32_t bounds{-kPolygonLimit, -kPolygonLimit, kPolygonLimit, kPolygonLimit};
  RasterizePolygons(points, &count, 1, fillMode, bounds, &object->m_region);
  return handle;
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygonCount, int fillMode) {
  if (!points || !counts || polygonCount < 1 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  // Counts are checked before the object is made, so a refused call leaves no region behind.
  for (int i = 0; i < polygonCount; ++i)
    if (counts[i] < 2) return nullptr;
  RegionObject* object = nullptr;
  HRGN handle = NewRegion(&object);
  pixman_box32_t bounds{-kPolygonLimit, -kPolygonLimit, kPolygonLimit, kPolygonLimit};
  // The polygons go through one scan so that their crossings combine. A square inside another
  // leaves a hole under ALTERNATE, but under WINDING only if it runs the opposite way.
  RasterizePolygons(points, counts, polygonCount, fillMode, bounds, &object->m_region);
  return handle;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  pixman_region32_t* data = RegionData(region);
  if (!data) return FALSE;
  SetRegionRect(data, left, top, right, bottom);
  return TRUE;
}

int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode) {
  pixman_region32_t* out = RegionData(dest);
  pixman_region32_t* a = RegionData(source1);
  // A copy ignores source2; reusing a lets the null check below pass without it.
  pixman_region32_t* b = mode == RGN_COPY ? a : RegionData(source2);
  if (!out || !a || !b) return ERROR;
  switch (mode) {
    case RGN_AND:
      pixman_region32_intersect(out, a, b);
      break;
    case RGN_OR:
      pixman_region32_union(out, a, b);
      break;
    case RGN_DIFF:
      pixman_region32_subtract(out, a, b);
      break;
    case RGN_XOR: {
      // The pixels in exactly one source are (a - b) joined with (b - a). Both halves go to
      // temporaries because out may be a or b, and writing it early would destroy an operand still
      // needed.
      pixman_region32_t onlyA, onlyB;
      pixman_region32_init(&onlyA);
      pixman_region32_init(&onlyB);
      pixman_region32_subtract(&onlyA, a, b);
      pixman_region32_subtract(&onlyB, b, a);
      pixman_region32_union(out, &onlyA, &onlyB);
      pixman_region32_fini(&onlyA);
      pixman_region32_fini(&onlyB);
      break;
    }
    case RGN_COPY:
      if (out != a) pixman_region32_copy(out, a);
      break;
    // An unknown mode leaves dest as it was.
    default:
      return ERROR;
  }
  return RegionComplexity(out);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  pixman_region32_t* data = RegionData(region);
  if (!data) return ERROR;
  const pixman_box32_t* box = pixman_region32_extents(data);
  // An empty region has nothing to move and skips the range check; the result is then NULLREGION,
  // not an error.
  if (pixman_region32_not_empty(data)) {
    // A move that would carry the region past the coordinate range is refused rather than wrapped.
    long long x1 = static_cast<long long>(box->x1) + dx, x2 = static_cast<long long>(box->x2) + dx;
    long long y1 = static_cast<long long>(box->y1) + dy, y2 = static_cast<long long>(box->y2) + dy;
    if (x1 < INT_MIN || x2 > INT_MAX || y1 < INT_MIN || y2 > INT_MAX) return ERROR;
    pixman_region32_translate(data, dx, dy);
  }
  return RegionComplexity(data);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  pixman_region32_t* data = RegionData(region);
  return data && pixman_region32_contains_point(data, x, y, nullptr) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  pixman_region32_t* data = RegionData(region);
  if (!data || !rect) return FALSE;
  // The corners are put in order first, and a partial overlap is enough for TRUE.
  pixman_box32_t box{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                     std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
  return pixman_region32_contains_rectangle(data, &box) != PIXMAN_REGION_OUT ? TRUE : FALSE;
}

// A bad handle makes the answer FALSE, even when both arguments are the same bad handle.
BOOL EqualRgn(HRGN a, HRGN b) {
  pixman_region32_t* ra = RegionData(a);
  pixman_region32_t* rb = RegionData(b);
  return ra && rb && pixman_region32_equal(ra, rb) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box) {
  pixman_region32_t* data = RegionData(region);
  if (!data || !box) return ERROR;
  // The zero box is written here instead of relying on the extents pixman keeps for an empty
  // region.
  if (!pixman_region32_not_empty(data)) {
    *box = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  const pixman_box32_t* e = pixman_region32_extents(data);
  *box = RECT{e->x1, e->y1, e->x2, e->y2};
  return RegionComplexity(data);
}
