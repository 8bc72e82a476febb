// The caption frame's text: lines laid out at the bottom of the window, and each glyph's native outline
// drawn as polygons or added to the window region.
#include "frames/CWFrameCaption.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const WCHAR kSpace[] = u" ";

// A 16.16 coordinate in whole pixels: the integer part, one more from a half up.
LONG RoundFixed(double value) { return static_cast<LONG>(std::floor(value + 0.5)); }

double Coordinate(FIXED f) { return DoubleFromFixed(f); }

struct Contour {
  std::vector<POINT> points;  // polygon vertices in window coordinates
  RECT box;                   // their bounding box, right and bottom inclusive
  bool hole;                  // lies inside an earlier contour's box
};

bool StrictlyInside(const RECT& inner, const RECT& outer) {
  return inner.left > outer.left && inner.top > outer.top && inner.right < outer.right && inner.bottom < outer.bottom;
}

// Reads the native outline into contours of polygon vertices: quadratic splines are split at the midpoints
// between their off-curve points and each piece is given as the three control points of its cubic form.
std::vector<Contour> ReadContours(const BYTE* pOutline, DWORD size, int x, int baseline) {
  std::vector<Contour> contours;
  auto toWindow = [&](double gx, double gy) { return POINT{x + RoundFixed(gx), baseline - RoundFixed(gy)}; };
  DWORD offset = 0;
  while (offset + sizeof(TTPOLYGONHEADER) <= size) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, pOutline + offset, sizeof header);
    if (header.cb < sizeof header || offset + header.cb > size) break;
    Contour contour{};
    const double sx = Coordinate(header.pfxStart.x), sy = Coordinate(header.pfxStart.y);
    double cx = sx, cy = sy;
    contour.points.push_back(toWindow(sx, sy));
    DWORD at = offset + sizeof header;
    const DWORD end = offset + header.cb;
    while (at + 4 <= end) {
      WORD type, count;
      std::memcpy(&type, pOutline + at, 2);
      std::memcpy(&count, pOutline + at + 2, 2);
      const DWORD pointsAt = at + 4;
      if (pointsAt + count * sizeof(POINTFX) > end) break;
      auto point = [&](int i, double* px, double* py) {
        POINTFX p;
        std::memcpy(&p, pOutline + pointsAt + i * sizeof(POINTFX), sizeof p);
        *px = Coordinate(p.x);
        *py = Coordinate(p.y);
      };
      if (type == TT_PRIM_LINE) {
        for (int i = 0; i < count; ++i) {
          point(i, &cx, &cy);
          contour.points.push_back(toWindow(cx, cy));
        }
      } else if (type == TT_PRIM_QSPLINE) {
        for (int i = 0; i + 1 < count; ++i) {
          double ox, oy, nx, ny;
          point(i, &ox, &oy);
          point(i + 1, &nx, &ny);
          if (i + 2 < count) {
            nx = (ox + nx) / 2;
            ny = (oy + ny) / 2;
          }
          contour.points.push_back(toWindow(cx + 2 * (ox - cx) / 3, cy + 2 * (oy - cy) / 3));
          contour.points.push_back(toWindow(nx + (ox - nx) / 3, ny + (oy - ny) / 3));
          contour.points.push_back(toWindow(nx, ny));
          cx = nx;
          cy = ny;
        }
      }
      at = pointsAt + count * sizeof(POINTFX);
    }
    if (cx != sx || cy != sy) contour.points.push_back(contour.points.front());
    offset = end;
    if (contour.points.size() < 3) continue;
    contour.box = RECT{contour.points[0].x, contour.points[0].y, contour.points[0].x, contour.points[0].y};
    for (const POINT& p : contour.points) {
      contour.box.left = std::min(contour.box.left, p.x);
      contour.box.top = std::min(contour.box.top, p.y);
      contour.box.right = std::max(contour.box.right, p.x);
      contour.box.bottom = std::max(contour.box.bottom, p.y);
    }
    contours.push_back(std::move(contour));
  }
  // Containing boxes first; a box strictly inside an earlier one is a hole of it.
  std::stable_sort(contours.begin(), contours.end(), [](const Contour& a, const Contour& b) { return StrictlyInside(b.box, a.box); });
  for (size_t i = 0; i < contours.size(); ++i)
    for (size_t j = 0; j < i && !contours[i].hole; ++j)
      if (StrictlyInside(contours[i].box, contours[j].box)) contours[i].hole = true;
  return contours;
}

}  // namespace

