/*
 * Keeps a table of text rows with one cursor row and one marked row, and draws it as a header over
 * fixed-height slots. Layout turns the widget's rectangle into m_rcSlots and m_nPageSlots, and
 * drawing, the scroll indicator and the hit tests all read those, so they describe the list as it
 * was last laid out. Slot k shows row m_nTop + k. Changes to the table adjust m_nCursor and
 * m_nMark so that they stay on the same records, but they do not draw; the caller repaints
 * afterwards. Row texts, column titles, brushes and bitmaps belong to the list and go with it.
 */
#include "toolkit/CEkEasyList.h"

#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/gdi/Gdi.h"
#include "toolkit/TextCopy.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

// COLORREF holds blue in the high byte and red in the low one, so 0xDEC485 is red 133, green 196,
// blue 222.
constexpr COLORREF kSeparatorLight = 0xDEC485;
constexpr COLORREF kSeparatorDark = 0x7E590A;

// One pixel wide, because a rectangle's right and bottom edges are exclusive: x to x + 1 covers
// column x alone.
void VerticalLine(HDC hDC, int x, int top, int bottom, HBRUSH hBrush) {
  CEkRowPainter::Fill(hDC, RECT{x, top, x + 1, bottom}, hBrush);
}

}  // namespace

CEkEasyList::CEkEasyList()
    : m_crHeaderText(0xFFFFFF),
      m_hbrHeader(CreateSolidBrush(0x0090FF)),
      m_hbrLine(CreateSolidBrush(0x0000FF)),
      m_bCheckColumn(0),
      m_hBmpUnchecked(nullptr),
      m_hBmpUncheckedMask(nullptr),
      m_hBmpChecked(nullptr),
      m_hBmpCheckedMask(nullptr),
      m_bMarkerColumn(0),
      m_hBmpMarker(nullptr),
      m_hBmpMarkerMask(nullptr),
      m_bIconColumn(0),
      m_hIcons{},
      m_hIconMasks{},
      m_nIconCount(0),
      m_bGridMode(0),
      m_bShowHeader(1),
      m_pszColumnTitles{},
      m_nColumnWidths{},
      m_nColumnFormats{},
      m_nColumnOffsets{},
      m_nColumnCount(0),
      m_nHeaderHeight(24),
      m_pfnRelease(nullptr),
      m_bScrollIndicator(0),
      m_nMaxRows(kMaxRows),
      m_pszTextsOut{} {}

// The rows go first because DeleteAllItems still calls m_pfnRelease for each of them, so whatever
// that callback uses must outlive the list.
CEkEasyList::~CEkEasyList() {
  DeleteAllItems();
  for (WCHAR*& title : m_pszColumnTitles) delete[] title;
  // The same handle may have been handed over twice (one icon under two indexes); delete it once.
  std::set<HGDIOBJ> owned{m_hbrHeader,     m_hbrLine,         m_hBmpUnchecked, m_hBmpUncheckedMask,
                          m_hBmpChecked,   m_hBmpCheckedMask, m_hBmpMarker,    m_hBmpMarkerMask};
  // Just the first m_nIconCount entries have been filled by AddIcon.
  for (int i = 0; i < m_nIconCount; ++i) owned.insert({m_hIcons[i], m_hIconMasks[i]});
  for (HGDIOBJ object : owned)
    if (object) DeleteObject(object);
}

void CEkEasyList::SetHeaderColors(COLORREF crText, COLORREF crBack) {
  m_crHeaderText = crText;
  ReplaceBrush(m_hbrHeader, crBack);
}

// crLine colours the grid lines and also the track of the scroll indicator; crText is reused for
// the indicator's thumb.
void CEkEasyList::SetRowColors(COLORREF crText, COLORREF crBack, COLORREF crLine) {
  m_crRowText = crText;
  ReplaceBrush(m_hbrRow, crBack);
  ReplaceBrush(m_hbrLine, crLine);
}

