#include "frames/CWFrameCaption.h"

#include "frames/CWFrameMovie.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

CWFrameCaption::CWFrameCaption()
    : m_pszText(nullptr),
      m_hCaptionFont(nullptr),
      m_iSize(24),
      m_iThickness(1),
      m_crText(0x00FF00),
      m_crOutline(0x303030),
      m_hBackDC(nullptr),
      m_hBackBitmap(nullptr),
      m_hBackOld(nullptr),
      m_iBackWidth(0),
      m_iBackHeight(0) {}

CWFrameCaption::~CWFrameCaption() { FreeBackBuffer(); }

CEkFrameWnd::MessageTable CWFrameCaption::MakeMessageTable() {
  MessageTable table = StandardRows();
  // Taps are passed on one by one; the movie frame makes its own double taps.
  DropRow(table, WM_LBUTTONDBLCLK);
  for (MessageRow& row : table)
    if (row.message == WM_LBUTTONDOWN || row.message == WM_MOUSEMOVE || row.message == WM_LBUTTONUP || row.message == WM_KEYDOWN ||
        row.message == WM_KEYUP)
      row.handler = static_cast<Handler>(&CWFrameCaption::PassToMovie);
  return table;
}

void CWFrameCaption::SetCaption(const WCHAR* pszText, HFONT hFont, int size, COLORREF crText, COLORREF crOutline) {
  m_pszText = pszText;
  m_hCaptionFont = hFont;
  m_iSize = size;
  m_iThickness = size / 25 + 1;
  if (m_iThickness < 1) m_iThickness = 1;
  m_crText = crText;
  m_crOutline = crOutline;
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The frame has no content tree and no timers; these messages only take the lock (in Dispatch).
LRESULT CWFrameCaption::OnCreate(HWND hWnd, UINT, WPARAM, LPARAM) {
  m_hWnd = hWnd;
  return 0;
}
LRESULT CWFrameCaption::OnDestroy(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT CWFrameCaption::OnSize(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT CWFrameCaption::OnTimer(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT CWFrameCaption::OnPaint(HWND hWnd, UINT, WPARAM, LPARAM) {
  PaintCaption(hWnd);
  return 0;
}

LRESULT CWFrameCaption::PassToMovie(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_movieFrame && g_movieFrame->m_hWnd) PostMessage(g_movieFrame->m_hWnd, message, wParam, lParam);
  return 0;
}

LRESULT CWFrameCaption::OnSetFocus(HWND, UINT, WPARAM, LPARAM) {
  // The caption never keeps the focus: it goes back to the frame that had it. Giving it away causes
  // hit-test messages that are not the user's doing; they are counted out of the cursor's activity.
  if (!g_hFocusFrame) return 0;
  if (g_cursorHideCountdown == 0)
    ++g_cursorSkipHits;
  else
    --g_cursorSkipHits;
  SetFocus(g_hFocusFrame);
  return 0;
}

void CWFrameCaption::EnsureBackBuffer(int width, int height) {
  if (m_hBackDC && width == m_iBackWidth && height == m_iBackHeight) return;
  FreeBackBuffer();
  m_hBackDC = CreateCompatibleDC(nullptr);
  m_hBackBitmap = CreateCompatibleBitmap(m_hBackDC, width, height);
  m_hBackOld = SelectObject(m_hBackDC, m_hBackBitmap);
  m_iBackWidth = width;
  m_iBackHeight = height;
}

void CWFrameCaption::FreeBackBuffer() {
  if (!m_hBackDC) return;
  SelectObject(m_hBackDC, m_hBackOld);
  DeleteObject(m_hBackBitmap);
  DeleteDC(m_hBackDC);
  m_hBackDC = nullptr;
  m_hBackBitmap = nullptr;
  m_iBackWidth = m_iBackHeight = 0;
}

void CWFrameCaption::PaintCaption(HWND hWnd) {
  RECT rc{};
  GetClientRect(hWnd, &rc);
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  PAINTSTRUCT ps{};
  if (!IsWindowVisible(hWnd) || !m_pszText || width <= 0 || height <= 0) {
    // Nothing of the window shows, so every tap reaches the video below.
    SetWindowRgn(hWnd, CreateRectRgn(0, 0, 0, 0), FALSE);
    BeginPaint(hWnd, &ps);
    EndPaint(hWnd, &ps);
    return;
  }
  EnsureBackBuffer(width, height);
  HBRUSH hOutline = CreateSolidBrush(m_crOutline);
  FillRect(m_hBackDC, &rc, hOutline);
  DeleteObject(hOutline);
  LayoutCaptionLines(m_hBackDC, rc, nullptr);
  HRGN hRegion = CreateRectRgn(0, 0, 0, 0);
  LayoutCaptionLines(m_hBackDC, rc, hRegion);
  // The window owns the region from here on.
  SetWindowRgn(hWnd, hRegion, FALSE);
  // The paint clip is taken from the region in force when painting begins: the new one, the whole of it.
  InvalidateRect(hWnd, nullptr, FALSE);
  HDC hDC = BeginPaint(hWnd, &ps);
  if (hDC) BitBlt(hDC, 0, 0, width, height, m_hBackDC, 0, 0, SRCCOPY);
  EndPaint(hWnd, &ps);
}
