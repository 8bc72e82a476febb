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
  pixman_image_t* image = BitmapImage(static_cast<HBITMAP>(object));
  if (!image || size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmWidth = pixman_image_get_width(image);
  bm.bmHeight = pixman_image_get_height(image);
  bm.bmWidthBytes = pixman_image_get_stride(image);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = 32;
  bm.bmBits = pixman_image_get_data(image);
  std::memcpy(buffer, &bm, sizeof bm);
  return sizeof bm;
}
