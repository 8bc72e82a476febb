/*
 * Holds the rows in a vector and corrects the cursor and mark indexes on each insertion, deletion
 * and sort. Entries live on the heap, so a pointer from GetEntry survives rows being shifted or
 * sorted and ends with its row. A pointer from GetText points into the vector and must not be kept
 * across a change.
 */
#include "library/CPlayList.h"

#include "platform/base/TextCompare.h"

#include <algorithm>
#include <string_view>
#include <utility>

const std::u16string* CPlayList::GetText(int row) const {
  return row >= 0 && row < GetCount() ? &m_rows[row].m_strText : nullptr;
}

PlayListEntry* CPlayList::GetEntry(int row) { return row >= 0 && row < GetCount() ? m_rows[row].m_pEntry.get() : nullptr; }

const PlayListEntry* CPlayList::GetEntry(int row) const {
  return row >= 0 && row < GetCount() ? m_rows[row].m_pEntry.get() : nullptr;
}

// The entry is taken by value, so when the insertion is refused with 0 it is destroyed, not handed
// back.
int CPlayList::InsertItem(int index, std::u16string text, std::unique_ptr<PlayListEntry> entry) {
  if (GetCount() >= kCapacity || index > GetCount()) return 0;
  if (index < 0) index = GetCount();
  m_rows.insert(m_rows.begin() + index, Row{std::move(text), std::move(entry)});
  if (m_iCursor < 0) m_iCursor = 0;
  else if (index <= m_iCursor) ++m_iCursor;
  if (m_iMark >= 0 && index <= m_iMark) ++m_iMark;
  return 1;
}

int CPlayList::DeleteItem(int index) {
  if (m_rows.empty() || index >= GetCount()) return 0;
  if (index < 0) index = m_iCursor < 0 ? 0 : m_iCursor;
  m_rows.erase(m_rows.begin() + index);
  // Of five rows with the cursor on 4, deleting row 4 leaves four rows and moves the cursor to 3.
  // Deleting the only row takes it from 0 to -1. Deleting a cursor row further up keeps the index,
  // which then names the following row.
  if (index < m_iCursor || m_iCursor >= GetCount()) --m_iCursor;
  if (index == m_iMark) m_iMark = -1;
  else if (index < m_iMark) --m_iMark;
  return 1;
}

void CPlayList::DeleteAllItems() {
  m_rows.clear();
  m_iCursor = -1;
  m_iMark = -1;
}

int CPlayList::SortItems(BOOL ascending, int first, int last) {
  if (m_rows.empty() || first >= GetCount()) return 0;
  if (first < 0) first = 0;
  if (last < 0 || last >= GetCount()) last = GetCount() - 1;
  if (first >= last) return 1;
  // The indexes ride along with their rows through the sort.
  std::vector<std::pair<Row, int>> rows;
  for (int i = first; i <= last; ++i) {
    // Bit 1 is the cursor and bit 2 the mark, so a row with both carries 3. An index outside
    // first..last is left alone.
    const int role = (i == m_iCursor ? 1 : 0) | (i == m_iMark ? 2 : 0);
    rows.emplace_back(std::move(m_rows[i]), role);
  }
  // Equal names keep their order in both directions, because descending reverses the comparison
  // and not the result.
  std::stable_sort(rows.begin(), rows.end(), [ascending](const auto& a, const auto& b) {
    const int order = kestu::CompareNoCaseAZ(std::u16string_view(a.first.m_strText), std::u16string_view(b.first.m_strText));
    return ascending ? order < 0 : order > 0;
  });
  for (int i = first; i <= last; ++i) {
    auto& [row, role] = rows[i - first];
    m_rows[i] = std::move(row);
    if (role & 1) m_iCursor = i;
    if (role & 2) m_iMark = i;
  }
  return 1;
}

int CPlayList::SetCursor(int row) {
  if (row < 0 || row >= GetCount()) return -1;
  m_iCursor = row;
  return m_iCursor;
}

int CPlayList::SetMark(int row) {
  if (row >= GetCount()) return -1;
  m_iMark = row < 0 ? -1 : row;
  return m_iMark;
}