// Takes over both handles and returns the index to pass to SetItemIcon. When the table is full it
// returns -1 and stores nothing, so the handles remain the caller's. The first icon also switches
// the icon column on, which moves the start of the row texts to the right by kIconWidth.
int CEkEasyList::AddIcon(HBITMAP hImage, HBITMAP hMask) {
  if (m_nIconCount >= kMaxIcons) return -1;
  m_hIcons[m_nIconCount] = hImage;
  m_hIconMasks[m_nIconCount] = hMask;
  m_bIconColumn = 1;
  return m_nIconCount++;
}

// Returns the new column's index, or -1 for an index outside 0 to m_nColumnCount or a full table.
// A negative index does not mean "append" here, unlike in InsertItem.
int CEkEasyList::InsertColumn(int index, int width, int format, const WCHAR* pszTitle) {
  if (index < 0 || index > m_nColumnCount || m_nColumnCount >= kMaxColumns) return -1;
  // Runs from the end downwards so that no entry is overwritten before it has been moved up. The
  // offsets are not moved, as SetColumnWidth computes them anew.
  for (int c = m_nColumnCount; c > index; --c) {
    m_pszColumnTitles[c] = m_pszColumnTitles[c - 1];
    m_nColumnWidths[c] = m_nColumnWidths[c - 1];
    m_nColumnFormats[c] = m_nColumnFormats[c - 1];
  }
  m_pszColumnTitles[index] = CopyWideText(pszTitle);
  m_nColumnWidths[index] = width;
  m_nColumnFormats[index] = format;
  ++m_nColumnCount;
  // Has to follow the increment: SetColumnWidth refuses a column that is not yet counted, and the
  // offsets would stay stale.
  SetColumnWidth(index, width);
  return index;
}

// Rebuilds every column's offset as the sum of the widths before it: widths 200, 80 and 60 give
// offsets 0, 200 and 280.
BOOL CEkEasyList::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= m_nColumnCount) return 0;
  m_nColumnWidths[column] = width;
  int offset = 0;
  for (int c = 0; c < m_nColumnCount; ++c) {
    m_nColumnOffsets[c] = offset;
    offset += m_nColumnWidths[c];
  }
  return 1;
}

// A negative index appends; an index past the end or a table already at m_nMaxRows is refused with
// 0. The first row inserted into a list without a cursor leaves the cursor on row 0. Otherwise a
// row inserted at or above the cursor pushes it down with its record: with the cursor on 3,
// inserting at 3 makes it 4. The mark follows the same rule but is never set here.
BOOL CEkEasyList::InsertItem(int index, const WCHAR* pszText) {
  const int count = GetCount();
  if (count >= m_nMaxRows || index > count) return 0;
  if (index < 0) index = count;
  Row row;
  row.m_pszText = CopyWideText(pszText);
  m_rows.insert(m_rows.begin() + index, std::move(row));
  if (m_nCursor < 0)
    m_nCursor = 0;
  else if (index <= m_nCursor)
    ++m_nCursor;
  if (m_nMark >= 0 && index <= m_nMark) ++m_nMark;
  UpdateVisibleRows();
  return 1;
}

// The release callback runs first, while the row still has its texts and data. It must not delete
// the texts itself, since that happens right after it. The emptied record stays in m_rows; the
// callers remove it.
void CEkEasyList::FreeRow(Row& row) {
  if (m_pfnRelease) m_pfnRelease(&row);
  delete[] row.m_pszText;
  row.m_pszText = nullptr;
  if (row.m_pMore) {
    for (int c = 0; c < kMaxColumns; ++c) delete[] row.m_pMore[c];
    row.m_pMore.reset();
  }
}

