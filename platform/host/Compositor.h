#pragma once
// Composes the top-level windows into the screen: z-order, window regions, colour key and constant alpha.
// Only damaged areas are recomposed, and parts hidden under opaque windows are never drawn.

#include "platform/base/Types.h"

#include <pixman.h>

namespace kestu {

class Compositor {
 public:
  static Compositor& Get();
  ~Compositor();

  // Recomposes what changed; changed (optional) receives the recomposed screen area. False when nothing changed.
  bool Update(pixman_region32_t* changed);
  // The screen picture (x8r8g8b8) covering every monitor; its origin is Bounds().left/top.
  pixman_image_t* Screen() { return m_pScreen; }
  RECT Bounds() const { return m_bounds; }
  // The composed colour at a screen point as 0x00RRGGBB; 0 outside the screen.
  DWORD Pixel(int x, int y);

 private:
  Compositor() = default;
  void EnsureScreen();
  void Compose(pixman_region32_t* area);

  pixman_image_t* m_pScreen = nullptr;  // the screen picture, owned
  RECT m_bounds = {0, 0, 0, 0};         // screen coordinates it covers
};

}  // namespace kestu
