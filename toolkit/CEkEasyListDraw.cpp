// The list's layout, drawing, scrolling and hit tests; the row table is in CEkEasyList.cpp.
#include "toolkit/CEkEasyList.h"

#include "platform/base/WideText.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>

namespace {

// COLORREF keeps blue in the high byte, so 0xDEC485 is red 0x85, green 0xC4, blue 0xDE.
constexpr COLORREF kSeparatorLight = 0xDEC485;
constexpr COLORREF kSeparatorDark = 0x7E590A;

void VerticalLine(HDC hDC, int x, int top, int bottom, HBRUSH hBrush) {
  CEkRowPainter::Fill(hDC, RECT{x, top, x + 1, bottom}, hBrush);
}

}  // namespace

// The width follows the marker bitmap, so a marker image of another size moves the text and the
// hit areas along with it.
int CEkEasyList::MarkerWidth() const { return m_bMarkerColumn ? GetBitmapWidth(m_hBmpMarker) : 0; }

// Must add up the same columns that DrawSlot paints in front of the text, or hit tests would
// disagree with the picture. With check boxes and icons but no marker it gives 16 + 36 = 52.
int CEkEasyList::PrefixWidth() const {
  return MarkerWidth() + (m_bCheckColumn ? kCheckWidth : 0) + (m_bIconColumn ? kIconWidth : 0);
}

// Cuts the area below the header into whole rows only. With 100 pixels of height, a 20-pixel
// header and 24-pixel rows, slots start at 20, 44 and 68; a fourth would end at 116, so 8 pixels
// stay over for DrawList to fill. The kMaxRows limit equals kMaxSlots, which keeps the writes
// inside m_rcSlots.
void CEkEasyList::Layout() {
  // A row height below one pixel would never fill the list; one pixel keeps the layout finite.
  const int rowHeight = std::max(1, m_nRowHeight);
  int y = m_rcAbs.top + (m_bShowHeader ? std::max(0, m_nHeaderHeight) : 0);
  int slots = 0;
  while (slots < kMaxRows && y + rowHeight <= m_rcAbs.bottom) {
    m_rcSlots[slots++] = RECT{m_rcAbs.left, y, m_rcAbs.right, y + rowHeight};
    y += rowHeight;
  }
  m_nPageSlots = slots;
  // Has to come last, because the visible count is limited by the new m_nPageSlots.
  UpdateVisibleRows();
}

void CEkEasyList::Move(int x, int y, int width, int height) {
  const int before = m_nVisibleRows;
  CEkEasyWnd::Move(x, y, width, height);
  Layout();
  if (before == 0 && m_nVisibleRows > 0 && m_nCursor >= m_nTop + m_nVisibleRows)
    m_nTop = m_nCursor - m_nVisibleRows + 1;
  UpdateVisibleRows();
}

void CEkEasyList::Draw(HWND hWnd, HDC hDC) { DrawList(hWnd, hDC, 1); }

void CEkEasyList::DrawList(HWND hWnd, HDC hDC, int mode) {
  if (!IsShown()) return;
  CEkRowPainter::ScopedDC dc(hWnd, hDC);
  if (!dc) return;
  Layout();
  if (m_bShowHeader) DrawHeader(dc);
  // Slots past the last row are drawn too, which wipes rows that were shown there before.
  for (int k = 0; k < m_nPageSlots; ++k) DrawSlot(hWnd, dc, k, mode);
  const int below = m_nPageSlots > 0 ? m_rcSlots[m_nPageSlots - 1].bottom
                                     : m_rcAbs.top + (m_bShowHeader ? std::max(0, m_nHeaderHeight) : 0);
  CEkRowPainter::Background(this, hWnd, dc, RECT{m_rcAbs.left, std::max(below, m_rcAbs.top), m_rcAbs.right, m_rcAbs.bottom},
                            m_bParentBack, mode, m_hbrRow);
  CEkEasyWnd::Draw(hWnd, dc);
}