// A negative index deletes the cursor row, or row 0 when there is no cursor. Returns 0 if there is
// nothing to delete at that index.
BOOL CEkEasyList::DeleteItem(int index) {
  if (m_rows.empty() || index >= GetCount()) return 0;
  if (index < 0) index = m_nCursor < 0 ? 0 : m_nCursor;
  m_nMarquee = 0;
  FreeRow(m_rows[index]);
  m_rows.erase(m_rows.begin() + index);
  // Deleting the cursor row leaves the number as it is, so the cursor lands on the row that
  // followed. If it was the last row, the cursor steps back: deleting row 4 of five gives 3, and
  // deleting the sole row gives -1, meaning no cursor.
  if (index < m_nCursor || m_nCursor >= GetCount()) --m_nCursor;
  if (index < m_nMark)
    --m_nMark;
  else if (index == m_nMark)
    m_nMark = -1;
  // With fewer rows the old top row may lie too far down, so it is checked again after the erase.
  ClampTop();
  return 1;
}

// Rows are released from last to first. Columns, icons and colours are kept, so the list can be
// filled again at once.
void CEkEasyList::DeleteAllItems() {
  for (int i = GetCount() - 1; i >= 0; --i) FreeRow(m_rows[i]);
  m_rows.clear();
  // The slots stay: they describe the widget's geometry, not its rows.
  m_nTop = 0;
  m_nVisibleRows = 0;
  m_nCursor = m_nMark = -1;
  m_nMarquee = 0;
}

// Column 0 lives in the row itself and column c in m_pMore[c - 1], which is why kMaxColumns is
// still a valid column here. The extra array is allocated on the first text beyond column 0, so
// rows with a single text do without it.
BOOL CEkEasyList::SetItemText(int index, int column, const WCHAR* pszText) {
  if (index < 0 || index >= GetCount() || column < 0 || column > kMaxColumns) return 0;
  Row& row = m_rows[index];
  // Made before the old text is deleted, so pszText may point at the text being replaced.
  WCHAR* copy = CopyWideText(pszText);
  if (column == 0) {
    delete[] row.m_pszText;
    row.m_pszText = copy;
    return 1;
  }
  if (!row.m_pMore) row.m_pMore = std::make_unique<WCHAR*[]>(kMaxColumns);  // all null
  WCHAR*& text = row.m_pMore[column - 1];
  delete[] text;
  text = copy;
  return 1;
}

// Null means that the column has no text; DrawTexts then leaves the cell blank.
const WCHAR* CEkEasyList::ColumnText(const Row& row, int column) {
  if (column == 0) return row.m_pszText;
  return row.m_pMore && column <= kMaxColumns ? row.m_pMore[column - 1] : nullptr;
}

BOOL CEkEasyList::SetItemData(int index, LPARAM value) {
  if (index < 0 || index >= GetCount()) return 0;
  m_rows[index].m_lParam = value;
  return 1;
}

BOOL CEkEasyList::SetItemIcon(int index, int icon) {
  if (index < 0 || index >= GetCount()) return 0;
  m_rows[index].m_nIcon = icon;
  return 1;
}

BOOL CEkEasyList::SetItemCheck(int index, BOOL checked) {
  if (index < 0 || index >= GetCount()) return 0;
  m_rows[index].m_bChecked = checked ? 1 : 0;
  return 1;
}

BOOL CEkEasyList::ToggleItemCheck(int index) {
  if (index < 0 || index >= GetCount()) return 0;
  m_rows[index].m_bChecked = m_rows[index].m_bChecked ? 0 : 1;
  return 1;
}

// The pointer leads into m_rows and becomes invalid as soon as rows are inserted, deleted or
// sorted.
const CEkEasyList::Row* CEkEasyList::GetItem(int index) const {
  return index >= 0 && index < GetCount() ? &m_rows[index] : nullptr;
}

LPARAM CEkEasyList::GetItemData(int index) const {
  const Row* row = GetItem(index);
  return row ? row->m_lParam : 0;
}

int CEkEasyList::GetItemIcon(int index) const {
  const Row* row = GetItem(index);
  return row ? row->m_nIcon : -1;
}

