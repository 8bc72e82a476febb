#pragma once
// The skinned strip across the top of the normal view: the version text on the left, the settings key,
// minimise and exit on the right. Exit is the program's own way out: it closes the camera and media, puts the camera's power back
// as it was at start and ends the program.

#include "app/Version.h"
#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyText.h"
#include "toolkit/CEkFrameWnd.h"

class CWFrameTitleBar : public CEkFrame<CWFrameTitleBar> {
 public:
  const WCHAR* FrameClassName() const override { return u"WFrameTitleBar"; }

  // Widgets; none owns anything (the tree does). Null outside Build..Clear.
  CEkEasyIcon* m_pLeftBack = nullptr;
  CEkEasyIcon* m_pRightBack = nullptr;
  CEkEasyText* m_pVersion = nullptr;
  CEkEasyButton* m_pSettings = nullptr;
  CEkEasyButton* m_pMinimize = nullptr;
  CEkEasyButton* m_pExit = nullptr;

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
  // Keys go to the frame that had the focus last, or to the movie frame.
  HWND GetKeyTarget() override;

 private:
  static void Exit();
  // Shows the settings panel over the movie area, or hides it when it is up.
  static void ToggleSettings();
};

inline CWFrameTitleBar*& g_titleBar = CWFrameTitleBar::s_pThis;
