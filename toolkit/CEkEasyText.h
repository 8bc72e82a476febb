#pragma once
// One text in a rectangle, over its parent's skin or a plain fill.

#include "toolkit/CEkEasyWnd.h"

class CEkEasyText : public CEkEasyWnd {
 public:
  CEkEasyText(const WCHAR* pszText, COLORREF crText, const WCHAR* pszFace, int points, int weight, BYTE italic,
              BYTE quality, BYTE charset);
  ~CEkEasyText() override;

  void Draw(HWND hWnd, HDC hDC) override;

  virtual void SetText(const WCHAR* pszText);
  virtual void SetTextColor(COLORREF crText);
  virtual void SetFont(const WCHAR* pszFace, int points, int weight, BYTE italic, BYTE quality, BYTE charset);

  WCHAR* m_pszText;    // heap copy of the text; never null
  int m_nFormat;       // 1 centre, 2 right; 4 vertical centre, 8 bottom; 16 word-wrapped block
  BOOL m_bParentBack;  // 1: ancestors paint the background; 0: fill with m_crBack
};
