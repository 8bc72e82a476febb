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

void ReplaceBrush(HBRUSH& hBrush, COLORREF color) {
  if (hBrush) DeleteObject(hBrush);
  hBrush = CreateSolidBrush(color);
}

}  // namespace

CEkEasyList::CEkEasyList()
    : m_bParentBack(0),
      m_crHeaderText(0xFFFFFF),
      m_hbrHeader(CreateSolidBrush(0x0090FF)),
      m_crRowText(0xFFFFFF),
      m_hbrRow(CreateSolidBrush(0xFF7F7F)),
      m_hbrLine(CreateSolidBrush(0x0000FF)),
      m_crCursorText(0x00CCFF),
      m_hbrCursor(CreateSolidBrush(0x756549)),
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
      m_bHideCursor(0),
      m_bGridMode(0),
      m_bShowHeader(1),
      m_pszColumnTitles{},
      m_nColumnWidths{},
      m_nColumnFormats{},
      m_nColumnOffsets{},
      m_nColumnCount(0),
      m_nHeaderHeight(24),
      m_nRowHeight(24),
      m_pfnRelease(nullptr),
      m_nVisibleRows(0),
      m_nCount(0),
      m_nTop(0),
      m_nMark(-1),
      m_nCursor(-1),
      m_nPageSlots(0),
      m_nMarquee(0),
      m_rows{},
      m_rcSlots{} {}

CEkEasyList::~CEkEasyList() {
  DeleteAllItems();
  for (WCHAR*& title : m_pszColumnTitles) delete[] title;
  // The same handle may have been handed over twice (one icon under two indexes); delete it once.
  std::set<HGDIOBJ> owned{m_hbrHeader, m_hbrRow, m_hbrLine, m_hbrCursor, m_hBmpUnchecked, m_hBmpUncheckedMask,
                          m_hBmpChecked, m_hBmpCheckedMask, m_hBmpMarker, m_hBmpMarkerMask, m_hFont};
  for (int i = 0; i < m_nIconCount; ++i) owned.insert({m_hIcons[i], m_hIconMasks[i]});
  for (HGDIOBJ object : owned)
    if (object) DeleteObject(object);
}

void CEkEasyList::SetHeaderColors(COLORREF crText, COLORREF crBack) {
  m_crHeaderText = crText;
  ReplaceBrush(m_hbrHeader, crBack);
}

void CEkEasyList::SetRowColors(COLORREF crText, COLORREF crBack, COLORREF crLine) {
  m_crRowText = crText;
  ReplaceBrush(m_hbrRow, crBack);
  ReplaceBrush(m_hbrLine, crLine);
}

void CEkEasyList::SetCursorColors(COLORREF crText, COLORREF crBack) {
  m_crCursorText = crText;
  ReplaceBrush(m_hbrCursor, crBack);
}

int CEkEasyList::AddIcon(HBITMAP hImage, HBITMAP hMask) {
  if (m_nIconCount >= kMaxIcons) return -1;
  m_hIcons[m_nIconCount] = hImage;
  m_hIconMasks[m_nIconCount] = hMask;
  m_bIconColumn = 1;
  return m_nIconCount++;
}

int CEkEasyList::InsertColumn(int index, int width, int format, const WCHAR* pszTitle) {
  if (index < 0 || index > m_nColumnCount || m_nColumnCount >= kMaxColumns) return -1;
  for (int c = m_nColumnCount; c > index; --c) {
    m_pszColumnTitles[c] = m_pszColumnTitles[c - 1];
    m_nColumnWidths[c] = m_nColumnWidths[c - 1];
    m_nColumnFormats[c] = m_nColumnFormats[c - 1];
  }
  m_pszColumnTitles[index] = CopyWideText(pszTitle);
  m_nColumnWidths[index] = width;
  m_nColumnFormats[index] = format;
  ++m_nColumnCount;
  SetColumnWidth(index, width);
  return index;
}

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

void CEkEasyList::UpdateVisibleRows() {
  m_nVisibleRows = std::clamp(m_nCount - m_nTop, 0, m_nPageSlots);
}

BOOL CEkEasyList::InsertItem(int index, const WCHAR* pszText) {
  if (m_nCount >= kMaxRows || index > m_nCount) return 0;
  if (index < 0) index = m_nCount;
  std::memmove(&m_rows[index + 1], &m_rows[index], sizeof(Row) * static_cast<size_t>(m_nCount - index));
  Row& row = m_rows[index];
  row = Row{};
  row.m_pszTexts[0] = CopyWideText(pszText);
  row.m_nIcon = -1;
  ++m_nCount;
  if (m_nCursor < 0)
    m_nCursor = 0;
  else if (index <= m_nCursor)
    ++m_nCursor;
  if (m_nMark >= 0 && index <= m_nMark) ++m_nMark;
  UpdateVisibleRows();
  return 1;
}

