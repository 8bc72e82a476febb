// seeds: res/bmp/1000*.bmp res/bg_music.bmp
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/BmpReader.h"

#include <cstdint>

// Whatever the bytes, the reader gives a whole bitmap or null; every pixel of a bitmap it gives is readable.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HBITMAP bitmap = kestu::DecodeBmp(data, size);
  if (!bitmap) return 0;
  pixman_image_t* image = kestu::BitmapImage(bitmap);
  const uint32_t* pixels = pixman_image_get_data(image);
  uint32_t sum = 0;
  for (int i = 0, n = pixman_image_get_width(image) * pixman_image_get_height(image); i < n; ++i) sum += pixels[i];
  DeleteObject(bitmap);
  return sum == 0x12345678u ? 0 : 0;
}
