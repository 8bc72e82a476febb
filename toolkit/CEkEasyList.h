#pragma once
// The panels' scrolling list: rows in skin colours up to a capacity (1000 unless the owner sets another),
// an optional header, marker, check-box and icon columns in front of the text, a cursor row whose too-wide
// text scrolls sideways, and a marked row shown with the marker image. The owning panel scrolls it by pages
// and lines and hit-tests its rows. Rows are small records in one array that grows with them, so a list of
// ten thousand rows costs about as much memory as their texts.

#include "toolkit/CEkEasyRows.h"

#include <memory>
#include <vector>

class CEkEasyList : public CEkEasyRows {
 public:
  static constexpr int kMaxRows = 1000;
  static constexpr int kMaxColumns = 20;
  static constexpr int kMaxIcons = 100;
  static constexpr int kCheckWidth = 16;
  static constexpr int kIconWidth = 36;
  // The scroll indicator: a track this wide at the list's right edge, inset from it, in the line colour, with
  // a thumb in the row text's colour for the rows in view, never shorter than kMinThumb.
  static constexpr int kIndicatorWidth = 6;
  static constexpr int kIndicatorInset = 3;
  static constexpr int kMinThumb = 16;

  // One row. Texts are heap copies owned by the list; only column 0 is set by InsertItem.
  struct Row {
    WCHAR* m_pszText = nullptr;          // column 0
    std::unique_ptr<WCHAR*[]> m_pMore;   // columns 1 to kMaxColumns, made by the first SetItemText of one
    LPARAM m_lParam = 0;                 // the owner's value (a pointer for the panels); 0 at insertion
    int m_nIcon = -1;                    // index into the icon table, -1 for none
    BOOL m_bChecked = 0;                 // state of the check box, 0 or 1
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

  // The most rows the list takes (kMaxRows unless set); rows already there beyond a lower one stay.
  void SetCapacity(int rows) { m_nMaxRows = rows < 0 ? 0 : rows; }
  int GetCapacity() const { return m_nMaxRows; }
  // Rows. InsertItem: a negative index appends; 0 when the list is full or the index is past the end.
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
  // The row's column texts, kMaxColumns + 1 of them (null where none was given), valid until the next call;
  // null outside the rows.
  WCHAR* const* GetItemTexts(int index) const;
  const Row* GetItem(int index) const;          // null outside the rows
  int GetCount() const { return static_cast<int>(m_rows.size()); }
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
  BOOL m_bScrollIndicator;    // draw the scroll indicator while the rows pass one page
  // Where the indicator's track and thumb are (absolute coordinates); empty while the rows fit one page.
  RECT IndicatorTrack() const;
  RECT IndicatorThumb() const;
  // The row a point at height y of the track stands for (0 at its top, the last row at its bottom, clamped
  // beyond them); -1 while there is no track.
  int IndicatorRowAt(int y) const;

 protected:
  int RowCount() const override { return GetCount(); }
  void Layout() override;

 private:
  int PrefixWidth() const;
  int MarkerWidth() const;
  void DrawSlot(HWND hWnd, HDC hDC, int slot, int mode);
  void DrawHeader(HDC hDC);
  void DrawScrollIndicator(HDC hDC);
  void DrawTexts(HDC hDC, const RECT& slot, int textLeft, WCHAR* const* texts, BOOL header, BOOL cursor);
  static const WCHAR* ColumnText(const Row& row, int column);
  RECT TextCell(const RECT& slot, int textLeft, int column) const;
  void FreeRow(Row& row);

  std::vector<Row> m_rows;       // the rows, in index order
  int m_nMaxRows;                // capacity
  mutable WCHAR* m_pszTextsOut[kMaxColumns + 1];  // GetItemTexts' answer
};
