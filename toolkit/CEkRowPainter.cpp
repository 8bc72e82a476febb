/*
 * Paints the parts of one row onto a device context the caller supplies: background, bitmaps and a
 * line of text. One memory context, made with the painter, serves both the masked copies and the
 * text measuring, and each puts back what it had selected. A marquee's position lives with the
 * caller, who passes it in again at every drawing.
 */
#include "toolkit/CEkRowPainter.h"

#include "platform/base/WideText.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"

#include <algorithm>
#include <string>

CEkRowPainter::CEkRowPainter() : m_hMemDC(CreateCompatibleDC(nullptr)) {}

CEkRowPainter::~CEkRowPainter() {
  if (m_hMemDC) DeleteDC(m_hMemDC);
}

// A given context is left to its owner; one fetched here is released at the end. With neither
// context nor window the handle stays null.
CEkRowPainter::ScopedDC::ScopedDC(HWND hWnd, HDC hDC) : m_hWnd(hWnd), m_hDC(hDC), m_bOwn(FALSE) {
  if (!m_hDC && m_hWnd) {
    m_hDC = GetDC(m_hWnd);
    m_bOwn = m_hDC != nullptr;
  }
}

CEkRowPainter::ScopedDC::~ScopedDC() {
  if (m_bOwn) ReleaseDC(m_hWnd, m_hDC);
}

void CEkRowPainter::Fill(HDC hDC, const RECT& rc, HBRUSH hBrush) {
  if (hBrush && rc.right > rc.left && rc.bottom > rc.top) FillRect(hDC, &rc, hBrush);
}

int CEkRowPainter::BitmapHeight(HBITMAP hBitmap) {
  if (!hBitmap) return 0;
  BITMAP bm{};
  if (!GetObject(hBitmap, sizeof(bm), &bm)) return 0;
  return bm.bmHeight;
}

void CEkRowPainter::DrawMasked(HDC hDC, const RECT& cell, HBITMAP hImage, HBITMAP hMask) {
  if (!hImage || !m_hMemDC) return;
  BITMAP bm{};
  if (!GetObject(hImage, sizeof(bm), &bm)) return;
  const int width = std::min<int>(bm.bmWidth, cell.right - cell.left);
  const int height = std::min<int>(bm.bmHeight, cell.bottom - cell.top);
  if (width <= 0 || height <= 0) return;
  HGDIOBJ hOld = nullptr;
  // White mask pixels keep the background and black ones clear it, so the image must be black
  // wherever the mask is white. Without a mask the image is ORed straight onto the background.
  if (hMask) {
    hOld = SelectObject(m_hMemDC, hMask);
    BitBlt(hDC, cell.left, cell.top, width, height, m_hMemDC, 0, 0, SRCAND);
    SelectObject(m_hMemDC, hImage);
  } else {
    hOld = SelectObject(m_hMemDC, hImage);
  }
  BitBlt(hDC, cell.left, cell.top, width, height, m_hMemDC, 0, 0, SRCPAINT);
  // A bitmap can be selected into only one context at a time, so the image must not stay held
  // here.
  SelectObject(m_hMemDC, hOld);
}

void CEkRowPainter::Background(CEkEasyWnd* pWidget, HWND hWnd, HDC hDC, const RECT& rc, BOOL bParentBack, int mode,
                               HBRUSH hbrRow) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  if (!bParentBack) {
    Fill(hDC, rc, hbrRow);
    return;
  }
  if (mode != 1) return;
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  // Walks up until an ancestor reports that it painted; if none does, the area stays as it was. An
  // area at x 120 under an ancestor at x 100 gets offset 20.
  for (CEkEasyWnd* a = pWidget->m_pParent; a; a = a->m_pParent) {
    const int dx = rc.left - a->m_rcAbs.left;
    const int dy = rc.top - a->m_rcAbs.top;
    if (a->PaintChildBackground(hWnd, hDC, dx, dy, width, height, dx, dy)) return;
  }
}

void CEkRowPainter::DrawLine(HDC hDC, HFONT hFont, RECT cell, const WCHAR* pszText, COLORREF crText, UINT align,
                             int* pMarquee, const RECT* pClip) {
  const int length = static_cast<int>(kestu::WideLength(pszText));
  if (length == 0 || cell.right <= cell.left) return;
  const RECT clip = pClip ? *pClip : cell;
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  // A font taller than the cell would be centred past its edges; whatever lies outside is not drawn.
  const int saved = SaveDC(hDC);
  IntersectClipRect(hDC, clip.left, clip.top, clip.right, clip.bottom);
  HGDIOBJ hOldFont = hFont ? SelectObject(hDC, hFont) : nullptr;
  SetBkMode(hDC, TRANSPARENT);
  SetTextColor(hDC, crText);
  // Only the cursor row needs the width; the height is the font's and the same for every text.
  SIZE extent{0, 0};
  GetTextExtentPoint32(hDC, pszText, pMarquee ? length : 0, &extent);
  cell.top = cell.top + ((cell.bottom - cell.top) / 2 - extent.cy / 2);
  cell.bottom = cell.top + extent.cy;
  if (pMarquee && extent.cx > cell.right - cell.left) {
    const int turn = length + kMarqueeGap;
    if (*pMarquee >= turn || *pMarquee < 0) *pMarquee = 0;
    std::u16string shown;
    shown.reserve(turn);
    shown.append(pszText + *pMarquee, std::max(0, length - *pMarquee));
    // Eight letters at offset 3 give letters 4 to 8, five spaces, then letters 1 to 3. At offset
    // 10, inside the gap, they give three spaces, all eight letters, then two spaces. Both make
    // 13, a whole turn.
    shown.append(std::min(kMarqueeGap, turn - *pMarquee), u' ');
    shown.append(pszText, std::min(*pMarquee, length));
    if (*pMarquee > length) shown.append(*pMarquee - length, u' ');
    DrawText(hDC, shown.data(), static_cast<int>(shown.size()), &cell, DT_LEFT | DT_SINGLELINE);
    ++*pMarquee;
  } else {
    // A cursor row whose text fits is left-aligned whatever align says, and its offset does not
    // move.
    DrawText(hDC, pszText, length, &cell, (pMarquee ? DT_LEFT : align) | DT_SINGLELINE);
  }
  if (hFont) SelectObject(hDC, hOldFont);
  RestoreDC(hDC, saved);
}

BOOL CEkRowPainter::IsWider(HFONT hFont, const WCHAR* pszText, int width) {
  const int length = static_cast<int>(kestu::WideLength(pszText));
  if (length == 0 || !m_hMemDC) return FALSE;
  HGDIOBJ hOldFont = hFont ? SelectObject(m_hMemDC, hFont) : nullptr;
  SIZE extent{0, 0};
  GetTextExtentPoint32(m_hMemDC, pszText, length, &extent);
  if (hFont) SelectObject(m_hMemDC, hOldFont);
  // The same strict test as in DrawLine: a text exactly as wide as the cell does not scroll.
  return extent.cx > width;
}
