#pragma once
// Bitmaps: 32-bit pixel images (pixman x8r8g8b8: the top byte is ignored, so a copy to a window is opaque).

#include "platform/base/Types.h"
#include "platform/gdi/GdiObject.h"

#include <pixman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows run top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// 32-bit sections only; the pixels are 0x00RRGGBB words, top-down when biHeight is negative.
// A bottom-up section (positive biHeight) is refused, since its rows would be read in the wrong order.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Fills a BITMAP for a bitmap handle or a LOGFONT for a font; returns the bytes written, 0 for a bad handle
// or a buffer too small.
int GetObject(HGDIOBJ object, int size, void* buffer);

namespace kestu {

// Writes every pixel of a deferred bitmap: rows of pitch words from pixels.
using PixelSource = std::function<void(uint32_t* pixels, size_t pitch)>;

class BitmapObject : public GdiObject {
 public:
  static constexpr GdiKind kKind = GdiKind::Bitmap;
  explicit BitmapObject(pixman_image_t* image);
  BitmapObject(int width, int height, PixelSource source);
  ~BitmapObject() override;

  // The pixels, made from the source on the first call (any thread); null only when they could not be
  // allocated then.
  pixman_image_t* Image();
  // The pixels when they exist already, without making them.
  pixman_image_t* ImageIfMade() const;

  const int m_width;   // size in pixels, known before the pixels are made
  const int m_height;

 private:
  std::once_flag m_made;                   // a deferred bitmap's source has run
  std::atomic<pixman_image_t*> m_pImage;   // the pixels, x8r8g8b8, owned; null until made
  PixelSource m_source;                    // what makes them; empty once they are made
};

// Takes over an x8r8g8b8 image and makes a bitmap of it.
HBITMAP WrapImage(pixman_image_t* image);
enum class BitmapFill { Black, None };
// A bitmap of that size, black (or uninitialised, for callers that write every pixel at once); null when the
// size is not positive or too large.
HBITMAP NewBitmap(int width, int height, BitmapFill fill = BitmapFill::Black);
// A bitmap whose pixels are made by source when something first needs them (drawing from it, drawing into
// it, its pixels asked for): pictures loaded at start for windows that are not shown yet cost nothing until
// they are. Null when the size is not positive or too large.
HBITMAP NewDeferredBitmap(int width, int height, PixelSource source);
// The pixels behind a bitmap, made now if they were deferred; null for a bad handle. The bitmap keeps
// ownership.
pixman_image_t* BitmapImage(HBITMAP bitmap);

}  // namespace kestu
