#pragma once
// Solid pens of a width, and the null pen.

#include "platform/base/Types.h"
#include "platform/gdi/GdiObject.h"

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

// Other styles draw as solid lines.
HPEN CreatePen(int style, int width, COLORREF color);

namespace kestu {

class PenObject : public GdiObject {
 public:
  static constexpr GdiKind kKind = GdiKind::Pen;
  PenObject(int style, int width, COLORREF color) : GdiObject(kKind), m_nStyle(style), m_nWidth(width), m_crColor(color) {}
  int m_nStyle;        // PS_SOLID or PS_NULL (others draw solid)
  int m_nWidth;        // line width in pixels, at least 1
  COLORREF m_crColor;  // line colour
};

}  // namespace kestu