BOOL CEkEasyList::DrawRow(HWND hWnd, HDC hDC, int index) {
  // Tests against the page's slots, not the visible rows, so an index past the last row but still
  // on the page repaints its slot as empty.
  if (!IsShown() || index < m_nTop || index >= m_nTop + m_nPageSlots) return 0;
  CEkRowPainter::ScopedDC dc(hWnd, hDC);
  if (!dc) return 0;
  DrawSlot(hWnd, dc, index - m_nTop, 1);
  return 1;
}

void CEkEasyList::DrawHeader(HDC hDC) {
  // The header fills its whole slot, so no ancestor is asked to paint behind it.
  const RECT slot{m_rcAbs.left, m_rcAbs.top, m_rcAbs.right,
                  std::min(m_rcAbs.bottom, m_rcAbs.top + std::max(0, m_nHeaderHeight))};
  CEkRowPainter::Fill(hDC, slot, m_hbrHeader);
  // Titles start at the slot's left edge, so the first one also spans the marker, check-box and
  // icon columns, while row text begins after them.
  DrawTexts(hDC, slot, slot.left, m_pszColumnTitles, TRUE, FALSE);
}

void CEkEasyList::DrawSlot(HWND hWnd, HDC hDC, int slot, int mode) {
  const RECT rc = m_rcSlots[slot];
  const int index = m_nTop + slot;
  const Row* row = index < m_nCount ? &m_rows[index] : nullptr;
  const BOOL cursor = row && index == m_nCursor;
  // Hiding the cursor takes away only the fill. DrawTexts still receives cursor, so the text keeps
  // its cursor colour and marquee.
  const BOOL highlight = cursor && !m_bHideCursor;

  int left = rc.left;
  // Paints one prefix cell and moves left past it, so the calls must stay in marker, check, icon
  // order. The background goes first because the masked image is drawn over it. Cells are cut at
  // the slot's right edge.
  auto prefixCell = [&](int width) {
    const RECT cell{left, rc.top, std::min(left + width, rc.right), rc.bottom};
    CEkRowPainter::Background(this, hWnd, hDC, cell, m_bParentBack, mode, m_hbrRow);
    left = cell.right;
    return cell;
  };
  if (m_bMarkerColumn) {
    const RECT cell = prefixCell(MarkerWidth());
    if (row && index == m_nMark) m_painter.DrawMasked(hDC, cell, m_hBmpMarker, m_hBmpMarkerMask);
  }
  if (m_bCheckColumn) {
    const RECT cell = prefixCell(kCheckWidth);
    if (row) {
      if (row->m_bChecked)
        m_painter.DrawMasked(hDC, cell, m_hBmpChecked, m_hBmpCheckedMask);
      else
        m_painter.DrawMasked(hDC, cell, m_hBmpUnchecked, m_hBmpUncheckedMask);
    }
  }
  if (m_bIconColumn) {
    const RECT cell = prefixCell(kIconWidth);
    // -1 means no icon; the upper test keeps the index within the icons added so far.
    if (row && row->m_nIcon >= 0 && row->m_nIcon < m_nIconCount)
      m_painter.DrawMasked(hDC, cell, m_hIcons[row->m_nIcon], m_hIconMasks[row->m_nIcon]);
  }

  // The bottom pixel row is kept apart: grid mode puts its line there, and otherwise it stays
  // background, leaving a gap under the highlighted row.
  const RECT rest{left, rc.top, rc.right, rc.bottom - 1};
  const RECT bottomLine{left, rc.bottom - 1, rc.right, rc.bottom};
  if (m_bGridMode) {
    if (highlight)
      CEkRowPainter::Fill(hDC, rest, m_hbrCursor);
    else
      CEkRowPainter::Background(this, hWnd, hDC, rest, m_bParentBack, mode, m_hbrRow);
    CEkRowPainter::Fill(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, m_hbrLine);
    const BOOL hasPrefix = m_bMarkerColumn || m_bCheckColumn || (row && row->m_nIcon > 0);
    if (hasPrefix) VerticalLine(hDC, left, rc.top, rc.bottom, m_hbrLine);
  } else if (highlight) {
    CEkRowPainter::Fill(hDC, rest, m_hbrCursor);
    CEkRowPainter::Background(this, hWnd, hDC, bottomLine, m_bParentBack, mode, m_hbrRow);
  } else {
    CEkRowPainter::Background(this, hWnd, hDC, RECT{left, rc.top, rc.right, rc.bottom}, m_bParentBack, mode,
                              m_hbrRow);
  }
  if (row) DrawTexts(hDC, rc, left, row->m_pszTexts, FALSE, cursor);
}

