/*
 * Carries each change the store reports into the list widget of the same index, then tells the
 * panel through its callbacks. A row's item data is the address of the model's entry, so comparing
 * addresses is enough to decide between a refill and merely moving the cursor and mark. List
 * indexes outside the array and null widgets are passed over.
 */
#include "library/CPlayListWidgets.h"

CPlayListWidgets::CPlayListWidgets(PlayListStore& store,
                                   const std::array<CEkEasyList*, PlayListStore::kListCount>& lists)
    : m_store(store), m_lists(lists) {}

PlayListEntry* CPlayListWidgets::RowEntry(const CEkEasyList& widget, int row) {
  return reinterpret_cast<PlayListEntry*>(widget.GetItemData(row));
}

bool CPlayListWidgets::SameRows(const CPlayList& model, const CEkEasyList& widget) {
  if (model.GetCount() != widget.GetCount()) return false;
  for (int row = 0; row < model.GetCount(); ++row)
    if (RowEntry(widget, row) != model.GetEntry(row)) return false;
  return true;
}

void CPlayListWidgets::OnPlayListChanged(int list, int scrollRow) {
  if (list < 0 || list >= PlayListStore::kListCount || !m_lists[list]) return;
  CPlayList& model = m_store.GetList(list);
  CEkEasyList& widget = *m_lists[list];
  if (!SameRows(model, widget)) {
    widget.DeleteAllItems();
    for (int row = 0; row < model.GetCount(); ++row) {
      // A failed insert ends the fill, since there is no row to attach an entry to. The counts
      // then differ, so the next change reported for this list tries the refill again.
      if (!widget.InsertItem(-1, model.GetText(row)->c_str())) break;
      widget.SetItemData(row, reinterpret_cast<LPARAM>(model.GetEntry(row)));
    }
  }
  // The cursor comes into view; the mark only when it is the row to be seen (a row that starts playing).
  if (model.GetCursor() >= 0) widget.SetCursor(m_hWnd, nullptr, model.GetCursor(), FALSE);
  // Without the test for 0 or more, a scrollRow of -1 would equal a mark of -1 and ask for a row
  // that does not exist.
  widget.SetMark(m_hWnd, nullptr, model.GetMark(), scrollRow >= 0 && scrollRow == model.GetMark());
  if (m_onListChanged) m_onListChanged(list);
}

void CPlayListWidgets::OnPlayListSelected(int list, BOOL repaint) {
  // Hiding comes before the index check, so an index out of range leaves no list shown.
  for (CEkEasyList* widget : m_lists)
    if (widget) widget->Show(FALSE, FALSE, nullptr);
  if (list < 0 || list >= PlayListStore::kListCount || !m_lists[list]) return;
  m_lists[list]->Show(TRUE, FALSE, nullptr);
  if (repaint && m_hWnd) m_lists[list]->Draw(m_hWnd, nullptr);
  if (m_onListChanged) m_onListChanged(list);
}

void CPlayListWidgets::OnEntriesLeftOut(int list, int count) {
  if (m_onLeftOut) m_onLeftOut(list, count);
}
