#pragma once
// The browser's list widget as the target of the listings: each row keeps its path as item data (a heap
// string the list frees through its release callback) and its kind as its icon index.

#include "library/FolderListing.h"
#include "toolkit/CEkEasyList.h"

#include <string>

class CBrowserListRows : public IBrowserList {
 public:
  // Installs the release callback that frees the rows' paths.
  explicit CBrowserListRows(CEkEasyList& list);

  int GetRowCount() const override { return m_list.GetCount(); }
  void DeleteAllRows() override { m_list.DeleteAllItems(); }
  int AppendRow(const std::u16string& text, const std::u16string& path, int kind) override;
  void SetCursorRow(int row) override;

  // The row's path, null outside the rows.
  static const std::u16string* RowPath(const CEkEasyList& list, int row);

 private:
  static void ReleaseRow(CEkEasyList::Row* pRow);

  CEkEasyList& m_list;  // the widget; not owned
};
