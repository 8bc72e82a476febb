#pragma once
// The skinned strip along the bottom of the screen: photo/video switch, three resolution buttons, the shutter
// place (shutter, record or record stop), the play/pause place, and the seek row above the visible band.

#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyText.h"
#include "toolkit/CEkFrameWnd.h"

inline constexpr int kControlBarHeight = 73;
inline constexpr int kControlBarSeekRowHeight = 16;

class CWFrameControlBar : public CEkFrame<CWFrameControlBar> {
 public:
  CWFrameControlBar();
  const WCHAR* FrameClassName() const override { return u"WFrameControlBar"; }

  // Puts the shutter place back after a photograph or a clip: record in video mode, otherwise the shutter.
  void RestoreShutter();
  // Repaints the seek row now from the movie frame's position and duration.
  void RedrawSeekRow();

  // "%02d:%02d:%02d" of whole seconds (negative counts as 0).
  static void FormatSeconds(WCHAR* out, int capacity, int seconds);

  LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Widgets; none owns anything (the tree does). Null outside Build..Clear.
  CEkEasyIcon* m_pPositionBox = nullptr;
  CEkEasyIcon* m_pSeekBar = nullptr;
  CEkEasyIcon* m_pSeekThumb = nullptr;
  CEkEasyIcon* m_pDurationBox = nullptr;
  CEkEasyText* m_pPositionText = nullptr;
  CEkEasyText* m_pDurationText = nullptr;
  CEkEasyIcon* m_pMainBar = nullptr;
  CEkEasyIcon* m_pActionBar = nullptr;
  CEkEasyIcon* m_pModeGroup = nullptr;
  CEkEasyButton* m_pPhotoMode = nullptr;
  CEkEasyButton* m_pVideoMode = nullptr;
  CEkEasyIcon* m_pResolutionGroup = nullptr;
  CEkEasyButton* m_pResolution[3] = {};
  CEkEasyButton* m_pShutter = nullptr;
  CEkEasyButton* m_pRecord = nullptr;
  CEkEasyButton* m_pRecordStop = nullptr;
  CEkEasyButton* m_pPlay = nullptr;
  CEkEasyButton* m_pPause = nullptr;
  CEkEasyButton* m_pStop = nullptr;

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
  void PrepareWindow(HWND hWnd) override;
  void PaintExtras(HWND hWnd, HDC hDC) override;

 private:
  void DrawSeekRow(HWND hWnd, HDC hDC);
  // Camera save mode 0 (photo) or 1 (video).
  void SwitchMode(HWND hWnd, int mode);
  void ChooseResolution(int row);

  int m_iThumbDrawn;       // thumb offset drawn last; -1 before the first drawing
  int m_iSecondsShown;     // position the seek row showed last, in whole seconds
};

inline CWFrameControlBar*& g_controlBar = CWFrameControlBar::s_pThis;
