#pragma once
// The drawing steps the list and the tree share: fills, masked copies through one kept memory
// context, the background step that lets the ancestors paint behind a row, and one line of text
// narrowed to its height, with the cursor row's sideways marquee.

#include "toolkit/CEkEasyWnd.h"

class CEkRowPainter {
 public:
  // Spaces that follow a scrolling text before it starts again.
  static constexpr int kMarqueeGap = 5;

  CEkRowPainter();
  ~CEkRowPainter();
  CEkRowPainter(const CEkRowPainter&) = delete;
  CEkRowPainter& operator=(const CEkRowPainter&) = delete;

  // A device context for one drawing: the given one, or the window's own for the duration.
  class ScopedDC {
   public:
    ScopedDC(HWND hWnd, HDC hDC);
    ~ScopedDC();
    ScopedDC(const ScopedDC&) = delete;
    ScopedDC& operator=(const ScopedDC&) = delete;
    operator HDC() const { return m_hDC; }

   private:
    HWND m_hWnd;
    HDC m_hDC;
    BOOL m_bOwn;
  };

  static void Fill(HDC hDC, const RECT& rc, HBRUSH hBrush);
  // Mask with AND, then image with OR, from their top-left corners, kept inside the cell.
  void DrawMasked(HDC hDC, const RECT& cell, HBITMAP hImage, HBITMAP hMask);
  // Fills an area of the widget (absolute coordinates): with the row brush when the widget paints its own
  // background, else, for background mode 1, by the first ancestor that paints behind children.
  static void Background(CEkEasyWnd* pWidget, HWND hWnd, HDC hDC, const RECT& rc, BOOL bParentBack, int mode,
                         HBRUSH hbrRow);
  // Draws the text on one line in the cell narrowed to the font's height and centred vertically, and
  // nothing outside pClip (the cell when null): a row cut by the widget's edge shows only what is inside.
  // With pMarquee, a text wider than the cell scrolls: it is drawn rotated by *pMarquee characters
  // (followed by kMarqueeGap spaces) and *pMarquee advances, wrapping after a whole turn.
  static void DrawLine(HDC hDC, HFONT hFont, RECT cell, const WCHAR* pszText, COLORREF crText, UINT align,
                       int* pMarquee, const RECT* pClip = nullptr);
  // Whether the text is wider than a cell of that width in the font, so that its marquee would move.
  BOOL IsWider(HFONT hFont, const WCHAR* pszText, int width);
  static int BitmapHeight(HBITMAP hBitmap);

 private:
  HDC m_hMemDC;  // kept for the masked copies and for measuring outside a drawing
};
