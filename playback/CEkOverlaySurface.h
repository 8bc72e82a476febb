#pragma once
// The off-screen surface subtitles are drawn on before the mixer blends them over the picture: 800 x 600
// pixels, black where nothing is drawn (black is the mixer's colour key, so it stays see-through). One per
// process, made on first use and kept until exit; user-interface thread only.

#include "platform/base/Types.h"

inline constexpr int kOverlayWidth = 800;
inline constexpr int kOverlayHeight = 600;
inline constexpr int kOverlayMaxLines = 260;
// Texts and shadows drawn in black would vanish under the key; they are drawn in this near-black instead.
inline constexpr COLORREF kOverlayNearBlack = 0x050505;

class CEkOverlaySurface {
 public:
  static CEkOverlaySurface& Get();
  ~CEkOverlaySurface();
  CEkOverlaySurface(const CEkOverlaySurface&) = delete;
  CEkOverlaySurface& operator=(const CEkOverlaySurface&) = delete;

  // Makes the surface compatible with hDC the first time; 1 when it exists.
  int Ensure(HDC hDC);
  HDC GetDC() const { return m_hDC; }
  // Lays the text out in lines (a line feed ends a line, a line wider than the surface is broken at any
  // character), fills the text rectangle with black and draws each line centred, shadow first, with the
  // font (or the surface's own when null). Returns the text rectangle {0, 0, 800, height}.
  RECT DrawLines(const WCHAR* pszText, HFONT hFont, COLORREF crText, COLORREF crShadow);

 private:
  CEkOverlaySurface() = default;

  HDC m_hDC = nullptr;               // memory device context holding the surface
  HBITMAP m_hBitmap = nullptr;       // the 800 x 600 bitmap selected into it
  HGDIOBJ m_hOldBitmap = nullptr;    // what was selected before, put back at exit
  int m_iWidth = 0;                  // surface size, kept beside it
  int m_iHeight = 0;
};
