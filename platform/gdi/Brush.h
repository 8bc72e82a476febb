/*
 * Declares the stock object indices and the brush type behind an HBRUSH, which is a colour plus a
 * flag for painting nothing.
 */
#pragma once
// Solid brushes, the hollow brush and the stock objects.

#include "platform/base/Types.h"
#include "platform/gdi/GdiObject.h"

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
// Same index, so both names yield the same cached object.
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int DEFAULT_GUI_FONT = 17;
// The highest index: GetStockObject sizes its table from it and refuses anything above.
inline constexpr int DC_BRUSH = 18;

HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int index);

namespace kestu {

class BrushObject : public GdiObject {
 public:
  static constexpr GdiKind kKind = GdiKind::Brush;
  BrushObject(COLORREF color, bool hollow) : GdiObject(kKind), m_crColor(color), m_bHollow(hollow) {}
  // Creation through CreateSolidBrush leaves the top byte zero.
  COLORREF m_crColor;  // fill colour
  bool m_bHollow;      // paints nothing
};

}  // namespace kestu
