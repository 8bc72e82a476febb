#pragma once
// The player with the enhanced video renderer: the picture is placed by the mixer's stream rectangle
// inside the video window, with the picture's pixel aspect ratio. It draws no subtitles itself.

#include "platform/media/VideoRendererApi.h"
#include "playback/CEkDShow2.h"

class CEkDShowEVR : public CEkDShow2 {
 public:
  CEkDShowEVR();
  ~CEkDShowEVR() override;

  void Cleanup() override;
  int CreateVideoRenderer() override;
  int CalcVideoRectXywh(RECT* pOut, int x, int y, int width, int height) override;
  int SetVideoPosition(int x, int y, int width, int height) override;
  int RepaintVideo(HWND hWnd, HDC hDC) override;

  IMFVideoDisplayControl* GetDisplayControl() const { return m_pDisplayControl; }

 protected:
  // The picture size for the fit: the width widened or narrowed by the display aspect ratio.
  bool AspectCorrectedSize(LONGLONG* pWidth, LONGLONG* pHeight);

  IMFVideoMixerControl* m_pMixerControl;        // output rectangle of stream 0
  IMFVideoDisplayControl* m_pDisplayControl;    // video window, video position, native size, repaint
  IUnknown* m_pMixerBitmap;                     // no overlay is obtained from this renderer; stays null
};
