#pragma once
// A frame built the way every frame of the program is: derived from CEkFrame, a skin background,
// three radio buttons, a shutter and a text, with OnClick dispatching by pressed widget.

#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyText.h"
#include "toolkit/CEkFrameWnd.h"

#include <vector>

class CSampleFrame : public CEkFrame<CSampleFrame> {
 public:
  const WCHAR* FrameClassName() const override { return u"WFrameSample"; }

  // Clicks in the order they arrived: 0..2 the resolution buttons, 3 the shutter.
  std::vector<int> m_clicks;
  std::vector<UINT> m_clickMessages;
  CEkEasyButton* m_pRes[3] = {};
  CEkEasyButton* m_pShutter = nullptr;
  CEkEasyText* m_pLabel = nullptr;
  CEkEasyIcon* m_pBar = nullptr;

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
};
