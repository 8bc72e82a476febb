/*
 * Paints a bitmap or a framed box at the widget's absolute rectangle, and lends the bitmap to
 * child widgets as their background. Draw paints the widget first and its children over it. A
 * context fetched here with GetDC is released here, while one passed in stays the caller's.
 */
#include "toolkit/CEkEasyIcon.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

CEkEasyIcon::CEkEasyIcon() : m_hBitmap(nullptr), m_nBorder(0) {
  m_crFore = 0;
  m_crBack = 0xFFFFFF;
}

CEkEasyIcon::CEkEasyIcon(HBITMAP hBitmap) : CEkEasyIcon() { m_hBitmap = hBitmap; }

CEkEasyIcon::CEkEasyIcon(HINSTANCE hInstance, const WCHAR* pszPath) : CEkEasyIcon() {
  m_hBitmap = static_cast<HBITMAP>(
      LoadImage(hInstance, pszPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

CEkEasyIcon::~CEkEasyIcon() {
  if (m_hBitmap) DeleteObject(m_hBitmap);
}

void CEkEasyIcon::DrawImage(HWND hWnd, HDC hDC, HBITMAP hBitmap) {
  HDC hOwnDC = nullptr;
  if (!hDC) hDC = hOwnDC = GetDC(hWnd);
  if (!hDC) return;
  if (hBitmap) {
    HDC hMem = CreateCompatibleDC(hDC);
    HGDIOBJ hOld = SelectObject(hMem, hBitmap);
    // Copied without scaling: a widget smaller than the bitmap shows its top left part.
    BitBlt(hDC, m_rcAbs.left, m_rcAbs.top, GetWidth(), GetHeight(), hMem, 0, 0, SRCCOPY);
    SelectObject(hMem, hOld);
    DeleteDC(hMem);
  } else if (m_nBorder > 0) {
    HPEN hPen = CreatePen(PS_SOLID, m_nBorder, m_crFore);
    HBRUSH hBrush = CreateSolidBrush(m_crBack);
    HGDIOBJ hOldPen = SelectObject(hDC, hPen);
    HGDIOBJ hOldBrush = SelectObject(hDC, hBrush);
    Rectangle(hDC, m_rcAbs.left, m_rcAbs.top, m_rcAbs.right, m_rcAbs.bottom);
    // GDI objects must be out of the context before they are deleted.
    SelectObject(hDC, hOldPen);
    SelectObject(hDC, hOldBrush);
    DeleteObject(hPen);
    DeleteObject(hBrush);
  }
  if (hOwnDC) ReleaseDC(hWnd, hOwnDC);
}

void CEkEasyIcon::Draw(HWND hWnd, HDC hDC) {
  if (!IsShown()) return;
  HDC hOwnDC = nullptr;
  if (!hDC) hDC = hOwnDC = GetDC(hWnd);
  if (!hDC) return;
  // A bitmap always goes first. Without one the parent's background is tried, and the framed box
  // is drawn only when that paints nothing.
  if (m_hBitmap || !PaintParentBackground(hWnd, hDC)) DrawImage(hWnd, hDC, m_hBitmap);
  CEkEasyWnd::Draw(hWnd, hDC);
  if (hOwnDC) ReleaseDC(hWnd, hOwnDC);
}

BOOL CEkEasyIcon::PaintChildBackground(HWND, HDC hDC, int dx, int dy, int width, int height, int srcX, int srcY) {
  // Zero tells the caller that nothing was painted and it must fill its background itself.
  if (!m_hBitmap || !hDC) return 0;
  if (width < 0 || height < 0) {
    BITMAP bm{};
    GetObject(m_hBitmap, sizeof(bm), &bm);
    // A negative size means the bitmap's own: -1 on a bitmap 100 pixels wide copies 100.
    if (width < 0) width = bm.bmWidth;
    if (height < 0) height = bm.bmHeight;
  }
  HDC hMem = CreateCompatibleDC(hDC);
  HGDIOBJ hOld = SelectObject(hMem, m_hBitmap);
  BitBlt(hDC, m_rcAbs.left + dx, m_rcAbs.top + dy, width, height, hMem, srcX, srcY, SRCCOPY);
  SelectObject(hMem, hOld);
  DeleteDC(hMem);
  return 1;
}
