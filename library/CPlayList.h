#pragma once
// One play list: its rows in order, each a text and an owned entry, with the cursor (the focused row) and
// the playing mark. The indexes follow the list widget's rules, so a widget that shows the list and the list
// itself always agree: appending to an empty list puts the cursor on row 0; inserting at or before an index
// moves it down; deleting a row before it moves it up; deleting the marked row clears the mark; deleting
// the last row under the cursor moves the cursor up; clearing sets both to -1.

#include "library/PlayListEntry.h"

#include <memory>
#include <string>
#include <vector>

class CPlayList {
 public:
  static constexpr int kCapacity = 10000;

  int GetCount() const { return static_cast<int>(m_rows.size()); }
  // Null outside the rows.
  const std::u16string* GetText(int row) const;
  PlayListEntry* GetEntry(int row);
  const PlayListEntry* GetEntry(int row) const;

  // Inserts at index (negative appends); 0 when the list is full or the index is past the end.
  int InsertItem(int index, std::u16string text, std::unique_ptr<PlayListEntry> entry);
  // Deletes the row (negative: the cursor row); 0 when there is no such row.
  int DeleteItem(int index);
  void DeleteAllItems();
  // Sorts rows first..last by text without regard to the case of A to Z; the cursor and the mark follow
  // their rows. A negative first counts as 0, a negative or too large last as the last row. 0 when the
  // list is empty or first is past the end.
  int SortItems(BOOL ascending, int first, int last);

  // -1 while the list is empty.
  int GetCursor() const { return m_rows.empty() ? -1 : m_iCursor; }
  int GetMark() const { return m_rows.empty() ? -1 : m_iMark; }
  // Returns the cursor, or -1 without a change for an index outside the rows.
  int SetCursor(int row);
  // A negative row clears the mark; one past the end changes nothing and gives -1.
  int SetMark(int row);

 private:
  struct Row {
    std::u16string m_strText;                 // the file's name as shown
    std::unique_ptr<PlayListEntry> m_pEntry;  // owned; null only for a row added without one
  };

  std::vector<Row> m_rows;  // in list order, at most kCapacity
  int m_iCursor = -1;       // focused row, -1 = none
  int m_iMark = -1;         // playing row, -1 = none
};
