#pragma once
// The compositor's view of the windows: what is on screen, bottom to top, and which screen areas changed.

#include "platform/base/Types.h"

#include <pixman.h>

#include <vector>

namespace kestu {

struct ComposeItem {
  HWND m_hWnd;                          // the window
  RECT m_rect;                          // its place on the screen
  pixman_image_t* m_pSurface;           // its ARGB32 surface (client size)
  const pixman_region32_t* m_pRegion;   // window region in window coordinates; null for the whole window
  DWORD m_dwLayered;                    // LWA_COLORKEY / LWA_ALPHA when layered, else 0
  BYTE m_alpha;                         // constant alpha when LWA_ALPHA
  DWORD m_keyPixel;                     // colour key as a surface pixel (0x00RRGGBB) when LWA_COLORKEY
};

// The part of a window that shows, in screen pixels: rect cut by its window region (null for none).
void WindowScreenShape(const RECT& rect, const pixman_region32_t* region, pixman_region32_t* out);
// Windows shown on screen, bottom first. Pointers stay valid until the next window call.
std::vector<ComposeItem> ComposeListBottomToTop();
// Screen areas whose picture changed since the last take; returns false when nothing changed.
bool TakeScreenDamage(pixman_region32_t* out);
void AddScreenDamage(const RECT& rect);
// Damage from drawing in a window's own surface (rect on screen): parts under opaque windows above it do not
// change the screen until those windows move or go, which damages their area then.
void AddDrawingDamage(HWND hWnd, const RECT& rect);
// A counter that grows on every damage, so a host knows it must present.
unsigned long ScreenDamageSerial();

}  // namespace kestu