BOOL CEkEasyList::GetItemCheck(int index) const {
  const Row* row = GetItem(index);
  return row ? row->m_bChecked : 0;
}

// Fills one array shared by all calls, so the result holds until the next call for any row, and
// drawing a row also makes such a call. It has kMaxColumns + 1 entries, column 0 first, with null
// for columns without text.
WCHAR* const* CEkEasyList::GetItemTexts(int index) const {
  const Row* row = GetItem(index);
  if (!row) return nullptr;
  for (int c = 0; c <= kMaxColumns; ++c) m_pszTextsOut[c] = const_cast<WCHAR*>(ColumnText(*row, c));
  return m_pszTextsOut;
}

// Sorts the rows first to last, both included, by the text of column 0. A negative first means the
// start and a negative or too large last means the end; a range of one row counts as sorted. The
// top row stays where it is, so different records may appear in view.
BOOL CEkEasyList::SortItems(BOOL ascending, int first, int last) {
  const int count = GetCount();
  if (count <= 0 || first >= count) return 0;
  if (first < 0) first = 0;
  if (last < 0 || last >= count) last = count - 1;
  if (last <= first) return 1;
  // A stable merge sort of row numbers, then one pass moving the records: equal texts keep their order,
  // which the callers allow, and n rows take n log n comparisons instead of the exchange sort's n squared.
  std::vector<int> order(static_cast<size_t>(last - first + 1));
  for (size_t k = 0; k < order.size(); ++k) order[k] = first + static_cast<int>(k);
  // Both directions use a strict comparison, since std::stable_sort needs equal elements to
  // compare false either way.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int c = kestu::CompareNoCaseAZ(m_rows[a].m_pszText, m_rows[b].m_pszText);
    return ascending ? c < 0 : c > 0;
  });
  std::vector<Row> moved(order.size());
  int cursor = m_nCursor, mark = m_nMark;
  for (size_t k = 0; k < order.size(); ++k) {
    const int from = order[k], to = first + static_cast<int>(k);
    moved[k] = std::move(m_rows[from]);
    // Compared with the members, which stay unchanged during the loop; the new positions are
    // collected in locals. Otherwise a cursor moved from 2 to 5 would be moved again when row 5
    // came up.
    if (from == m_nCursor) cursor = to;
    if (from == m_nMark) mark = to;
  }
  // Each record only changes its place, so nothing is released and the text pointers move along
  // with their rows.
  std::move(moved.begin(), moved.end(), m_rows.begin() + first);
  m_nCursor = cursor;
  m_nMark = mark;
  return 1;
}

// The list's layout, drawing, scrolling and hit tests; the row table is in CEkEasyList.cpp.

int CEkEasyList::MarkerWidth() const { return m_bMarkerColumn ? GetBitmapWidth(m_hBmpMarker) : 0; }

// Width of the marker, check and icon cells in front of the text. It has to match the cells that
// DrawSlot lays out, because the hit tests divide a row by it.
int CEkEasyList::PrefixWidth() const {
  return MarkerWidth() + (m_bCheckColumn ? kCheckWidth : 0) + (m_bIconColumn ? kIconWidth : 0);
}

// Makes slots for whole rows only. With the top at 0, a height of 480, a 30-pixel header and
// 36-pixel rows there are 12 slots ending at 462, and DrawList fills the remaining 18 pixels as
// background.
void CEkEasyList::Layout() {
  // A row height below one pixel would never fill the list; one pixel keeps the layout finite.
  const int rowHeight = std::max(1, m_nRowHeight);
  int y = m_rcAbs.top + (m_bShowHeader ? std::max(0, m_nHeaderHeight) : 0);
  int slots = 0;
  while (slots < kMaxSlots && y + rowHeight <= m_rcAbs.bottom) {
    m_rcSlots[slots++] = RECT{m_rcAbs.left, y, m_rcAbs.right, y + rowHeight};
    y += rowHeight;
  }
  m_nPageSlots = slots;
  UpdateVisibleRows();
}

