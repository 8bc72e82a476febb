/*
 * Maintains a tree of rectangles in which each widget owns a ring of children. Move turns
 * parent-relative positions into root coordinates and passes the change down, and drawing and hit
 * testing use those absolute rectangles. Draw and HitTest walk the ring from the first child to
 * the last, so a later sibling paints over an earlier one and also wins the hit. Visibility and
 * background are looked up the other way, through the parents.
 */
#include "toolkit/CEkEasyWnd.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

CEkEasyWnd::CEkEasyWnd()
    : m_hWnd(nullptr),
      m_hFont(nullptr),
      m_crFore(0),
      m_crBack(0),
      m_bShow(1),
      m_rcSize{0, 0, 0, 0},
      m_rcLocal{0, 0, 0, 0},
      m_rcAbs{0, 0, 0, 0},
      m_pParent(nullptr),
      m_pChild(nullptr),
      m_pPrev(this),
      m_pNext(this) {}

CEkEasyWnd::~CEkEasyWnd() {
  // Unlink each child before deleting it so that no destructor sees a half-torn ring.
  while (m_pChild) {
    CEkEasyWnd* child = m_pChild;
    if (child->m_pNext == child) {
      m_pChild = nullptr;
    } else {
      m_pChild = child->m_pNext;
      child->m_pPrev->m_pNext = child->m_pNext;
      child->m_pNext->m_pPrev = child->m_pPrev;
    }
    child->m_pPrev = child->m_pNext = child;
    child->m_pParent = nullptr;
    delete child;
  }
}

