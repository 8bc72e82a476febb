#pragma once
// The notice "WebCam Initializing . . ." that covers the picture area while the camera opens. It has no
// commands; it passes a few keys on to the movie frame and Esc dismisses it.

#include "toolkit/CEkEasyText.h"
#include "toolkit/CEkFrameWnd.h"

inline constexpr WCHAR kConnectingText[] = u"WebCam Initializing . . .";

class CDlgConnecting : public CEkFrame<CDlgConnecting> {
 public:
  const WCHAR* FrameClassName() const override { return u"DlgConnecting"; }

  LRESULT OnKeyDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  CEkEasyText* m_pText = nullptr;  // the one widget, root and shown tree at once; null outside Build..Clear

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  BOOL FillsBlack() const override { return TRUE; }
  BYTE FrameAlpha() const override { return 140; }
};