void CEkEasyList::Draw(HWND hWnd, HDC hDC) { DrawList(hWnd, hDC, 1); }

void CEkEasyList::DrawList(HWND hWnd, HDC hDC, int mode) {
  if (!IsShown()) return;
  CEkRowPainter::ScopedDC dc(hWnd, hDC);
  if (!dc) return;
  Layout();
  if (m_bShowHeader) DrawHeader(dc);
  for (int k = 0; k < m_nPageSlots; ++k) DrawSlot(hWnd, dc, k, mode);
  // Without any slot the area to fill starts right under the header.
  const int below = m_nPageSlots > 0 ? m_rcSlots[m_nPageSlots - 1].bottom
                                     : m_rcAbs.top + (m_bShowHeader ? std::max(0, m_nHeaderHeight) : 0);
  CEkRowPainter::Background(this, hWnd, dc, RECT{m_rcAbs.left, std::max(below, m_rcAbs.top), m_rcAbs.right, m_rcAbs.bottom},
                            m_bParentBack, mode, m_hbrRow);
  // Comes after the rows and the background because it lies on top of them at the right edge.
  DrawScrollIndicator(dc);
  CEkEasyWnd::Draw(hWnd, dc);
}

// Returns an empty rectangle when the indicator is off, when all rows fit on the page or when the
// track would be shorter than kMinThumb. The other indicator methods take the empty rectangle as
// "nothing there".
RECT CEkEasyList::IndicatorTrack() const {
  if (!m_bScrollIndicator || m_nPageSlots <= 0 || GetCount() <= m_nPageSlots) return RECT{};
  const int top = m_rcSlots[0].top + kIndicatorInset;
  const int bottom = m_rcSlots[m_nPageSlots - 1].bottom - kIndicatorInset;
  const int right = m_rcAbs.right - kIndicatorInset;
  if (bottom - top < kMinThumb) return RECT{};
  return RECT{right - kIndicatorWidth, top, right, bottom};
}

RECT CEkEasyList::IndicatorThumb() const {
  RECT track = IndicatorTrack();
  if (track.bottom <= track.top) return track;
  const long long height = track.bottom - track.top;
  const long long count = GetCount();
  // The thumb's share of the track is the page's share of the rows. A 400-pixel track with 10
  // slots and 40 rows gives 400 * 10 / 40 = 100 pixels, unless kMinThumb is larger.
  const int thumb = static_cast<int>(std::max<long long>(kMinThumb, height * m_nPageSlots / count));
  // The thumb's top travels the track as the top row travels from 0 to the last page.
  const long long lastTop = std::max<long long>(1, count - m_nPageSlots);
  // In that example the last top row is 30, so top row 15 puts the thumb 300 * 15 / 30 = 150
  // pixels down, and top row 30 puts its end at the track's end.
  const int offset = static_cast<int>((height - thumb) * std::min<long long>(m_nTop, lastTop) / lastTop);
  track.top += offset;
  track.bottom = track.top + thumb;
  return track;
}

// Maps a y position to a row number, with the track's first pixel as row 0 and its last as the
// last row; positions outside are clamped to the ends. Adding span / 2 rounds to the nearest row:
// 200 pixels down a 400-pixel track of 40 rows gives (200 * 39 + 199) / 399 = 20. Returns -1 when
// there is no track.
int CEkEasyList::IndicatorRowAt(int y) const {
  const RECT track = IndicatorTrack();
  if (track.bottom <= track.top) return -1;
  const long long span = track.bottom - 1 - track.top;
  const long long at = std::clamp<long long>(y - track.top, 0, span);
  return static_cast<int>((at * (GetCount() - 1) + span / 2) / std::max<long long>(1, span));
}