// Column 0 starts after the prefix but ends where its width, counted from the slot's edge, puts
// it; the prefix therefore takes room from column 0 and later columns stay under their titles.
// With the slot at 10, a prefix of 52 and a width of 200, the cell runs from 66 to 210.
RECT CEkEasyList::TextCell(const RECT& slot, int textLeft, int column) const {
  const int offset = m_nColumnOffsets[column];
  return RECT{(column == 0 ? textLeft : slot.left) + offset + 4, slot.top,
              std::min(slot.left + offset + m_nColumnWidths[column], m_rcAbs.right), slot.bottom};
}

void CEkEasyList::DrawTexts(HDC hDC, const RECT& slot, int textLeft, WCHAR* const* texts, BOOL header, BOOL cursor) {
  const COLORREF color = header ? m_crHeaderText : cursor ? m_crCursorText : m_crRowText;
  for (int c = 0; c < m_nColumnCount; ++c) {
    // A width of zero or less hides the column, along with its text and its header separator.
    if (m_nColumnWidths[c] <= 0) continue;
    const RECT cell = TextCell(slot, textLeft, c);
    // Separators stand between columns, so the last column gets none.
    if (header && !m_bGridMode && c + 1 < m_nColumnCount) {
      HBRUSH light = CreateSolidBrush(kSeparatorLight), dark = CreateSolidBrush(kSeparatorDark);
      VerticalLine(hDC, cell.right + 3, slot.top + 3, slot.bottom - 4, light);
      VerticalLine(hDC, cell.right + 4, slot.top + 3, slot.bottom - 4, dark);
      DeleteObject(light);
      DeleteObject(dark);
    }
    if (!texts[c]) continue;
    const int format = m_nColumnFormats[c];
    // The right-align bit is tested first, so a format with both bits set is right-aligned.
    const UINT align = (format & 2) ? DT_RIGHT : (format & 1) ? DT_CENTER : DT_LEFT;
    // The header and the cursor row share one marquee counter across their columns; other rows
    // pass null.
    CEkRowPainter::DrawLine(hDC, m_hFont, cell, texts[c], color, align, (header || cursor) ? &m_nMarquee : nullptr);
  }
}

void CEkEasyList::RedrawIfVisible(HWND hWnd, HDC hDC, int index) {
  if (index >= m_nTop && index < m_nTop + m_nVisibleRows) DrawRow(hWnd, hDC, index);
}

int CEkEasyList::SetCursor(HWND hWnd, HDC hDC, int index, BOOL redraw) {
  if (index < 0 || index >= m_nCount) return -1;
  m_nMarquee = 0;
  const int old = m_nCursor;
  m_nCursor = index;
  if (index < m_nTop) {
    m_nTop = index;
    UpdateVisibleRows();
    if (redraw == 1) DrawList(hWnd, hDC, 1);
  } else if (index >= m_nTop + m_nPageSlots) {
    // With no visible rows the top stays as it is, and the first layout that shows rows brings the
    // cursor into view.
    if (m_nVisibleRows > 0) m_nTop = index - m_nVisibleRows + 1;
    UpdateVisibleRows();
    if (redraw == 1) DrawList(hWnd, hDC, 1);
  } else if (redraw == 1) {
    if (old != index) RedrawIfVisible(hWnd, hDC, old);
    RedrawIfVisible(hWnd, hDC, index);
  }
  return m_nCursor;
}

