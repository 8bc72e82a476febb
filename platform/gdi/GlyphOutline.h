#pragma once
// Glyph outlines in the native form: per contour a polygon header, then line and quadratic spline records.
// Coordinates are 16.16 fixed point in pixels, y up, relative to the pen position on the baseline.

#include "platform/base/Types.h"

struct FIXED {
  WORD fract;
  short value;
};
struct POINTFX {
  FIXED x;
  FIXED y;
};
struct TTPOLYGONHEADER {
  DWORD cb;  // bytes of this contour, header included
  DWORD dwType;
  POINTFX pfxStart;
};
struct TTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
};
struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};
struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  short gmCellIncX;
  short gmCellIncY;
};

inline constexpr UINT GGO_METRICS = 0;
inline constexpr UINT GGO_NATIVE = 2;
inline constexpr UINT GGO_GLYPH_INDEX = 0x80;
inline constexpr UINT GGO_UNHINTED = 0x100;
inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

// GGO_NATIVE: with no buffer, the bytes needed; otherwise the bytes written (GDI_ERROR when too small).
// GGO_METRICS: fills the metrics only. Outlines of CFF faces come as quadratic splines too.
DWORD GetGlyphOutline(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, void* buffer,
                      const MAT2* transform);

inline FIXED FixedFromDouble(double v) {
  auto raw = static_cast<std::int32_t>(v * 65536.0);
  return FIXED{static_cast<WORD>(raw & 0xFFFF), static_cast<short>(raw >> 16)};
}
inline double DoubleFromFixed(FIXED f) { return f.value + f.fract / 65536.0; }
