#pragma once
// A bitmap button with a pressed look and, with a selected image, radio behaviour among its siblings.

#include "toolkit/CEkEasyIcon.h"

class CEkEasyButton : public CEkEasyIcon {
 public:
  // State bits.
  static constexpr int kArmed = 1;
  static constexpr int kPressedLook = 2;
  static constexpr int kSelected = 4;

  CEkEasyButton(HBITMAP hNormal, HBITMAP hPressed, HBITMAP hSelected);
  ~CEkEasyButton() override;

  void Draw(HWND hWnd, HDC hDC) override;
  CEkEasyWnd* HitTest(HWND hWnd, int x, int y, int event) override;
  void Reset(HWND hWnd) override;
  virtual void Select(HWND hWnd);

  int m_nState;             // kArmed | kPressedLook | kSelected
  HBITMAP m_hBmpPressed;    // owned; null: no pressed look
  HBITMAP m_hBmpSelected;   // owned; null: never selected by a click

 private:
  void ResetSiblings(HWND hWnd);
  void Repaint(HWND hWnd);
};
