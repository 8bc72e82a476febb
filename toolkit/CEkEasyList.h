#pragma once
// The panels' scrolling list: a fixed table of up to 1000 rows in skin colours, an optional header,
// marker, check-box and icon columns in front of the text, a cursor row whose too-wide text scrolls
// sideways, and a marked row shown with the marker image. It has no scroll bar: the owning panel
// scrolls it by pages and lines and hit-tests its rows.

#include "toolkit/CEkEasyRows.h"

class CEkEasyList : public CEkEasyRows {
 public:
  static constexpr int kMaxRows = 1000;
  static constexpr int kMaxColumns = 20;
  static constexpr int kMaxIcons = 100;
  static constexpr int kCheckWidth = 16;
  static constexpr int kIconWidth = 36;

  // One row. Texts are heap copies owned by the list; only column 0 is set by InsertItem.
  struct Row {
    WCHAR* m_pszTexts[kMaxColumns + 1];  // column texts; null where none was given
    LPARAM m_lParam;                      // the owner's value (a pointer for the panels); 0 at insertion
    int m_nIcon;                          // index into the icon table, -1 for none
    BOOL m_bChecked;                      // state of the check box, 0 or 1
  };
  // Called with a row before it is deleted, so the owner can free what m_lParam holds.
  using ReleaseProc = void (*)(Row* pRow);

  CEkEasyList();
  ~CEkEasyList() override;

  void Draw(HWND hWnd, HDC hDC) override;
  // Lays the rows out and draws them; background mode 1 lets the ancestors paint empty areas.
  void DrawList(HWND hWnd, HDC hDC, int mode);
  // Draws one row in its slot of the last layout; 0 when the row is not in a slot.
  BOOL DrawRow(HWND hWnd, HDC hDC, int index) override;

  // Configuration. Each colour call replaces the brush it owns.
  void SetHeaderColors(COLORREF crText, COLORREF crBack);
  void SetRowColors(COLORREF crText, COLORREF crBack, COLORREF crLine);
  // Takes both bitmaps over; returns the icon's index, or -1 when the table is full.
  int AddIcon(HBITMAP hImage, HBITMAP hMask);
  // Inserts at index (not above the column count), shifting later columns; returns the index or -1.
  int InsertColumn(int index, int width, int format, const WCHAR* pszTitle);
  BOOL SetColumnWidth(int column, int width);

  // Rows. InsertItem: a negative index appends; 0 when the table is full or the index is past the end.
  BOOL InsertItem(int index, const WCHAR* pszText);
  // A negative index deletes the cursor row.
  BOOL DeleteItem(int index);
  void DeleteAllItems();
  BOOL SetItemText(int index, int column, const WCHAR* pszText);
  BOOL SetItemData(int index, LPARAM value);
  BOOL SetItemIcon(int index, int icon);
  BOOL SetItemCheck(int index, BOOL checked);
  BOOL ToggleItemCheck(int index);
  LPARAM GetItemData(int index) const;  // 0 outside the rows
  int GetItemIcon(int index) const;     // -1 outside the rows
  BOOL GetItemCheck(int index) const;   // 0 outside the rows
  WCHAR* const* GetItemTexts(int index) const;  // null outside the rows
  const Row* GetItem(int index) const;          // null outside the rows
  int GetCount() const { return m_nCount; }
  // Sorts rows first..last by their column-0 text without regard to the case of A to Z; the cursor
  // and the mark follow their rows. Rows that compare equal keep their order.
  BOOL SortItems(BOOL ascending, int first, int last);

  // The mark (cursor and scrolling are CEkEasyRows'). A null device context draws through the window's own.
  int SetMark(HWND hWnd, HDC hDC, int index, BOOL scroll);

  // Hit tests in the frame's client coordinates. HitRow: the row whose text area holds the point, or -1.
  // HitSlot: the same over every slot, so it may answer an index at or past the row count.
  // HitPrefix: the row whose marker, check and icon columns hold the point, or -1.
  int HitRow(int x, int y) const;
  int HitSlot(int x, int y) const;
  int HitPrefix(int x, int y) const;
  // Whether drawing that row would move its marquee: it is the visible cursor row and its text is wider
  // than its cell. Panels ask on a timer and then redraw the row.
  BOOL CursorTextScrolls(HWND hWnd, int row);

  COLORREF m_crHeaderText;    // header text colour
  HBRUSH m_hbrHeader;         // header fill (owned)
  HBRUSH m_hbrLine;           // grid lines (owned)
  BOOL m_bCheckColumn;        // 16-pixel check-box column in front of column 0
  HBITMAP m_hBmpUnchecked;    // check box images and masks (owned)
  HBITMAP m_hBmpUncheckedMask;
  HBITMAP m_hBmpChecked;
  HBITMAP m_hBmpCheckedMask;
  BOOL m_bMarkerColumn;       // marker column, as wide as the marker image, in front of everything
  HBITMAP m_hBmpMarker;       // shown on the marked row (owned)
  HBITMAP m_hBmpMarkerMask;
  BOOL m_bIconColumn;         // 36-pixel icon column; set by the first AddIcon
  HBITMAP m_hIcons[kMaxIcons];      // icon images (owned)
  HBITMAP m_hIconMasks[kMaxIcons];  // icon masks (owned)
  int m_nIconCount;
  BOOL m_bGridMode;           // 1: rows paint their own background and a line at their bottom
  BOOL m_bShowHeader;         // header row drawn above the rows
  WCHAR* m_pszColumnTitles[kMaxColumns];  // heap copies
  int m_nColumnWidths[kMaxColumns];
  int m_nColumnFormats[kMaxColumns];      // 1 centre, 2 right, else left
  int m_nColumnOffsets[kMaxColumns];      // running sums of the widths
  int m_nColumnCount;
  int m_nHeaderHeight;        // pixels
  ReleaseProc m_pfnRelease;   // null: rows need no release

 protected:
  int RowCount() const override { return m_nCount; }
  void Layout() override;

 private:
  int PrefixWidth() const;
  int MarkerWidth() const;
  void DrawSlot(HWND hWnd, HDC hDC, int slot, int mode);
  void DrawHeader(HDC hDC);
  void DrawTexts(HDC hDC, const RECT& slot, int textLeft, WCHAR* const* texts, BOOL header, BOOL cursor);
  RECT TextCell(const RECT& slot, int textLeft, int column) const;
  void FreeRow(Row& row);

  int m_nCount;                  // rows in the table
  Row m_rows[kMaxRows];          // the rows, in index order
};
