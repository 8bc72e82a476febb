#include "playback/CEkOverlaySurface.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>

namespace {

struct OverlayLine {
  const WCHAR* pStart;  // first character; the literal space for an empty line
  int length;           // characters
  int height;           // measured height
};

const WCHAR kSpace[] = u" ";

bool IsHighSurrogate(WCHAR ch) { return ch >= 0xD800 && ch <= 0xDBFF; }

// The longest prefix of the candidate no wider than the surface, at least one character. Widths grow with
// the length, so a search finds the same prefix as shortening one character at a time.
int FittingLength(HDC hDC, const WCHAR* pStart, int length) {
  SIZE extent{};
  GetTextExtentPoint32(hDC, pStart, length, &extent);
  if (extent.cx <= kOverlayWidth) return length;
  int fits = 1, tooWide = length;
  while (tooWide - fits > 1) {
    int middle = fits + (tooWide - fits) / 2;
    GetTextExtentPoint32(hDC, pStart, middle, &extent);
    (extent.cx <= kOverlayWidth ? fits : tooWide) = middle;
  }
  // Never split a character written as two units.
  if (fits > 1 && IsHighSurrogate(pStart[fits - 1])) --fits;
  return fits;
}

}  // namespace

CEkOverlaySurface& CEkOverlaySurface::Get() {
  static CEkOverlaySurface s_surface;
  return s_surface;
}

CEkOverlaySurface::~CEkOverlaySurface() {
  if (!m_hDC) return;
  SelectObject(m_hDC, m_hOldBitmap);
  DeleteObject(m_hBitmap);
  DeleteDC(m_hDC);
}

int CEkOverlaySurface::Ensure(HDC hDC) {
  if (m_hDC) return 1;
  HDC hMemDC = CreateCompatibleDC(hDC);
  if (!hMemDC) return 0;
  HBITMAP hBitmap = CreateCompatibleBitmap(hDC ? hDC : hMemDC, kOverlayWidth, kOverlayHeight);
  if (!hBitmap) {
    DeleteDC(hMemDC);
    return 0;
  }
  m_hDC = hMemDC;
  m_hBitmap = hBitmap;
  m_hOldBitmap = SelectObject(m_hDC, m_hBitmap);
  m_iWidth = kOverlayWidth;
  m_iHeight = kOverlayHeight;
  return 1;
}

RECT CEkOverlaySurface::DrawLines(const WCHAR* pszText, HFONT hFont, COLORREF crText, COLORREF crShadow) {
  HGDIOBJ hOldFont = hFont ? SelectObject(m_hDC, hFont) : nullptr;
  OverlayLine lines[kOverlayMaxLines];
  int lineCount = 0;
  int totalHeight = 0;
  const WCHAR* p = pszText ? pszText : u"";
  while (*p && lineCount < kOverlayMaxLines) {
    int candidate = 0;
    while (p[candidate] && p[candidate] != '\n') ++candidate;
    SIZE extent{};
    OverlayLine& line = lines[lineCount++];
    if (candidate == 0) {
      // An empty line is one space, as high as the font; the line feed after it goes with it.
      GetTextExtentPoint32(m_hDC, p, 0, &extent);
      line = OverlayLine{kSpace, 1, static_cast<int>(extent.cy)};
      ++p;
      if (*p == '\n') ++p;
    } else {
      int length = FittingLength(m_hDC, p, candidate);
      GetTextExtentPoint32(m_hDC, p, length, &extent);
      line = OverlayLine{p, length, static_cast<int>(extent.cy)};
      p += length;
      if (*p == '\n') ++p;
    }
    totalHeight += line.height;
  }
  if (lineCount == 0) totalHeight = 1;

  RECT rcText{0, 0, kOverlayWidth, std::min(totalHeight, kOverlayHeight)};
  HBRUSH hBlack = CreateSolidBrush(0);
  FillRect(m_hDC, &rcText, hBlack);
  DeleteObject(hBlack);
  SetBkMode(m_hDC, TRANSPARENT);
  // A text taller than the surface keeps its last lines.
  int y = totalHeight > kOverlayHeight ? kOverlayHeight - totalHeight : 0;
  for (int i = 0; i < lineCount; ++i) {
    const OverlayLine& line = lines[i];
    SIZE extent{};
    GetTextExtentPoint32(m_hDC, line.pStart, line.length, &extent);
    const int x = std::max(0, kOverlayWidth / 2 - static_cast<int>(extent.cx) / 2);
    SetTextColor(m_hDC, crShadow);
    TextOut(m_hDC, x + 2, y + 2, line.pStart, line.length);
    SetTextColor(m_hDC, crText);
    TextOut(m_hDC, x, y, line.pStart, line.length);
    y += line.height;
  }
  if (hOldFont) SelectObject(m_hDC, hOldFont);
  return rcText;
}