void CEkEasyWnd::Place(const RECT& rc, BOOL bShow, BOOL bActivate, HWND hWndInsertAfter) {
  // The position is set first because Show hands m_rcAbs to the native window, which Move itself
  // leaves alone.
  Move(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  Show(bShow, bActivate, hWndInsertAfter);
}

void CEkEasyWnd::SetRect(const RECT& rc) { Move(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top); }

void CEkEasyWnd::Move(int x, int y, int width, int height) {
  m_rcSize = RECT{0, 0, width, height};
  m_rcLocal = RECT{x, y, x + width, y + height};
  m_rcAbs = m_rcLocal;
  if (m_pParent) {
    // Both edges are shifted by the parent's left edge: x 10 and width 50 in a parent at 100 give
    // 110 to 160.
    m_rcAbs.left += m_pParent->m_rcAbs.left;
    m_rcAbs.right += m_pParent->m_rcAbs.left;
    m_rcAbs.top += m_pParent->m_rcAbs.top;
    m_rcAbs.bottom += m_pParent->m_rcAbs.top;
  }
  if (CEkEasyWnd* child = m_pChild) {
    do {
      // Each child is moved to the local place it already has, which recomputes its absolute
      // rectangle from the new one here and goes on down the tree.
      child->Move(child->m_rcLocal.left, child->m_rcLocal.top, child->m_rcLocal.right - child->m_rcLocal.left,
                  child->m_rcLocal.bottom - child->m_rcLocal.top);
      child = child->m_pNext;
    } while (child != m_pChild);
  }
}

BOOL CEkEasyWnd::IsShown() {
  for (CEkEasyWnd* w = this; w; w = w->m_pParent)
    if (!w->m_bShow) return 0;
  return 1;
}

BOOL CEkEasyWnd::Show(BOOL bShow, BOOL bActivate, HWND hWndInsertAfter) {
  m_bShow = bShow;
  // Without a native window the flag is all there is to change; it takes effect when Draw or
  // HitTest next asks IsShown.
  if (!m_hWnd) return m_bShow;
  const int width = m_rcAbs.right - m_rcAbs.left;
  const int height = m_rcAbs.bottom - m_rcAbs.top;
  if (bShow == 1) {
    SetWindowPos(m_hWnd, hWndInsertAfter, m_rcAbs.left, m_rcAbs.top, width, height, SWP_SHOWWINDOW);
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    if (bActivate == 1) SetFocus(m_hWnd);
    InvalidateRect(m_hWnd, nullptr, TRUE);
  } else {
    ShowWindow(m_hWnd, SW_HIDE);
    SetWindowPos(m_hWnd, hWndInsertAfter, m_rcAbs.left, m_rcAbs.top, width, height, SWP_HIDEWINDOW);
    // A hidden window cannot usefully keep the focus, so on request it goes to the parent, if that
    // has a window of its own.
    if (bActivate == 1 && m_pParent && m_pParent->m_hWnd) {
      SetForegroundWindow(m_pParent->m_hWnd);
      SetFocus(m_pParent->m_hWnd);
    }
  }
  return m_bShow;
}

BOOL CEkEasyWnd::PaintParentBackground(HWND hWnd, HDC hDC) {
  for (CEkEasyWnd* a = m_pParent; a; a = a->m_pParent) {
    const int dx = m_rcAbs.left - a->m_rcAbs.left;
    const int dy = m_rcAbs.top - a->m_rcAbs.top;
    // The nearest ancestor is asked first, and one that returns 0 is passed over. The offset is
    // the widget's place within that ancestor, for example 30 for a widget at 130 in an ancestor
    // at 100, and it is given both as dx, dy and as the source position.
    if (a->PaintChildBackground(hWnd, hDC, dx, dy, GetWidth(), GetHeight(), dx, dy)) return 1;
  }
  return 0;
}

void CEkEasyWnd::Draw(HWND hWnd, HDC hDC) {
  if (!IsShown()) return;
  if (CEkEasyWnd* child = m_pChild) {
    do {
      // A child's Draw cannot remove siblings, so the ring is stable while we walk it.
      child->Draw(hWnd, hDC);
      child = child->m_pNext;
    } while (child != m_pChild);
  }
}

// Returning 0 means nothing was painted, which sends PaintParentBackground on to the next
// ancestor.
BOOL CEkEasyWnd::PaintChildBackground(HWND, HDC, int, int, int, int, int, int) { return 0; }

CEkEasyWnd* CEkEasyWnd::HitTest(HWND hWnd, int x, int y, int event) {
  if (!IsShown()) return nullptr;
  CEkEasyWnd* result = nullptr;
  // Right and bottom edges are exclusive, so widgets that touch do not both claim the shared edge.
  if (x >= m_rcAbs.left && x < m_rcAbs.right && y >= m_rcAbs.top && y < m_rcAbs.bottom) result = this;
  if (CEkEasyWnd* child = m_pChild) {
    do {
      // Replaces this widget and any earlier sibling's hit, so the deepest, last-added match is
      // returned. Children are asked even if the point lies outside this rectangle, since they may
      // extend beyond it.
      if (CEkEasyWnd* hit = child->HitTest(hWnd, x, y, event)) result = hit;
      child = child->m_pNext;
    } while (child != m_pChild);
  }
  return result;
}

void CEkEasyWnd::Reset(HWND) {}

CEkEasyWnd* CEkEasyWnd::AddChild(CEkEasyWnd* pChild) {
  if (!pChild) return nullptr;
  // A widget moved from another parent leaves that parent's ring first, or both rings would break.
  if (CEkEasyWnd* old = pChild->m_pParent) {
    // If the first child leaves, the next one takes its place, or null if it was alone. Adding a
    // widget again to its present parent also passes here and moves it to the end of the ring.
    if (old->m_pChild == pChild) old->m_pChild = pChild->m_pNext == pChild ? nullptr : pChild->m_pNext;
    pChild->m_pPrev->m_pNext = pChild->m_pNext;
    pChild->m_pNext->m_pPrev = pChild->m_pPrev;
    pChild->m_pPrev = pChild->m_pNext = pChild;
  }
  pChild->m_pParent = this;
  if (!m_pChild) {
    m_pChild = pChild;
    pChild->m_pPrev = pChild->m_pNext = pChild;
  } else {
    CEkEasyWnd* last = m_pChild->m_pPrev;
    pChild->m_pPrev = last;
    pChild->m_pNext = m_pChild;
    last->m_pNext = pChild;
    m_pChild->m_pPrev = pChild;
  }
  // The local position is kept, but the absolute rectangles of the child and its descendants must
  // be recomputed against the new parent.
  pChild->Move(pChild->m_rcLocal.left, pChild->m_rcLocal.top, pChild->m_rcLocal.right - pChild->m_rcLocal.left,
               pChild->m_rcLocal.bottom - pChild->m_rcLocal.top);
  return pChild;
}

int CEkEasyWnd::GetBitmapWidth(HBITMAP hBitmap) {
  if (!hBitmap) return 0;
  BITMAP bm{};
  if (!GetObject(hBitmap, sizeof(bm), &bm)) return 0;
  return bm.bmWidth;
}
