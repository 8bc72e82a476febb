#pragma once
// Shows the play list store in the play list panel's six list widgets. A widget row's item data points to
// the model's PlayListEntry (the model owns it; the widgets need no release callback). A change of rows
// refills the widget; a change of the cursor or the mark only moves them.

#include "library/PlayListStore.h"
#include "toolkit/CEkEasyList.h"

#include <array>
#include <functional>

class CPlayListWidgets : public IPlayListView {
 public:
  CPlayListWidgets(PlayListStore& store, const std::array<CEkEasyList*, PlayListStore::kListCount>& lists);

  // The window the widgets draw in; null draws nothing.
  void SetWindow(HWND hWnd) { m_hWnd = hWnd; }

  void OnPlayListChanged(int list, int scrollRow) override;
  void OnPlayListSelected(int list, BOOL repaint) override;
  void OnEntriesLeftOut(int list, int count) override;

  // The panel's own part: called after the rows or the choice of list changed (its label), and when a batch
  // did not fit (its notice).
  std::function<void(int list)> m_onListChanged;
  std::function<void(int list, int count)> m_onLeftOut;

  // The entry a widget row shows, null outside the rows.
  static PlayListEntry* RowEntry(const CEkEasyList& widget, int row);

 private:
  // True when the widget shows the model's rows in the model's order.
  static bool SameRows(const CPlayList& model, const CEkEasyList& widget);

  PlayListStore& m_store;                                       // the model; not owned
  std::array<CEkEasyList*, PlayListStore::kListCount> m_lists;  // the panel's widgets; not owned
  HWND m_hWnd = nullptr;                                        // the panel's window
};