void CWFrameCaption::LayoutCaptionLines(HDC hDC, const RECT& rcArea, HRGN hRegion) {
  HGDIOBJ hOldFont = m_hCaptionFont ? SelectObject(hDC, m_hCaptionFont) : nullptr;
  const int width = rcArea.right - rcArea.left, height = rcArea.bottom - rcArea.top;
  std::vector<CaptionLine> lines;
  int totalHeight = 0;
  const WCHAR* p = m_pszText;
  while (p && *p && static_cast<int>(lines.size()) < kCaptionMaxLines) {
    int candidate = 0;
    while (p[candidate] && p[candidate] != '\n') ++candidate;
    SIZE extent{};
    CaptionLine line{};
    if (candidate == 0) {
      GetTextExtentPoint32(hDC, kSpace, 1, &extent);
      line = CaptionLine{kSpace, 1, static_cast<int>(extent.cy)};
    } else {
      // Shortened until it fits; a single character wider than the window keeps a line to itself. Widths
      // grow with the length, so a search finds the same length as shortening one character at a time.
      int length = candidate;
      GetTextExtentPoint32(hDC, p, length, &extent);
      if (extent.cx > width) {
        int fits = 1, tooWide = candidate;
        while (tooWide - fits > 1) {
          const int middle = fits + (tooWide - fits) / 2;
          GetTextExtentPoint32(hDC, p, middle, &extent);
          (extent.cx <= width ? fits : tooWide) = middle;
        }
        length = fits;
        if (length > 1 && p[length - 1] >= 0xD800 && p[length - 1] <= 0xDBFF) --length;
        GetTextExtentPoint32(hDC, p, length, &extent);
      }
      line = CaptionLine{p, length, static_cast<int>(extent.cy)};
    }
    p += line.pStart == kSpace ? 0 : line.length;
    if (*p == '\n') ++p;
    totalHeight += line.height + 2 * m_iThickness;
    lines.push_back(line);
  }
  if (!lines.empty()) {
    // The block sits at the bottom of the window.
    int y = height - totalHeight - lines.back().height / 2;
    for (const CaptionLine& line : lines) {
      SIZE extent{};
      GetTextExtentPoint32(hDC, line.pStart, line.length, &extent);
      const int x = std::max(0, width / 2 - static_cast<int>(extent.cx) / 2);
      // Glyphs hang from the line's bottom by less than a line; lines that end above the window show nothing.
      if (y + 2 * line.height + m_iThickness >= 0) DrawGlyphLine(hDC, rcArea.left + x, rcArea.top + y, line, hRegion);
      y += line.height;
    }
  }
  if (hOldFont) SelectObject(hDC, hOldFont);
}

void CWFrameCaption::DrawGlyphLine(HDC hDC, int x, int y, const CaptionLine& line, HRGN hRegion) {
  static const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  const int baseline = y + line.height;
  std::vector<BYTE> outline;
  int pen = x;
  for (int i = 0; i < line.length; ++i) {
    // A character outside the basic plane is two units measured and drawn as one.
    const bool pair = i + 1 < line.length && line.pStart[i] >= 0xD800 && line.pStart[i] <= 0xDBFF && line.pStart[i + 1] >= 0xDC00 &&
                      line.pStart[i + 1] <= 0xDFFF;
    const int units = pair ? 2 : 1;
    const UINT ch = pair ? 0x10000 + ((line.pStart[i] - 0xD800) << 10) + (line.pStart[i + 1] - 0xDC00) : line.pStart[i];
    SIZE advance{};
    GetTextExtentPoint32(hDC, line.pStart + i, units, &advance);
    if (ch != ' ') {
      GLYPHMETRICS metrics{};
      const DWORD size = GetGlyphOutline(hDC, ch, GGO_NATIVE, &metrics, 0, nullptr, &kIdentity);
      if (size != GDI_ERROR && size > 0) {
        outline.resize(size);
        if (GetGlyphOutline(hDC, ch, GGO_NATIVE, &metrics, size, outline.data(), &kIdentity) != GDI_ERROR)
          DrawGlyphOutline(hDC, outline.data(), size, pen, baseline, hRegion);
      }
    }
    pen += advance.cx;
    i += units - 1;
  }
}

void CWFrameCaption::DrawGlyphOutline(HDC hDC, const BYTE* pOutline, DWORD size, int x, int baseline, HRGN hRegion) {
  const std::vector<Contour> contours = ReadContours(pOutline, size, x, baseline);
  const int t = m_iThickness;
  const POINT offsets[8] = {{-t, 0}, {t + 1, 0}, {0, -t}, {0, t + 1}, {-t, -t}, {t, -t}, {-t, t}, {t, t}};
  if (!hRegion) {
    HPEN hPen = CreatePen(PS_SOLID, 1, m_crText);
    HBRUSH hText = CreateSolidBrush(m_crText), hBand = CreateSolidBrush(m_crOutline);
    HGDIOBJ hOldPen = SelectObject(hDC, hPen);
    HGDIOBJ hOldBrush = SelectObject(hDC, hText);
    for (const Contour& contour : contours) {
      SelectObject(hDC, contour.hole ? hBand : hText);
      Polygon(hDC, contour.points.data(), static_cast<int>(contour.points.size()));
    }
    SelectObject(hDC, hOldBrush);
    SelectObject(hDC, hOldPen);
    DeleteObject(hPen);
    DeleteObject(hText);
    DeleteObject(hBand);
    return;
  }
  // The letter grown by t in every direction, its holes shrunk by t: the polygon moved by eight offsets,
  // united for an outer contour and intersected for a hole. The polygon is scanned once and moved.
  HRGN hMoved = CreateRectRgn(0, 0, 0, 0);
  HRGN hShape = CreateRectRgn(0, 0, 0, 0);
  for (const Contour& contour : contours) {
    HRGN hPolygon = CreatePolygonRgn(contour.points.data(), static_cast<int>(contour.points.size()), WINDING);
    if (!hPolygon) continue;
    if (contour.hole)
      SetRectRgn(hShape, contour.box.left, contour.box.top, contour.box.right + 1, contour.box.bottom + 1);
    else
      SetRectRgn(hShape, 0, 0, 0, 0);
    for (const POINT& offset : offsets) {
      CombineRgn(hMoved, hPolygon, nullptr, RGN_COPY);
      OffsetRgn(hMoved, offset.x, offset.y);
      CombineRgn(hShape, hShape, hMoved, contour.hole ? RGN_AND : RGN_OR);
    }
    CombineRgn(hRegion, hRegion, hShape, contour.hole ? RGN_DIFF : RGN_OR);
    DeleteObject(hPolygon);
  }
  DeleteObject(hShape);
  DeleteObject(hMoved);
}
