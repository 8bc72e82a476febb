#include "platform/gdi/Bitmap.h"


namespace kestu {

// Bitmaps beyond this many pixels on a side are refused rather than allocated.
constexpr int kMaxSide = 1 << 14;

HBITMAP WrapImage(pixman_image_t* image) {
  if (!image) return nullptr;
  return static_cast<HBITMAP>(RegisterObject(new BitmapObject(image)));
}

HBITMAP NewBitmap(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, width * 4);
  if (!image) return nullptr;
  uint32_t* pixels = pixman_image_get_data(image);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) pixels[i] = 0xFF000000u;
  return WrapImage(image);
}

pixman_image_t* BitmapImage(HBITMAP bitmap) {
  auto* object = Lookup<BitmapObject>(bitmap);
  return object ? object->m_pImage : nullptr;
}

}  // namespace kestu

using namespace kestu;

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return NewBitmap(width, height); }

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || h.biHeight >= 0)
    return nullptr;
  HBITMAP bitmap = NewBitmap(h.biWidth, -h.biHeight);
  if (bitmap && bits) *bits = pixman_image_get_data(BitmapImage(bitmap));
  return bitmap;
}