void CEkEasyList::DrawScrollIndicator(HDC hDC) {
  const RECT track = IndicatorTrack();
  if (track.bottom <= track.top) return;
  CEkRowPainter::Fill(hDC, track, m_hbrLine);
  // In the row text's colour, which stands out from the plain rows and from the cursor row alike.
  HBRUSH thumb = CreateSolidBrush(m_crRowText);
  CEkRowPainter::Fill(hDC, IndicatorThumb(), thumb);
  DeleteObject(thumb);
}

// Repaints one row in place without a new Layout, so it relies on the slots of the last full
// drawing. Returns 0 if the row is not on the page or the list is not shown.
BOOL CEkEasyList::DrawRow(HWND hWnd, HDC hDC, int index) {
  if (!IsShown() || index < m_nTop || index >= m_nTop + m_nPageSlots) return 0;
  CEkRowPainter::ScopedDC dc(hWnd, hDC);
  if (!dc) return 0;
  DrawSlot(hWnd, dc, index - m_nTop, 1);
  // The row's background went over its piece of the indicator.
  DrawScrollIndicator(dc);
  return 1;
}

void CEkEasyList::DrawHeader(HDC hDC) {
  // The header fills its whole slot, so no ancestor is asked to paint behind it.
  const RECT slot{m_rcAbs.left, m_rcAbs.top, m_rcAbs.right,
                  std::min(m_rcAbs.bottom, m_rcAbs.top + std::max(0, m_nHeaderHeight))};
  CEkRowPainter::Fill(hDC, slot, m_hbrHeader);
  // The text starts at the slot's left edge, so the first title is not pushed in by the prefix
  // cells as row texts are.
  DrawTexts(hDC, slot, slot.left, m_pszColumnTitles, TRUE, FALSE);
}

// Paints the prefix cells from left to right, then the rest of the slot, then the texts. A slot
// past the last row has a null row and still gets its background, which wipes what a deleted or
// scrolled row left there.
void CEkEasyList::DrawSlot(HWND hWnd, HDC hDC, int slot, int mode) {
  const RECT rc = m_rcSlots[slot];
  const int index = m_nTop + slot;
  const Row* row = index < GetCount() ? &m_rows[index] : nullptr;
  const BOOL cursor = row && index == m_nCursor;
  // Hiding the cursor takes away just its fill; the cursor row keeps its text colour and its
  // scrolling text.
  const BOOL highlight = cursor && !m_bHideCursor;

  int left = rc.left;
  // Paints the background of the next cell, moves left past it and returns it. The cell is cut at
  // the slot's right edge in a narrow list.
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
    if (row && row->m_nIcon >= 0 && row->m_nIcon < m_nIconCount)
      m_painter.DrawMasked(hDC, cell, m_hIcons[row->m_nIcon], m_hIconMasks[row->m_nIcon]);
  }

  // The lowest pixel row is kept out of the cursor's fill: it carries the grid line in grid mode
  // and plain background otherwise, which separates the fill from the row below.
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
  if (row) DrawTexts(hDC, rc, left, GetItemTexts(index), FALSE, cursor);
}

// Column 0 begins after the prefix, but its right edge is still counted from the slot's left, so
// the prefix is taken out of that column's width. With the slot at 332, a prefix of 84 and a width
// of 400, the text runs from 420 to 732, which is 312 pixels.
RECT CEkEasyList::TextCell(const RECT& slot, int textLeft, int column) const {
  const int offset = m_nColumnOffsets[column];
  return RECT{(column == 0 ? textLeft : slot.left) + offset + 4, slot.top,
              std::min(slot.left + offset + m_nColumnWidths[column], m_rcAbs.right), slot.bottom};
}

