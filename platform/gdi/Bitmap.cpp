/*
 * Creates 32-bit bitmaps and hands them out as GDI handles, each backed by a BitmapObject that
 * owns one pixman image. Immediate bitmaps get their image up front through NewImage and
 * WrapImage, while deferred ones hold a PixelSource until Image first runs it. BitmapImage serves
 * both kinds alike.
 */
#include "platform/gdi/Bitmap.h"

#include "platform/base/VirtualMemory.h"

#include <algorithm>

namespace kestu {

// Bitmaps beyond this many pixels on a side are refused rather than allocated.
constexpr int kMaxSide = 1 << 14;

namespace {

// The largest size, 16384 by 16384 at 4 bytes a pixel, is 1 GiB, so the stride and the byte count
// computed in NewImage stay in range.
bool SizeAllowed(int width, int height) { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }

pixman_image_t* NewImage(int width, int height, BitmapFill fill) {
  // Not cleared by pixman: the pixels are written here or by the caller, once.
  pixman_image_t* image = pixman_image_create_bits_no_clear(PIXMAN_x8r8g8b8, width, height, nullptr, width * 4);
  if (!image) return nullptr;
  PrepareForWriting(pixman_image_get_data(image), static_cast<size_t>(width) * height * 4);
  if (fill == BitmapFill::None) return image;
  uint32_t* pixels = pixman_image_get_data(image);
  // A row is exactly width words with no padding, so one run covers the whole image.
  std::fill_n(pixels, static_cast<size_t>(width) * height, 0xFF000000u);
  return image;
}

}  // namespace

BitmapObject::BitmapObject(pixman_image_t* image)
    : GdiObject(kKind), m_width(pixman_image_get_width(image)), m_height(pixman_image_get_height(image)),
      m_pImage(image) {}

BitmapObject::BitmapObject(int width, int height, PixelSource source)
    : GdiObject(kKind), m_width(width), m_height(height), m_pImage(nullptr), m_source(std::move(source)) {}

BitmapObject::~BitmapObject() {
  if (pixman_image_t* image = m_pImage.load()) pixman_image_unref(image);
}

// Threads that arrive during the first call wait in call_once, and the release store pairs with
// the acquire loads, so whoever sees the pointer also sees finished pixels. A failed allocation is
// final: the flag is spent and the source dropped, so later calls return null too.
pixman_image_t* BitmapObject::Image() {
  if (pixman_image_t* image = m_pImage.load(std::memory_order_acquire)) return image;
  std::call_once(m_made, [this] {
    pixman_image_t* image = NewImage(m_width, m_height, BitmapFill::None);
    if (image) m_source(pixman_image_get_data(image), pixman_image_get_stride(image) / 4);
    // Releases whatever the source captured, since it cannot run again.
    m_source = nullptr;
    m_pImage.store(image, std::memory_order_release);
  });
  return m_pImage.load(std::memory_order_acquire);
}

pixman_image_t* BitmapObject::ImageIfMade() const { return m_pImage.load(std::memory_order_acquire); }

HBITMAP WrapImage(pixman_image_t* image) {
  if (!image) return nullptr;
  return static_cast<HBITMAP>(RegisterObject(new BitmapObject(image)));
}

HBITMAP NewBitmap(int width, int height, BitmapFill fill) {
  if (!SizeAllowed(width, height)) return nullptr;
  return WrapImage(NewImage(width, height, fill));
}

HBITMAP NewDeferredBitmap(int width, int height, PixelSource source) {
  if (!SizeAllowed(width, height) || !source) return nullptr;
  return static_cast<HBITMAP>(RegisterObject(new BitmapObject(width, height, std::move(source))));
}

pixman_image_t* BitmapImage(HBITMAP bitmap) {
  auto* object = Lookup<BitmapObject>(bitmap);
  return object ? object->Image() : nullptr;
}

}  // namespace kestu

using namespace kestu;

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return NewBitmap(width, height); }

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared before the checks, so a refused call leaves the caller with null.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || h.biHeight >= 0)
    return nullptr;
  // biHeight is negative here; -480 gives 480 rows.
  HBITMAP bitmap = NewBitmap(h.biWidth, -h.biHeight);
  if (bitmap && bits) *bits = pixman_image_get_data(BitmapImage(bitmap));
  return bitmap;
}
