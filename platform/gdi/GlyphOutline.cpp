/*
 * Answers outline queries: it loads a glyph's unhinted outline from the DC's font, applies the
 * caller's matrix, then reports metrics or writes the contours as polygon records. The matrix goes
 * on first, so measuring and walking both see transformed 26.6 coordinates. WalkContour turns each
 * contour into a ContourWriter that keeps its records in memory, so the total size is known before
 * the buffer is touched.
 */
#include "platform/gdi/GlyphOutline.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/FontSet.h"

#include FT_OUTLINE_H

#include <cmath>
#include <cstring>
#include <vector>

namespace kestu {
namespace {

struct Vec {
  long x, y;  // 26.6
};

Vec Mid(Vec a, Vec b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Builds the records of one contour in memory.
class ContourWriter {
 public:
  // The start point goes into the polygon header, not into a record.
  explicit ContourWriter(Vec start) : m_start(start) {}
  void Line(Vec to) { Add(TT_PRIM_LINE, {to}); }
  // A quadratic piece; continued pieces share the implied on-curve midpoint with the previous one.
  void Quad(Vec control, Vec to, bool continued) {
    // An on-curve point midway between two controls is implied by the format, so the stored
    // midpoint is replaced: {c1, mid} becomes {c1, c2, to}.
    if (continued && !m_records.empty() && m_records.back().type == TT_PRIM_QSPLINE) {
      m_records.back().points.back() = control;
      m_records.back().points.push_back(to);
      return;
    }
    Add(TT_PRIM_QSPLINE, {control, to});
  }
  // A cubic piece, approximated by quadratics within an eighth of a pixel.
  void Cubic(Vec p0, Vec c1, Vec c2, Vec p3, int depth = 0) {
    // The gap between a cubic and its single quadratic is measured from the cubic's third
    // difference. A difference of 1000 gives 48.1, above 8 (an eighth of a pixel in 26.6), so it
    // splits; each half has 125, giving 6.0, and is accepted. The depth limit caps one cubic at 64
    // pieces.
    double ex = p3.x - 3.0 * c2.x + 3.0 * c1.x - p0.x, ey = p3.y - 3.0 * c2.y + 3.0 * c1.y - p0.y;
    double error = std::sqrt(3.0) / 36.0 * std::hypot(ex, ey);
    if (error <= 8.0 || depth >= 6) {
      Vec control{std::lround((3.0 * (c1.x + c2.x) - p0.x - p3.x) / 4.0),
                  std::lround((3.0 * (c1.y + c2.y) - p0.y - p3.y) / 4.0)};
      Add(TT_PRIM_QSPLINE, {control, p3});
      return;
    }
    // Halves the curve by repeated midpoints; m lies on the curve and joins the two halves.
    Vec a = Mid(p0, c1), b = Mid(c1, c2), c = Mid(c2, p3), ab = Mid(a, b), bc = Mid(b, c), m = Mid(ab, bc);
    Cubic(p0, a, ab, m, depth + 1);
    Cubic(m, bc, c, p3, depth + 1);
  }
  size_t Size() const {
    size_t size = sizeof(TTPOLYGONHEADER);
    // Each record takes 4 bytes for type and count, then its points. This must match what Write
    // puts out, since callers size the buffer and step through it by Size.
    for (const auto& r : m_records) size += 4 + sizeof(POINTFX) * r.points.size();
    return size;
  }
  // Needs Size() bytes at out; copying with memcpy means the buffer need not be aligned.
  void Write(unsigned char* out) const {
    TTPOLYGONHEADER header{static_cast<DWORD>(Size()), TT_POLYGON_TYPE, Fx(m_start)};
    std::memcpy(out, &header, sizeof header);
    out += sizeof header;
    for (const auto& r : m_records) {
      WORD head[2] = {r.type, static_cast<WORD>(r.points.size())};
      std::memcpy(out, head, 4);
      out += 4;
      for (Vec p : r.points) {
        POINTFX fx = Fx(p);
        std::memcpy(out, &fx, sizeof fx);
        out += sizeof fx;
      }
    }
  }

 private:
  struct Record {
    WORD type;
    std::vector<Vec> points;
  };
  // Consecutive lines join into one polyline record. Splines are not joined here, because only
  // Quad knows whether the point between two pieces is implied.
  void Add(WORD type, std::vector<Vec> points) {
    if (!m_records.empty() && m_records.back().type == type && type == TT_PRIM_LINE) {
      m_records.back().points.push_back(points.front());
      return;
    }
    m_records.push_back({type, std::move(points)});
  }
  static POINTFX Fx(Vec v) {
    auto fixed = [](long value) {
      // 96 (1.5 pixels) becomes 98304, split into value 1 and fract 0x8000; -32 becomes value -1
      // with fract 0x8000, as the fraction always counts upwards.
      auto raw = static_cast<std::int32_t>(value * 1024);  // 26.6 to 16.16
      return FIXED{static_cast<WORD>(raw & 0xFFFF), static_cast<short>(raw >> 16)};
    };
    return POINTFX{fixed(v.x), fixed(v.y)};
  }
  Vec m_start;
  std::vector<Record> m_records;
};

// Walks one FreeType contour (on-curve, conic and cubic points) into records.
ContourWriter WalkContour(const FT_Outline& outline, int first, int last) {
  int n = last - first + 1;
  // Indices wrap round the contour, so the walk may start anywhere and look ahead past the last
  // point.
  auto point = [&](int k) { const FT_Vector& v = outline.points[first + (k % n + n) % n]; return Vec{v.x, v.y}; };
  auto tag = [&](int k) { return FT_CURVE_TAG(outline.tags[first + (k % n + n) % n]); };
  int s = 0;
  while (s < n && tag(s) != FT_CURVE_TAG_ON) ++s;
  Vec start;
  int from;
  if (s == n) {  // every point is a conic control: start between the last and the first
    start = Mid(point(n - 1), point(0));
    from = 0;
  } else {
    start = point(s);
    from = s + 1;
  }
  ContourWriter writer(start);
  Vec current = start;
  // havePending marks a control still waiting for its end point; afterMid says the previous piece
  // ended on an implied midpoint, so the next one continues its record.
  bool havePending = false, afterMid = false;
  Vec pending{};
  // Every point once; with an on-curve start the walk ends on the start point again.
  for (int k = 0; k < n; ++k) {
    int i = from + k;
    Vec p = point(i);
    switch (tag(i)) {
      case FT_CURVE_TAG_ON:
        if (havePending)
          writer.Quad(pending, p, afterMid);
        else
          writer.Line(p);
        havePending = afterMid = false;
        current = p;
        break;
      case FT_CURVE_TAG_CONIC:
        // Two controls in a row imply an on-curve point halfway: (0,0) and (64,32) give (32,16).
        if (havePending) {
          Vec mid = Mid(pending, p);
          writer.Quad(pending, mid, afterMid);
          afterMid = true;
          current = mid;
        }
        pending = p;
        havePending = true;
        break;
      default: {  // cubic: two controls, then an on-curve point
        Vec c1 = p, c2 = point(i + 1), to = point(i + 2);
        writer.Cubic(current, c1, c2, to);
        current = to;
        // Skips the second control and the end point, which were used here.
        k += 2;
        break;
      }
    }
  }
  // When no point is on the curve, the last control is still waiting here and closes the contour
  // to the computed start.
  if (havePending) writer.Quad(pending, start, afterMid);
  return writer;
}

}  // namespace
}  // namespace kestu

using namespace kestu;

DWORD GetGlyphOutline(HDC handle, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, void* buffer,
                      const MAT2* transform) {
  DeviceContext* dc = LookupDC(handle);
  UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (!dc || !transform || (kind != GGO_NATIVE && kind != GGO_METRICS)) return GDI_ERROR;
  FontSet& set = dc->m_state.m_pFont->Faces();
  GlyphSource source;
  // A glyph index means something only within one face, so the face that supplies the space is
  // used and ch is passed on as the index.
  if (format & GGO_GLYPH_INDEX)
    source = GlyphSource{set.Find(U' ').face, ch};
  else
    source = set.Find(static_cast<char32_t>(ch));
  if (!source.face) return GDI_ERROR;
  FT_Glyph_Metrics ftMetrics{};
  FT_Outline* outline = source.face->LoadOutline(source.index, &ftMetrics);
  if (!outline) return GDI_ERROR;
  // FT_Matrix is ordered xx, xy, yx, yy, which is why eM21 comes second. Value 1 with fract 0x8000
  // gives 98304, or 1.5 in 16.16.
  FT_Matrix m{static_cast<FT_Fixed>(transform->eM11.value * 65536 + transform->eM11.fract),
              static_cast<FT_Fixed>(transform->eM21.value * 65536 + transform->eM21.fract),
              static_cast<FT_Fixed>(transform->eM12.value * 65536 + transform->eM12.fract),
              static_cast<FT_Fixed>(transform->eM22.value * 65536 + transform->eM22.fract)};
  FT_Outline_Transform(outline, &m);

  if (metrics) {
    // The advance was copied before the outline was transformed, so it needs the matrix applied
    // separately.
    FT_Vector advance{ftMetrics.horiAdvance, 0};
    FT_Vector_Transform(&advance, &m);
    GLYPHMETRICS gm{};
    gm.gmCellIncX = static_cast<short>((advance.x + 32) >> 6);
    gm.gmCellIncY = static_cast<short>((advance.y + 32) >> 6);
    if (outline->n_points > 0) {
      FT_BBox box;
      FT_Outline_Get_CBox(outline, &box);
      // Grows the box outwards to whole pixels: xMin 70 and xMax 130 give left 1 and right 3. The
      // control box also takes in off-curve points, so it can exceed the ink.
      long left = box.xMin >> 6, right = (box.xMax + 63) >> 6, bottom = box.yMin >> 6, top = (box.yMax + 63) >> 6;
      gm.gmBlackBoxX = static_cast<UINT>(std::max(1L, right - left));
      gm.gmBlackBoxY = static_cast<UINT>(std::max(1L, top - bottom));
      gm.gmptGlyphOrigin = POINT{static_cast<LONG>(left), static_cast<LONG>(top)};
    } else {
      // A glyph without points, such as a space, reports a 1 by 1 box and keeps its advance.
      gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
    }
    *metrics = gm;
  }
  if (kind == GGO_METRICS) return 0;

  std::vector<ContourWriter> contours;
  size_t total = 0;
  for (int c = 0, first = 0; c < outline->n_contours; ++c) {
    int last = outline->contours[c];
    // Skips contours with no points or with an end beyond the outline; first still moves on.
    if (last >= first && last < outline->n_points) {
      contours.push_back(WalkContour(*outline, first, last));
      total += contours.back().Size();
    }
    first = last + 1;
  }
  // With no buffer this is a size query, answered after the metrics are filled in; a buffer that
  // is too small fails before anything is written to it.
  if (!buffer || bufferSize == 0) return static_cast<DWORD>(total);
  if (bufferSize < total) return GDI_ERROR;
  auto* out = static_cast<unsigned char*>(buffer);
  for (const ContourWriter& contour : contours) {
    contour.Write(out);
    out += contour.Size();
  }
  return static_cast<DWORD>(total);
}