void CEkEasyList::FreeRow(Row& row) {
  if (m_pfnRelease) m_pfnRelease(&row);
  for (WCHAR*& text : row.m_pszTexts) {
    delete[] text;
    text = nullptr;
  }
}

BOOL CEkEasyList::DeleteItem(int index) {
  if (m_nCount <= 0 || index >= m_nCount) return 0;
  if (index < 0) index = m_nCursor < 0 ? 0 : m_nCursor;
  m_nMarquee = 0;
  FreeRow(m_rows[index]);
  std::memmove(&m_rows[index], &m_rows[index + 1], sizeof(Row) * static_cast<size_t>(m_nCount - index - 1));
  m_rows[--m_nCount] = Row{};
  if (index < m_nCursor || m_nCursor >= m_nCount) --m_nCursor;
  if (index < m_nMark)
    --m_nMark;
  else if (index == m_nMark)
    m_nMark = -1;
  if (m_nTop >= m_nCount && m_nTop > 0) m_nTop = std::max(0, m_nTop - std::max(1, m_nPageSlots));
  UpdateVisibleRows();
  return 1;
}

void CEkEasyList::DeleteAllItems() {
  for (int i = m_nCount - 1; i >= 0; --i) {
    FreeRow(m_rows[i]);
    m_rows[i] = Row{};
  }
  // The slots stay: they describe the widget's geometry, not its rows.
  m_nCount = 0;
  m_nTop = 0;
  m_nVisibleRows = 0;
  m_nCursor = m_nMark = -1;
  m_nMarquee = 0;
}

BOOL CEkEasyList::SetItemText(int index, int column, const WCHAR* pszText) {
  if (index < 0 || index >= m_nCount || column < 0 || column > kMaxColumns) return 0;
  WCHAR*& text = m_rows[index].m_pszTexts[column];
  WCHAR* copy = CopyWideText(pszText);
  delete[] text;
  text = copy;
  return 1;
}

BOOL CEkEasyList::SetItemData(int index, LPARAM value) {
  if (index < 0 || index >= m_nCount) return 0;
  m_rows[index].m_lParam = value;
  return 1;
}

BOOL CEkEasyList::SetItemIcon(int index, int icon) {
  if (index < 0 || index >= m_nCount) return 0;
  m_rows[index].m_nIcon = icon;
  return 1;
}

BOOL CEkEasyList::SetItemCheck(int index, BOOL checked) {
  if (index < 0 || index >= m_nCount) return 0;
  m_rows[index].m_bChecked = checked ? 1 : 0;
  return 1;
}

BOOL CEkEasyList::ToggleItemCheck(int index) {
  if (index < 0 || index >= m_nCount) return 0;
  m_rows[index].m_bChecked = m_rows[index].m_bChecked ? 0 : 1;
  return 1;
}

const CEkEasyList::Row* CEkEasyList::GetItem(int index) const {
  return index >= 0 && index < m_nCount ? &m_rows[index] : nullptr;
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

WCHAR* const* CEkEasyList::GetItemTexts(int index) const {
  const Row* row = GetItem(index);
  return row ? row->m_pszTexts : nullptr;
}

BOOL CEkEasyList::SortItems(BOOL ascending, int first, int last) {
  if (m_nCount <= 0 || first >= m_nCount) return 0;
  if (first < 0) first = 0;
  if (last < 0 || last >= m_nCount) last = m_nCount - 1;
  if (last <= first) return 1;
  // A stable merge sort of row numbers, then one pass moving the records: equal texts keep their order,
  // which the callers allow, and 1000 rows take a few thousand comparisons instead of half a million.
  std::vector<int> order(static_cast<size_t>(last - first + 1));
  for (size_t k = 0; k < order.size(); ++k) order[k] = first + static_cast<int>(k);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int c = kestu::CompareNoCaseAZ(m_rows[a].m_pszTexts[0], m_rows[b].m_pszTexts[0]);
    return ascending ? c < 0 : c > 0;
  });
  std::vector<Row> moved(order.size());
  int cursor = m_nCursor, mark = m_nMark;
  for (size_t k = 0; k < order.size(); ++k) {
    const int from = order[k], to = first + static_cast<int>(k);
    moved[k] = m_rows[from];
    if (from == m_nCursor) cursor = to;
    if (from == m_nMark) mark = to;
  }
  std::copy(moved.begin(), moved.end(), &m_rows[first]);
  m_nCursor = cursor;
  m_nMark = mark;
  return 1;
}
