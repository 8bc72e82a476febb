/*
 * Turns cursor moves, paging and resizing into changes of the top row index, then has the subclass
 * draw the result. Layout supplies the slot rectangles and the page size, and RowCount the number
 * of rows. After the top changes, the visible count is recomputed before drawing, since single-row
 * redraws depend on it. Until a layout has produced slots, downward scrolling does nothing and no
 * point hits a slot.
 */
#include "toolkit/CEkEasyRows.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>

CEkEasyRows::CEkEasyRows()
    : m_bParentBack(0),
      m_crRowText(0xFFFFFF),
      m_hbrRow(CreateSolidBrush(0xFF7F7F)),
      m_crCursorText(0x00CCFF),
      m_hbrCursor(CreateSolidBrush(0x756549)),
      m_bHideCursor(0),
      m_nRowHeight(24),
      m_nVisibleRows(0),
      m_nTop(0),
      m_nMark(-1),
      m_nCursor(-1),
      m_nPageSlots(0),
      m_nMarquee(0),
      m_rcSlots{} {}

CEkEasyRows::~CEkEasyRows() {
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(m_hbrRow), static_cast<HGDIOBJ>(m_hbrCursor), static_cast<HGDIOBJ>(m_hFont)})
    if (object) DeleteObject(object);
}

void CEkEasyRows::ReplaceBrush(HBRUSH& hBrush, COLORREF color) {
  if (hBrush) DeleteObject(hBrush);
  hBrush = CreateSolidBrush(color);
}

void CEkEasyRows::SetCursorColors(COLORREF crText, COLORREF crBack) {
  m_crCursorText = crText;
  ReplaceBrush(m_hbrCursor, crBack);
}

// With 25 rows, 10 slots and top 20 this gives 5; a top beyond the rows gives 0.
void CEkEasyRows::UpdateVisibleRows() { m_nVisibleRows = std::clamp(RowCount() - m_nTop, 0, m_nPageSlots); }

// Steps back by whole pages: with 10 slots and top 20, shrinking to 20 rows moves the top to 10.
// The step is at least one, so the loop ends even when there are no slots.
void CEkEasyRows::ClampTop() {
  while (m_nTop > 0 && m_nTop >= RowCount()) m_nTop = std::max(0, m_nTop - std::max(1, m_nPageSlots));
  UpdateVisibleRows();
}

void CEkEasyRows::Move(int x, int y, int width, int height) {
  const int before = m_nVisibleRows;
  CEkEasyWnd::Move(x, y, width, height);
  Layout();
  // Applies only when rows have just become visible, so later resizes leave the user's scroll
  // position alone. With top 0, cursor 12 and 5 visible rows, the top becomes 8.
  if (before == 0 && m_nVisibleRows > 0 && m_nCursor >= m_nTop + m_nVisibleRows) {
    m_nTop = m_nCursor - m_nVisibleRows + 1;
    UpdateVisibleRows();
  }
}

void CEkEasyRows::RedrawIfVisible(HWND hWnd, HDC hDC, int index) {
  if (index >= m_nTop && index < m_nTop + m_nVisibleRows) DrawRow(hWnd, hDC, index);
}

int CEkEasyRows::SetCursor(HWND hWnd, HDC hDC, int index, BOOL redraw) {
  if (index < 0 || index >= RowCount()) return -1;
  m_nMarquee = 0;
  const int old = m_nCursor;
  m_nCursor = index;
  if (index < m_nTop) {
    m_nTop = index;
    UpdateVisibleRows();
    if (redraw == 1) Draw(hWnd, hDC);
  } else if (index >= m_nTop + m_nPageSlots) {
    if (m_nVisibleRows > 0) m_nTop = index - m_nVisibleRows + 1;
    UpdateVisibleRows();
    if (redraw == 1) Draw(hWnd, hDC);
  } else if (redraw == 1) {
    if (old != index) RedrawIfVisible(hWnd, hDC, old);
    RedrawIfVisible(hWnd, hDC, index);
  }
  return m_nCursor;
}

BOOL CEkEasyRows::PageUp(HWND hWnd, HDC hDC) {
  if (m_nTop <= 0) return 0;
  m_nTop = std::max(0, m_nTop - m_nPageSlots);
  UpdateVisibleRows();
  Draw(hWnd, hDC);
  return 1;
}

BOOL CEkEasyRows::PageDown(HWND hWnd, HDC hDC) {
  if (m_nPageSlots <= 0 || m_nTop + m_nPageSlots >= RowCount()) return 0;
  m_nTop += m_nPageSlots;
  UpdateVisibleRows();
  Draw(hWnd, hDC);
  return 1;
}

BOOL CEkEasyRows::LineUp(HWND hWnd, HDC hDC) {
  if (m_nTop <= 0) return 0;
  --m_nTop;
  UpdateVisibleRows();
  Draw(hWnd, hDC);
  return 1;
}

BOOL CEkEasyRows::LineDown(HWND hWnd, HDC hDC) {
  if (m_nPageSlots <= 0 || m_nTop + m_nPageSlots >= RowCount()) return 0;
  ++m_nTop;
  UpdateVisibleRows();
  Draw(hWnd, hDC);
  return 1;
}

int CEkEasyRows::SlotAt(int x, int y, int count) const {
  for (int k = 0; k < count && k < m_nPageSlots; ++k) {
    const RECT& rc = m_rcSlots[k];
    // Right and bottom edges are exclusive, so a point on a shared border belongs to the lower
    // slot.
    if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) return k;
  }
  return -1;
}
