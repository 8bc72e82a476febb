/*
 * Paints one string inside the widget's absolute rectangle: background first, then the text, then
 * the child widgets on top. The object owns a heap copy of the string and a font, which the
 * setters replace and the destructor releases. The setters do not repaint, so a change shows at
 * the next Draw.
 */
#include "toolkit/CEkEasyText.h"

#include "platform/base/WideText.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "toolkit/ScreenUtil.h"
#include "toolkit/TextCopy.h"

CEkEasyText::CEkEasyText(const WCHAR* pszText, COLORREF crText, const WCHAR* pszFace, int points, int weight,
                         BYTE italic, BYTE quality, BYTE charset)
    : m_pszText(CopyWideText(pszText)), m_nFormat(4), m_bParentBack(1) {
  m_crFore = crText;
  m_crBack = 0;
  m_hFont = CreatePointFont(pszFace, points, weight, italic, quality, charset);
}

CEkEasyText::~CEkEasyText() {
  delete[] m_pszText;
  if (m_hFont) DeleteObject(m_hFont);
}

void CEkEasyText::SetText(const WCHAR* pszText) {
  // Copied before the old buffer is freed, so the current text may itself be passed in.
  WCHAR* copy = CopyWideText(pszText);
  delete[] m_pszText;
  m_pszText = copy;
}

void CEkEasyText::SetTextColor(COLORREF crText) { m_crFore = crText; }

void CEkEasyText::SetFont(const WCHAR* pszFace, int points, int weight, BYTE italic, BYTE quality, BYTE charset) {
  if (m_hFont) DeleteObject(m_hFont);
  m_hFont = CreatePointFont(pszFace, points, weight, italic, quality, charset);
}

void CEkEasyText::Draw(HWND hWnd, HDC hDC) {
  if (!IsShown()) return;
  HDC hOwnDC = nullptr;
  if (!hDC) hDC = hOwnDC = GetDC(hWnd);
  if (!hDC) return;

  if (m_bParentBack != 1 || !m_pParent || !PaintParentBackground(hWnd, hDC)) {
    HBRUSH hBrush = CreateSolidBrush(m_crBack);
    FillRect(hDC, &m_rcAbs, hBrush);
    DeleteObject(hBrush);
  }

  const int length = static_cast<int>(kestu::WideLength(m_pszText));
  if (length > 0) {
    HGDIOBJ hOldFont = SelectObject(hDC, m_hFont);
    SetBkMode(hDC, TRANSPARENT);
    ::SetTextColor(hDC, m_crFore);
    RECT rc = m_rcAbs;
    // The format bits have the values of DrawText's DT_ flags. Bit 4 is dropped for a wrapped
    // block because DT_VCENTER works on single lines only.
    if (m_nFormat & 16) {
      DrawText(hDC, m_pszText, length, &rc, static_cast<UINT>(m_nFormat & ~4));
    } else {
      SIZE extent{0, 0};
      GetTextExtentPoint32(hDC, m_pszText, length, &extent);
      const int h = extent.cy;
      if (m_nFormat & 8) {
        rc.top = rc.bottom - h;
      } else if (m_nFormat & 4) {
        // With top 10, bottom 40 and text 12 high, the line runs from 19 to 31. Text taller than
        // the rectangle sticks out above and below.
        rc.top = rc.top + ((rc.bottom - rc.top) / 2 - h / 2);
        rc.bottom = rc.top + h;
      } else {
        rc.bottom = rc.top + h;
      }
      const UINT align = (m_nFormat & 2) ? 2u : (m_nFormat & 1) ? 1u : 0u;
      DrawText(hDC, m_pszText, length, &rc, align);
    }
    // Takes m_hFont out of the context, so that SetFont or the destructor can delete it later.
    SelectObject(hDC, hOldFont);
  }

  CEkEasyWnd::Draw(hWnd, hDC);
  if (hOwnDC) ReleaseDC(hWnd, hOwnDC);
}
