/*
 * Copies the description of a font or bitmap handle into the caller's buffer and returns the bytes
 * written, or 0 for another kind of handle or a buffer too small for the whole structure.
 */
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Font.h"

#include <cstring>

using namespace kestu;

int GetObject(HGDIOBJ object, int size, void* buffer) {
  if (!buffer || size < 0) return 0;
  if (auto* font = Lookup<FontObject>(object)) {
    if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
    std::memcpy(buffer, &font->m_logFont, sizeof(LOGFONT));
    return sizeof(LOGFONT);
  }
  auto* bitmap = Lookup<BitmapObject>(object);
  if (!bitmap || size < static_cast<int>(sizeof(BITMAP))) return 0;
  // The size alone does not make a deferred bitmap's pixels; bmBits is null until they exist.
  pixman_image_t* image = bitmap->ImageIfMade();
  BITMAP bm{};
  bm.bmWidth = bitmap->m_width;
  bm.bmHeight = bitmap->m_height;
  // Without an image the stride is worked out at four bytes a pixel: width 10 gives 40.
  bm.bmWidthBytes = image ? pixman_image_get_stride(image) : bitmap->m_width * 4;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = 32;
  bm.bmBits = image ? pixman_image_get_data(image) : nullptr;
  std::memcpy(buffer, &bm, sizeof bm);
  return sizeof bm;
}
