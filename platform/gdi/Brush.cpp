/*
 * Creates brushes and pens and hands them out as registered handles. Stock objects are built on
 * first request and cached by index, so repeated calls return the same handle.
 */
#include "platform/gdi/Brush.h"

#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"

#include <algorithm>

using namespace kestu;

HBRUSH CreateSolidBrush(COLORREF color) {
  // Only the low 24 bits of a COLORREF are colour; the top byte is dropped.
  return static_cast<HBRUSH>(RegisterObject(new BrushObject(color & 0xFFFFFF, false)));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // A width of zero or less becomes 1.
  return static_cast<HPEN>(RegisterObject(new PenObject(style, std::max(width, 1), color & 0xFFFFFF)));
}

HGDIOBJ GetStockObject(int index) {
  static HGDIOBJ s_stock[DC_BRUSH + 1] = {};
  if (index < 0 || index > DC_BRUSH) return nullptr;
  if (s_stock[index]) return s_stock[index];
  GdiObject* object = nullptr;
  switch (index) {
    case WHITE_BRUSH: object = new BrushObject(RGB(255, 255, 255), false); break;
    case LTGRAY_BRUSH: object = new BrushObject(RGB(192, 192, 192), false); break;
    case GRAY_BRUSH: object = new BrushObject(RGB(128, 128, 128), false); break;
    case DKGRAY_BRUSH: object = new BrushObject(RGB(64, 64, 64), false); break;
    case BLACK_BRUSH: object = new BrushObject(RGB(0, 0, 0), false); break;
    case NULL_BRUSH: object = new BrushObject(0, true); break;
    case WHITE_PEN: object = new PenObject(PS_SOLID, 1, RGB(255, 255, 255)); break;
    case BLACK_PEN: object = new PenObject(PS_SOLID, 1, RGB(0, 0, 0)); break;
    case NULL_PEN: object = new PenObject(PS_NULL, 1, 0); break;
    case DEFAULT_GUI_FONT: object = NewDefaultFont(); break;
    // An index in range without a case, such as 9, gives null and leaves its slot empty.
    default: return nullptr;
  }
  // The stock mark is set before the object gets a handle that callers can see.
  object->m_bStock = true;
  s_stock[index] = RegisterObject(object);
  return s_stock[index];
}
