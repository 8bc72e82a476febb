#pragma once
// What the list and the tree share: a column of row slots laid out from the widget's rectangle, a top
// row, a cursor with its sideways marquee, a mark, page and line scrolling and the colours of plain
// and cursor rows. Each subclass says how many rows it has, how it lays its slots out and how it
// draws a row.

#include "toolkit/CEkEasyWnd.h"
#include "toolkit/CEkRowPainter.h"

class CEkEasyRows : public CEkEasyWnd {
 public:
  static constexpr int kMaxSlots = 1000;

  CEkEasyRows();
  ~CEkEasyRows() override;

  // Lays the slots out again; the first layout that shows rows scrolls the cursor into view.
  void Move(int x, int y, int width, int height) override;
  // Draws one row in its slot of the last layout; 0 when the row is not in a slot.
  virtual BOOL DrawRow(HWND hWnd, HDC hDC, int index) = 0;

  // Returns the cursor, or -1 (nothing changes) for an index outside the rows. Scrolls the row into
  // view; with redraw 1 draws what changed. A null device context draws through the window's own.
  int SetCursor(HWND hWnd, HDC hDC, int index, BOOL redraw);
  int GetCursor() const { return RowCount() > 0 ? m_nCursor : -1; }
  int GetMark() const { return RowCount() > 0 ? m_nMark : -1; }
  int GetTop() const { return m_nTop; }
  int GetPageSlots() const { return m_nPageSlots; }
  int GetVisibleRows() const { return m_nVisibleRows; }
  // Each returns 1 when the rows scrolled (and were drawn).
  BOOL PageUp(HWND hWnd, HDC hDC);
  BOOL PageDown(HWND hWnd, HDC hDC);
  BOOL LineUp(HWND hWnd, HDC hDC);
  BOOL LineDown(HWND hWnd, HDC hDC);

  void SetParentBackground(BOOL value) { m_bParentBack = value; }
  void SetCursorColors(COLORREF crText, COLORREF crBack);

  BOOL m_bParentBack;       // 0: empty areas take the row brush; otherwise the ancestors paint them
  COLORREF m_crRowText;     // row text colour
  HBRUSH m_hbrRow;          // row fill (owned)
  COLORREF m_crCursorText;  // cursor row text colour
  HBRUSH m_hbrCursor;       // cursor row fill (owned)
  BOOL m_bHideCursor;       // 1: the cursor row is not highlighted (the widget is inactive)
  int m_nRowHeight;         // pixels

 protected:
  virtual int RowCount() const = 0;
  // Fills m_rcSlots and m_nPageSlots for the widget's rectangle, then calls UpdateVisibleRows.
  virtual void Layout() = 0;
  static void ReplaceBrush(HBRUSH& hBrush, COLORREF color);
  void UpdateVisibleRows();
  void RedrawIfVisible(HWND hWnd, HDC hDC, int index);
  // Keeps the top on a row after rows went away at the end, paging back as far as needed.
  void ClampTop();
  // The slot under a point among the first count slots, or -1.
  int SlotAt(int x, int y, int count) const;

  int m_nVisibleRows;          // slots that hold a row at the current top
  int m_nTop;                  // index of the first row shown
  int m_nMark;                 // marked row, -1 for none
  int m_nCursor;               // cursor row, -1 for none
  int m_nPageSlots;            // slots of the last layout
  int m_nMarquee;              // rotation of the cursor row's text
  RECT m_rcSlots[kMaxSlots];   // slot k of the last layout (row m_nTop + k), absolute coordinates
  CEkRowPainter m_painter;     // memory context for the masked copies and for measuring
};
