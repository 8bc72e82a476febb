/*
 * Stores each listing row in the list widget with a heap copy of its path as item data, which the
 * release callback set by the constructor frees.
 */
#include "library/CBrowserListRows.h"

CBrowserListRows::CBrowserListRows(CEkEasyList& list) : m_list(list) { m_list.m_pfnRelease = &ReleaseRow; }

void CBrowserListRows::ReleaseRow(CEkEasyList::Row* pRow) {
  delete reinterpret_cast<std::u16string*>(pRow->m_lParam);
  pRow->m_lParam = 0;
}

int CBrowserListRows::AppendRow(const std::u16string& text, const std::u16string& path, int kind) {
  // The path is allocated only after the insert succeeded, so a failed insert leaks nothing.
  if (!m_list.InsertItem(-1, text.c_str())) return 0;
  const int row = m_list.GetCount() - 1;
  m_list.SetItemData(row, reinterpret_cast<LPARAM>(new std::u16string(path)));
  m_list.SetItemIcon(row, kind);
  return 1;
}

void CBrowserListRows::SetCursorRow(int row) { m_list.SetCursor(nullptr, nullptr, row, FALSE); }

const std::u16string* CBrowserListRows::RowPath(const CEkEasyList& list, int row) {
  return reinterpret_cast<const std::u16string*>(list.GetItemData(row));
}
