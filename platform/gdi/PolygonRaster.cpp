/*
 * Turns polygons into a pixel region by sweeping down the pixel rows. Sides become edges cut to
 * the rows of the bounds and sorted by first row. The sweep keeps the active ones, finds where
 * they cross each row's centre line, and pairs the sorted crossings into column spans by the fill
 * rule. Neighbouring rows with equal spans grow into one band of boxes, and the boxes form the
 * output region at the end.
 */
#include "platform/gdi/PolygonRaster.h"

#include "platform/gdi/Region.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestu {
namespace {

struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
  int firstRow, lastRow;  // rows whose centres the edge spans (inclusive)
  int dir;                // +1 downward in the original order, -1 upward
  bool vertical;
};

struct Crossing {
  double x;
  int dir;
};

// Pixel column of the first centre at or right of x.
long long FirstCentreAtOrAfter(double x) { return static_cast<long long>(std::ceil(x - 0.5)); }

}  // namespace

void RasterizePolygons(const POINT* points, const int* counts, int polygonCount, int fillMode,
                       const pixman_box32_t& bounds, pixman_region32_t* out) {
  std::vector<Edge> edges;
  int start = 0;
  for (int p = 0; p < polygonCount; ++p) {
    int n = counts[p];
    for (int i = 0; i < n; ++i) {
      const POINT& a = points[start + i];
      const POINT& b = points[start + (i + 1) % n];
      // A horizontal side with integer y cannot cross a row centre. Dropping it also keeps y1 - y0
      // nonzero for the division in the sweep.
      if (a.y == b.y) continue;
      Edge e;
      bool down = a.y < b.y;
      const POINT& top = down ? a : b;
      const POINT& bottom = down ? b : a;
      e.x0 = top.x;
      e.y0 = top.y;
      e.x1 = bottom.x;
      e.y1 = bottom.y;
      e.dir = down ? 1 : -1;
      e.vertical = top.x == bottom.x;
      // Row y has its centre at y + 0.5: covered when y0 <= y + 0.5 < y1.
      long long first = std::max<long long>(top.y, bounds.y1);
      // The bottom row is excluded: a side from y 2 to y 5 spans rows 2, 3 and 4, so two sides
      // meeting at a vertex do not both count on one row.
      long long last = std::min<long long>(static_cast<long long>(bottom.y) - 1, bounds.y2 - 1LL);
      if (first > last) continue;
      e.firstRow = static_cast<int>(first);
      e.lastRow = static_cast<int>(last);
      edges.push_back(e);
    }
    start += n;
  }
  pixman_region32_clear(out);
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });

  std::vector<pixman_box32_t> boxes;
  // These point into edges, which must not grow or be reordered from here on.
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  std::vector<std::pair<int, int>> spans, previous;
  int previousTop = 0;
  size_t next = 0;
  auto flush = [&](int bottom) {
    for (auto [x1, x2] : previous) boxes.push_back({x1, previousTop, x2, bottom});
    previous.clear();
  };

  int y = edges.front().firstRow;
  int rowEnd = y;
  while (next < edges.size() || !active.empty()) {
    // A gap between shapes: the open band has to end at rowEnd, or its boxes would stretch over
    // the empty rows.
    if (active.empty() && edges[next].firstRow > y) {
      flush(rowEnd);
      y = edges[next].firstRow;
    }
    while (next < edges.size() && edges[next].firstRow <= y) active.push_back(&edges[next++]);
    // Rows up to the next event share their spans when every active edge is vertical.
    int runEnd = y;
    bool allVertical = std::all_of(active.begin(), active.end(), [](const Edge* e) { return e->vertical; });
    if (allVertical) {
      runEnd = next < edges.size() ? edges[next].firstRow - 1 : bounds.y2 - 1;
      for (const Edge* e : active) runEnd = std::min(runEnd, e->lastRow);
    }
    crossings.clear();
    double centre = y + 0.5;
    for (const Edge* e : active) {
      double x = e->vertical ? e->x0 : e->x0 + (centre - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
      crossings.push_back({x, e->dir});
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    spans.clear();
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += fillMode == WINDING ? crossings[i].dir : 1;
      bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
      if (!inside) continue;
      // Both ends round the same way, so shapes sharing a side neither overlap nor leave a gap.
      // Crossings at 1.5 and 4.2 give 1 and 4, that is columns 1 to 3.
      long long x1 = std::max<long long>(FirstCentreAtOrAfter(crossings[i].x), bounds.x1);
      long long x2 = std::min<long long>(FirstCentreAtOrAfter(crossings[i + 1].x), bounds.x2);
      if (x1 >= x2) continue;
      // Touching spans are joined so that equal rows compare equal below.
      if (!spans.empty() && spans.back().second >= x1)
        spans.back().second = std::max<int>(spans.back().second, static_cast<int>(x2));
      else
        spans.emplace_back(static_cast<int>(x1), static_cast<int>(x2));
    }
    if (spans != previous) {
      flush(y);
      previous = spans;
      previousTop = y;
    }
    rowEnd = runEnd + 1;
    y = runEnd + 1;
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->lastRow < y; }),
                 active.end());
    if (y >= bounds.y2) break;
  }
  flush(rowEnd);
  if (!boxes.empty()) {
    // init_rects sets the region up afresh, so the old contents are released first.
    pixman_region32_fini(out);
    pixman_region32_init_rects(out, boxes.data(), static_cast<int>(boxes.size()));
  }
}

}  // namespace kestu
