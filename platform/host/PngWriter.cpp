/*
 * Builds a complete PNG in memory and writes it in one step. WritePng turns the pixels into RGB
 * rows, packs them with zlib and lets Chunk frame header, data and end mark in that order. A
 * failure before the final write leaves the target path untouched.
 */
#include "platform/host/PngWriter.h"

#include "platform/base/RegularFile.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace kestu {
namespace {

// PNG stores numbers with the highest byte first: 800 becomes 00 00 03 20.
void PutBig32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so it starts here.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBig32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool WritePng(const std::string& path, pixman_image_t* image) {
  if (!image) return false;
  int width = pixman_image_get_width(image), height = pixman_image_get_height(image);
  int stride = pixman_image_get_stride(image);
  const auto* bits = reinterpret_cast<const unsigned char*>(pixman_image_get_data(image));
  if (width <= 0 || height <= 0 || !bits) return false;
  // Each row: filter type 0, then R, G, B.
  std::vector<unsigned char> raw;
  // One filter byte and three bytes per pixel: 800 by 480 takes 480 * 2401 = 1152480 bytes.
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const auto* row = reinterpret_cast<const std::uint32_t*>(bits + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      raw.push_back(static_cast<unsigned char>(row[x] >> 16));
      raw.push_back(static_cast<unsigned char>(row[x] >> 8));
      raw.push_back(static_cast<unsigned char>(row[x]));
    }
  }
  // packedSize goes in as the buffer's capacity and comes back as the real length. The resize
  // below cuts off the unused rest, which would otherwise end up in the data chunk.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
  packed.resize(packedSize);

  std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutBig32(header, static_cast<std::uint32_t>(width));
  PutBig32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", {});

  return ReplaceFileWith(path, std::string(file.begin(), file.end()), false);
}

}  // namespace kestu
