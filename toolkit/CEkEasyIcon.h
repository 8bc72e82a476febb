#pragma once
// A skin bitmap, a framed box, or a plain container for other widgets.

#include "toolkit/CEkEasyWnd.h"

class CEkEasyIcon : public CEkEasyWnd {
 public:
  CEkEasyIcon();
  explicit CEkEasyIcon(HBITMAP hBitmap);  // takes the bitmap over
  // Loads the bitmap file as a device-independent section.
  CEkEasyIcon(HINSTANCE hInstance, const WCHAR* pszPath);
  ~CEkEasyIcon() override;

  void Draw(HWND hWnd, HDC hDC) override;
  BOOL PaintChildBackground(HWND hWnd, HDC hDC, int dx, int dy, int width, int height, int srcX, int srcY) override;
  virtual void DrawImage(HWND hWnd, HDC hDC, HBITMAP hBitmap);

  HBITMAP m_hBitmap;  // owned; may be null
  int m_nBorder;      // border width of the framed box; 0 for none
};
