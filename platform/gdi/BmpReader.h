#pragma once
// Reads BMP data (with or without the 14-byte file header, as files and resources carry it):
// 1, 4, 8, 16, 24 and 32 bits per pixel, bottom-up or top-down. Anything damaged gives null.

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestu {

// Where a BMP's pixels are and how to read them: everything the header says, checked against the data's size,
// so that reading the pixels of a layout that was found cannot fail.
struct BmpLayout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitCount = 0;
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue for 16 and 32 bits
  std::vector<uint32_t> palette;  // 1, 4 and 8 bits: every index, short palettes padded with black
  size_t pixelAt = 0;             // offset of the first stored row in the data
  size_t stride = 0;              // bytes per stored row
};

// The layout of whole BMP data; nullopt when the header is damaged or the data is too short for its pixels.
std::optional<BmpLayout> ReadBmpLayout(const unsigned char* data, size_t size);
// Writes every pixel of the picture (x8r8g8b8, top byte 0xFF) into rows of pitch words from pixels.
void ReadBmpPixels(const BmpLayout& layout, const unsigned char* data, uint32_t* pixels, size_t pitch);
// Both steps into a new bitmap.
HBITMAP DecodeBmp(const unsigned char* data, size_t size);

}  // namespace kestu
