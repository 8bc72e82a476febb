#pragma once
// The player with the mixing renderer 9 in windowless mode: the picture is placed by the mixer's output
// rectangle inside the video window, and subtitles are blended over it through the mixer bitmap.

#include "platform/media/VideoRendererApi.h"
#include "playback/CEkDShow2.h"

class CEkDShowVMR : public CEkDShow2 {
 public:
  CEkDShowVMR();
  ~CEkDShowVMR() override;

  void Cleanup() override;
  int CreateVideoRenderer() override;
  int CalcVideoRectXywh(RECT* pOut, int x, int y, int width, int height) override;
  int SetVideoPosition(int x, int y, int width, int height) override;
  int RepaintVideo(HWND hWnd, HDC hDC) override;
  // Draws the text on the overlay surface and hands it to the mixer, just above the bottom margin.
  HRESULT DrawOverlayText(HDC hDC, const RECT& rcArea, int bottomMargin, const WCHAR* pszText, HFONT hFont, COLORREF crText,
                          COLORREF crShadow, float alpha) override;
  // Puts the black colour key back on the mixer bitmap.
  void RefreshOverlayColorKey() override;

  IVMRWindowlessControl9* GetWindowlessControl() const { return m_pWindowlessControl; }
  IVMRMixerBitmap9* GetMixerBitmap() const { return m_pMixerBitmap; }

 protected:
  IVMRFilterConfig9* m_pFilterConfig;             // rendering mode and stream count
  IVMRMixerControl9* m_pMixerControl;             // output rectangle of stream 0
  IVMRMonitorConfig9* m_pMonitorConfig;           // obtained with the others, otherwise unused
  IVMRWindowlessControl9* m_pWindowlessControl;   // clipping window, video position, native size, repaint
  IVMRMixerBitmap9* m_pMixerBitmap;               // the subtitle overlay
};
