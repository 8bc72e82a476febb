#pragma once
// The caption frame: the current subtitle over the video, as a borderless window whose region is cut to the
// letters of the text grown by an outline band, so only the letters cover the picture and everything else
// stays visible and reaches the movie frame below. It has no widgets: it paints the glyph outlines of the
// subtitle font itself, and passes every tap and key on to the movie frame.

#include "toolkit/CEkFrameWnd.h"

#include <vector>

inline constexpr int kCaptionMaxLines = 261;

class CWFrameCaption : public CEkFrame<CWFrameCaption> {
 public:
  CWFrameCaption();
  ~CWFrameCaption() override;

  const WCHAR* FrameClassName() const override { return u"WFrameCaption"; }
  static MessageTable MakeMessageTable();

  // Shows the text (kept by the caller, not copied) in the font at that point size; all zeros clear it.
  void SetCaption(const WCHAR* pszText, HFONT hFont, int size, COLORREF crText, COLORREF crOutline);
  int GetOutlineThickness() const { return m_iThickness; }

  LRESULT OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSize(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnPaint(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Mouse and key messages are posted unchanged to the movie frame.
  LRESULT PassToMovie(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnSetFocus(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Paints the letters into the back buffer, cuts the window region to them and shows the buffer.
  void PaintCaption(HWND hWnd);

 private:
  // One laid-out line of the text.
  struct CaptionLine {
    const WCHAR* pStart;  // first character (a lone space for an empty line)
    int length;           // characters
    int height;           // measured height
  };

  // Lays the text out at the bottom of rcArea and draws its glyphs into hDC, or, with a region, adds their
  // outline shapes to it.
  void LayoutCaptionLines(HDC hDC, const RECT& rcArea, HRGN hRegion);
  void DrawGlyphLine(HDC hDC, int x, int y, const CaptionLine& line, HRGN hRegion);
  // One glyph's native outline at (x, baseline): filled polygons, or the region of the letter grown by the
  // thickness with its holes shrunk by it.
  void DrawGlyphOutline(HDC hDC, const BYTE* pOutline, DWORD size, int x, int baseline, HRGN hRegion);
  void EnsureBackBuffer(int width, int height);
  void FreeBackBuffer();

  const WCHAR* m_pszText;     // the subtitle shown; the movie player's buffer, not owned
  HFONT m_hCaptionFont;       // the subtitle font, owned by the movie frame
  int m_iSize;                // point size of that font
  int m_iThickness;           // outline band in pixels: size / 25 + 1, at least 1
  COLORREF m_crText;          // fill of the letters
  COLORREF m_crOutline;       // the band around them
  HDC m_hBackDC;              // back buffer, kept between paints and rebuilt when the size changes
  HBITMAP m_hBackBitmap;      // its bitmap
  HGDIOBJ m_hBackOld;         // the bitmap it had before
  int m_iBackWidth;           // its size
  int m_iBackHeight;
};

inline CWFrameCaption*& g_captionFrame = CWFrameCaption::s_pThis;