void CEkEasyList::DrawTexts(HDC hDC, const RECT& slot, int textLeft, WCHAR* const* texts, BOOL header, BOOL cursor) {
  const COLORREF color = header ? m_crHeaderText : cursor ? m_crCursorText : m_crRowText;
  for (int c = 0; c < m_nColumnCount; ++c) {
    if (m_nColumnWidths[c] <= 0) continue;
    const RECT cell = TextCell(slot, textLeft, c);
    // Drawn before the check for a missing text, so a column without a title is still separated
    // from the next.
    if (header && !m_bGridMode && c + 1 < m_nColumnCount) {
      HBRUSH light = CreateSolidBrush(kSeparatorLight), dark = CreateSolidBrush(kSeparatorDark);
      VerticalLine(hDC, cell.right + 3, slot.top + 3, slot.bottom - 4, light);
      VerticalLine(hDC, cell.right + 4, slot.top + 3, slot.bottom - 4, dark);
      DeleteObject(light);
      DeleteObject(dark);
    }
    if (!texts[c]) continue;
    const int format = m_nColumnFormats[c];
    // The bit of value 2 is tested first, so a format with both bits set is right-aligned.
    const UINT align = (format & 2) ? DT_RIGHT : (format & 1) ? DT_CENTER : DT_LEFT;
    // Plain rows pass no scroll position, so their texts stay put and do not advance the counter.
    CEkRowPainter::DrawLine(hDC, m_hFont, cell, texts[c], color, align, (header || cursor) ? &m_nMarquee : nullptr);
  }
}

// Returns the marked row, or -1. An index past the end changes nothing, while a negative one
// removes the mark without redrawing. With scroll equal to 1 a row out of view is brought in; with
// another value just the old row is repainted, to take its marker away.
int CEkEasyList::SetMark(HWND hWnd, HDC hDC, int index, BOOL scroll) {
  if (index >= GetCount()) return -1;
  if (index < 0) {
    m_nMark = -1;
    return -1;
  }
  m_nMarquee = 0;
  const int old = m_nMark;
  m_nMark = index;
  if (index >= m_nTop && index < m_nTop + m_nVisibleRows) {
    if (old != index) RedrawIfVisible(hWnd, hDC, old);
    RedrawIfVisible(hWnd, hDC, index);
  } else if (scroll == 1) {
    // Scrolls as little as needed: a row above the page becomes the top row, one below it the last
    // visible. With 12 visible rows, marking row 20 gives top row 9, which shows 9 to 20.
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

// May return a number past the last row when the point is in an empty slot; HitRow turns that into
// -1. Points over the prefix cells also give -1 and belong to HitPrefix, so a point hits either
// the text or the prefix. With the list at 332 and a prefix of 84, x 415 is still prefix and 416
// is text.
int CEkEasyList::HitSlot(int x, int y) const {
  const int slot = SlotAt(x, y, m_nPageSlots);
  if (slot < 0 || x < m_rcSlots[slot].left + PrefixWidth()) return -1;
  return m_nTop + slot;
}

int CEkEasyList::HitRow(int x, int y) const {
  const int index = HitSlot(x, y);
  return index < GetCount() ? index : -1;
}

int CEkEasyList::HitPrefix(int x, int y) const {
  const int slot = SlotAt(x, y, m_nPageSlots);
  if (slot < 0 || x >= m_rcSlots[slot].left + PrefixWidth() || m_nTop + slot >= GetCount()) return -1;
  return m_nTop + slot;
}

// Tells whether the cursor row's first text is wider than its cell. The other columns are not
// looked at. The range check must come before m_rows and m_rcSlots are indexed, and it also covers
// a cursor of -1.
BOOL CEkEasyList::CursorTextScrolls(HWND, int row) {
  if (row != m_nCursor || row < m_nTop || row >= m_nTop + m_nVisibleRows || m_nColumnCount <= 0) return FALSE;
  const WCHAR* text = m_rows[row].m_pszText;
  if (kestu::WideLength(text) == 0) return FALSE;
  const RECT& slot = m_rcSlots[row - m_nTop];
  // Measured with the same cell that DrawTexts uses, so the answer agrees with what is drawn.
  const RECT cell = TextCell(slot, slot.left + PrefixWidth(), 0);
  return m_painter.IsWider(m_hFont, text, cell.right - cell.left);
}
