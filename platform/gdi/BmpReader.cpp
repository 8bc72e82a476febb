/*
 * Turns BMP bytes into 32-bit pixels in two steps. ReadBmpLayout walks the header, masks and
 * palette, checks them against the data size and records where the rows start and how long they
 * are. ReadBmpPixels relies on that layout and does no bounds checks, so it must be given the same
 * data the layout was read from. DecodeBmp runs both and allocates the bitmap only once the layout
 * has been accepted.
 */
#include "platform/gdi/BmpReader.h"

#include "platform/gdi/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestu {
namespace {

uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// One colour channel given by a bit mask, scaled to 8 bits.
struct Channel {
  int shift = 0;
  int bits = 0;
  // The mask is taken as one run of set bits, and counting stops at the first gap: 0x03E0 gives
  // shift 5 and bits 5. A zero mask must return early, since the first loop would never end; bits
  // stays 0 and Extract then gives 0.
  explicit Channel(uint32_t mask = 0) {
    if (!mask) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++bits;
    }
  }
  uint32_t Extract(uint32_t value) const {
    if (!bits) return 0;
    uint32_t v = (value >> shift) & ((1u << std::min(bits, 31)) - 1);
    // Wide channels keep their top 8 bits; narrower ones are scaled with rounding so that the
    // largest value reaches 255. With 5 bits, 16 gives (16 * 255 + 15) / 31 = 132 and 31 gives
    // 255.
    return bits >= 8 ? v >> (bits - 8) : (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
  }
};

}  // namespace

std::optional<BmpLayout> ReadBmpLayout(const unsigned char* data, size_t size) {
  if (!data) return std::nullopt;
  BmpLayout layout;
  size_t base = 0;     // where the info header starts
  size_t pixelAt = 0;  // offset of the pixels from the start of data; 0 when they follow the palette
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    base = 14;
    pixelAt = Read32(data + 10);
  }
  if (size < base + 4) return std::nullopt;
  const unsigned char* h = data + base;
  uint32_t headerSize = Read32(h);
  int64_t width, height;
  int bitCount;
  uint32_t compression = BI_RGB, colorsUsed = 0;
  int paletteEntrySize = 4;
  // The 12-byte header has 16-bit dimensions and 3-byte palette entries, and carries no
  // compression or colour count, so the defaults above stand.
  if (headerSize == 12) {
    if (size < base + 12) return std::nullopt;
    width = Read16(h + 4);
    height = static_cast<int16_t>(Read16(h + 6));
    bitCount = Read16(h + 10);
    paletteEntrySize = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 || headerSize == 108 ||
             headerSize == 124) {
    if (size < base + headerSize) return std::nullopt;
    width = static_cast<int32_t>(Read32(h + 4));
    height = static_cast<int32_t>(Read32(h + 8));
    bitCount = Read16(h + 14);
    compression = Read32(h + 16);
    colorsUsed = Read32(h + 32);
  } else {
    return std::nullopt;
  }
  bool topDown = height < 0;
  // Negating in 64 bits keeps the lowest 32-bit height from overflowing; the limit of 16384 a side
  // then refuses it.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > (1 << 14) || height > (1 << 14)) return std::nullopt;

  uint32_t* masks = layout.masks;
  size_t afterHeader = base + headerSize;
  if (compression == BI_BITFIELDS) {
    if (bitCount != 16 && bitCount != 32) return std::nullopt;
    // The masks follow a 40-byte header; larger headers hold them inside.
    size_t maskAt = headerSize == 40 ? afterHeader : base + 40;
    if (size < maskAt + 12) return std::nullopt;
    for (int i = 0; i < 3; ++i) masks[i] = Read32(data + maskAt + 4 * i);
    if (headerSize == 40) afterHeader += 12;
  } else if (compression != BI_RGB) {
    return std::nullopt;
  } else if (bitCount == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bitCount == 32 || bitCount == 24) {
    masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
  }

  if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
    // A count of 0 means a full palette, such as 256 entries at 8 bits.
    size_t entries = colorsUsed ? colorsUsed : (1u << bitCount);
    if (entries > (1u << bitCount)) return std::nullopt;
    // The subtraction is unsigned, so it needs the size check before it; dividing avoids a product
    // that could overflow.
    if (size < afterHeader || (size - afterHeader) / paletteEntrySize < entries) return std::nullopt;
    for (size_t i = 0; i < entries; ++i) {
      const unsigned char* e = data + afterHeader + i * paletteEntrySize;
      layout.palette.push_back(0xFF000000u | (e[2] << 16) | (e[1] << 8) | e[0]);
    }
    afterHeader += entries * paletteEntrySize;
    // Indices past a short palette read as black, as they do elsewhere.
    layout.palette.resize(1u << bitCount, 0xFF000000u);
  } else if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return std::nullopt;
  }
  if (!pixelAt) pixelAt = afterHeader;

  // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
  // bytes.
  size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  if (pixelAt > size || (size - pixelAt) / stride < static_cast<size_t>(height)) return std::nullopt;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  layout.topDown = topDown;
  layout.bitCount = bitCount;
  layout.pixelAt = pixelAt;
  layout.stride = stride;
  return layout;
}

void ReadBmpPixels(const BmpLayout& layout, const unsigned char* data, uint32_t* pixels, size_t pitch) {
  const int width = layout.width, height = layout.height, bitCount = layout.bitCount;
  const std::vector<uint32_t>& palette = layout.palette;
  Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
  for (int row = 0; row < height; ++row) {
    const unsigned char* src = data + layout.pixelAt + layout.stride * row;
    // Bottom-up data stores the lowest line first, so stored row 0 lands in row height - 1.
    uint32_t* dst = pixels + pitch * (layout.topDown ? row : height - 1 - row);
    if (bitCount == 24) {
      // Byte triples in blue, green, red order (every skin bitmap): no masks to apply.
      for (int x = 0; x < width; ++x, src += 3) dst[x] = 0xFF000000u | (src[2] << 16) | (src[1] << 8) | src[0];
      continue;
    }
    for (int x = 0; x < width; ++x) {
      switch (bitCount) {
        case 1:
          // The leftmost pixel sits in the highest bit: x = 0 shifts by 7, x = 7 by 0.
          dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
          break;
        case 8:
          dst[x] = palette[src[x]];
          break;
        default: {
          uint32_t value = bitCount == 16 ? Read16(src + 2 * x) : Read32(src + 4 * x);
          dst[x] = 0xFF000000u | (red.Extract(value) << 16) | (green.Extract(value) << 8) | blue.Extract(value);
        }
      }
    }
  }
}

HBITMAP DecodeBmp(const unsigned char* data, size_t size) {
  std::optional<BmpLayout> layout = ReadBmpLayout(data, size);
  if (!layout) return nullptr;
  // The bitmap needs no initial fill because ReadBmpPixels writes every pixel.
  HBITMAP bitmap = NewBitmap(layout->width, layout->height, BitmapFill::None);
  if (!bitmap) return nullptr;
  pixman_image_t* image = BitmapImage(bitmap);
  // The pitch counts 32-bit words, while pixman gives its stride in bytes.
  ReadBmpPixels(*layout, data, pixman_image_get_data(image), pixman_image_get_stride(image) / 4);
  return bitmap;
}

}  // namespace kestu
