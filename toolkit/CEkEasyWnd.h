#pragma once
// The base of every widget, frame, panel and of the main window: a rectangle with an optional
// native window, a shown flag and a ring of children. Widgets draw into a device context the
// hosting frame supplies, in the coordinates of the root of their tree.

#include "platform/base/Types.h"

// Mouse event codes passed to HitTest.
inline constexpr int kEasyDown = 1;
inline constexpr int kEasyMove = 2;
inline constexpr int kEasyUp = 4;

class CEkEasyWnd {
 public:
  CEkEasyWnd();
  CEkEasyWnd(const CEkEasyWnd&) = delete;
  CEkEasyWnd& operator=(const CEkEasyWnd&) = delete;

  // Slot order is fixed and kept: destructor, Place, SetRect, Move, IsShown, Show,
  // PaintParentBackground, Draw, PaintChildBackground, HitTest, Reset.
  virtual ~CEkEasyWnd();
  virtual void Place(const RECT& rc, BOOL bShow, BOOL bActivate, HWND hWndInsertAfter);
  virtual void SetRect(const RECT& rc);
  virtual void Move(int x, int y, int width, int height);
  virtual BOOL IsShown();
  virtual BOOL Show(BOOL bShow, BOOL bActivate, HWND hWndInsertAfter);
  virtual BOOL PaintParentBackground(HWND hWnd, HDC hDC);
  virtual void Draw(HWND hWnd, HDC hDC);
  virtual BOOL PaintChildBackground(HWND hWnd, HDC hDC, int dx, int dy, int width, int height, int srcX, int srcY);
  virtual CEkEasyWnd* HitTest(HWND hWnd, int x, int y, int event);
  virtual void Reset(HWND hWnd);

  // Takes ownership of the child and returns it.
  CEkEasyWnd* AddChild(CEkEasyWnd* pChild);
  CEkEasyWnd* GetParent() const { return m_pParent; }
  int GetWidth() const { return m_rcSize.right - m_rcSize.left; }
  int GetHeight() const { return m_rcSize.bottom - m_rcSize.top; }
  static int GetBitmapWidth(HBITMAP hBitmap);

  HWND m_hWnd;            // own native window; only frame objects have one
  HFONT m_hFont;          // font of text-bearing subclasses (owned by them)
  COLORREF m_crFore;      // text colour, or border colour of a framed box
  COLORREF m_crBack;      // fill colour of text and bitmap widgets
  BOOL m_bShow;           // own shown flag; ancestors may still hide the widget
  RECT m_rcSize;          // (0, 0, width, height)
  RECT m_rcLocal;         // position in the parent's coordinates
  RECT m_rcAbs;           // position in the root's coordinates (a frame's client coordinates)
  CEkEasyWnd* m_pParent;  // null for a root
  CEkEasyWnd* m_pChild;   // first child added; null when none
  CEkEasyWnd* m_pPrev;    // circular sibling ring; a lone widget points to itself
  CEkEasyWnd* m_pNext;
};
