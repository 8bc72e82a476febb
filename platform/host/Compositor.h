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
  // Composes straight into a host's buffer of 32-bit x8r8g8b8 pixels (bits may be null: the compositor's own
  // buffer again). Used only while it is exactly the screen's size; the next update recomposes it whole.
  // The buffer must outlive its use: the host gives null before it frees or replaces it.
  void UseBuffer(void* bits, int width, int height, int stride);
  // Whether the screen picture is the host's buffer.
  bool UsingHostBuffer() const { return m_pScreen && pixman_image_get_data(m_pScreen) == m_pHostBits; }
  RECT Bounds() const { return m_bounds; }
  // The composed colour at a screen point as 0x00RRGGBB; 0 outside the screen.
  DWORD Pixel(int x, int y);

 private:
  Compositor() = default;
  void EnsureScreen();
  void Compose(pixman_region32_t* area);

  pixman_image_t* m_pScreen = nullptr;  // the screen picture, owned (its pixels may be the host's)
  RECT m_bounds = {0, 0, 0, 0};         // screen coordinates it covers
  void* m_pHostBits = nullptr;          // the host's buffer, or null
  int m_hostWidth = 0, m_hostHeight = 0, m_hostStride = 0;
};

}  // namespace kestu