// An index past the rows changes nothing, and a negative one clears the mark without drawing; both
// return -1.
int CEkEasyList::SetMark(HWND hWnd, HDC hDC, int index, BOOL scroll) {
  if (index >= m_nCount) return -1;
  if (index < 0) {
    m_nMark = -1;
    return -1;
  }
  m_nMarquee = 0;
  const int old = m_nMark;
  m_nMark = index;
  if (index >= m_nTop && index < m_nTop + m_nVisibleRows) {
    // The old row is redrawn to remove its marker. An old mark of -1 lies below the top, so
    // RedrawIfVisible ignores it.
    if (old != index) RedrawIfVisible(hWnd, hDC, old);
    RedrawIfVisible(hWnd, hDC, index);
  } else if (scroll == 1) {
    // A row above the page becomes the top row and one below it becomes the last visible row: with
    // 10 visible rows, marking row 25 sets the top to 16.
    if (index < m_nTop)
      m_nTop = index;
    else if (m_nVisibleRows > 0)
      m_nTop = index - m_nVisibleRows + 1;
    UpdateVisibleRows();
    DrawList(hWnd, hDC, 1);
  } else {
    RedrawIfVisible(hWnd, hDC, old);
  }
  return m_nMark;
}

BOOL CEkEasyList::PageUp(HWND hWnd, HDC hDC) {
  if (m_nTop <= 0) return 0;
  m_nTop = std::max(0, m_nTop - m_nPageSlots);
  UpdateVisibleRows();
  DrawList(hWnd, hDC, 1);
  return 1;
}

BOOL CEkEasyList::PageDown(HWND hWnd, HDC hDC) {
  // The last page may be partly filled: 25 rows in 10 slots give tops 0, 10 and 20.
  if (m_nPageSlots <= 0 || m_nTop + m_nPageSlots >= m_nCount) return 0;
  m_nTop += m_nPageSlots;
  UpdateVisibleRows();
  DrawList(hWnd, hDC, 1);
  return 1;
}

BOOL CEkEasyList::LineUp(HWND hWnd, HDC hDC) {
  if (m_nTop <= 0) return 0;
  --m_nTop;
  UpdateVisibleRows();
  DrawList(hWnd, hDC, 1);
  return 1;
}

BOOL CEkEasyList::LineDown(HWND hWnd, HDC hDC) {
  if (m_nPageSlots <= 0 || m_nTop + m_nPageSlots >= m_nCount) return 0;
  ++m_nTop;
  UpdateVisibleRows();
  DrawList(hWnd, hDC, 1);
  return 1;
}

int CEkEasyList::SlotAt(int x, int y) const {
  for (int k = 0; k < m_nPageSlots; ++k) {
    const RECT& rc = m_rcSlots[k];
    if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) return k;
  }
  return -1;
}

int CEkEasyList::HitSlot(int x, int y) const {
  const int slot = SlotAt(x, y);
  // The first pixel after the prefix counts as text; HitPrefix uses the opposite test, so no point
  // belongs to both.
  if (slot < 0 || x < m_rcSlots[slot].left + PrefixWidth()) return -1;
  return m_nTop + slot;
}

int CEkEasyList::HitRow(int x, int y) const {
  const int index = HitSlot(x, y);
  // A miss arrives as -1, passes the comparison and is returned unchanged.
  return index < m_nCount ? index : -1;
}

int CEkEasyList::HitPrefix(int x, int y) const {
  const int slot = SlotAt(x, y);
  if (slot < 0 || x >= m_rcSlots[slot].left + PrefixWidth() || m_nTop + slot >= m_nCount) return -1;
  return m_nTop + slot;
}

BOOL CEkEasyList::CursorTextScrolls(HWND, int row) {
  // The range test also rejects a cursor of -1 before it can index m_rows or m_rcSlots.
  if (row != m_nCursor || row < m_nTop || row >= m_nTop + m_nVisibleRows || m_nColumnCount <= 0) return FALSE;
  const WCHAR* text = m_rows[row].m_pszTexts[0];
  if (kestu::WideLength(text) == 0) return FALSE;
  const RECT& slot = m_rcSlots[row - m_nTop];
  // Uses the same cell as DrawTexts, so the width measured is the width drawn. Only column 0 is
  // considered.
  const RECT cell = TextCell(slot, slot.left + PrefixWidth(), 0);
  return m_painter.IsWider(m_hFont, text, cell.right - cell.left);
}
