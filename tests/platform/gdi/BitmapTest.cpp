/*
 * Checks BMP decoding, bitmap loading and the blit calls by comparing exact pixel colours. Picture
 * bytes come from hand-written arrays or from Encode, pass through DecodeBmp, LoadBitmap or
 * LoadImage, and return as an HBITMAP that PixelOf reads directly or that a blit copies to a
 * Canvas. The blit tests skip decoding and start from filled canvases. Loading by id needs
 * RegisterResources first, and a bitmap or brush selected into a DC is swapped back out before it
 * is deleted.
 */
#include "tests/platform/gdi/Canvas.h"

#include "platform/gdi/BmpReader.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using kestu::test::Canvas;

// A 2x2 24-bit bottom-up BMP written out by hand: the file's first row is the picture's bottom row.
const unsigned char kTwoByTwo[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                  // file header
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,    // info header
    16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 255, 0, 255, 0, 0, 0,                                      // bottom: red, green, padding
    255, 0, 0, 255, 255, 255, 0, 0,                                  // top: blue, white, padding
};

// The 3x2 picture every encoding below stores.
const COLORREF kPicture[2][3] = {{RGB(255, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)},
                                 {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 255, 0)}};

// Writes kPicture as a BMP of 4, 8, 24 or 32 bits; palettes hold the five colours in a fixed order.
std::vector<unsigned char> Encode(int bits, bool topDown, bool fileHeader) {
  // The position in this array is the index stored in 4- and 8-bit pixels, so the same order must
  // reach the file's palette. Every colour of kPicture is listed, so the fallback to 0 in indexOf
  // is not reached.
  const COLORREF palette[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  auto indexOf = [&](COLORREF c) {
    for (int i = 0; i < 5; ++i)
      if (palette[i] == c) return i;
    return 0;
  };
  int colors = bits <= 8 ? 5 : 0;
  // Rows are padded to whole 4-byte units. Three pixels take 12 bits at depth 4 and fill 4 bytes;
  // at depth 24 they take 9 bytes and fill 12.
  size_t stride = ((3 * bits + 31) / 32) * 4;
  std::vector<unsigned char> out;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i))); };
  auto put16 = [&](uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
  // Without a file header the same bytes start at the info header, and nothing states where the
  // pixels begin. At 8 bits with the file header the offset is 14 + 40 + 20 = 74, and the whole
  // file is 74 + 2 * 4 = 82 bytes.
  size_t pixelsAt = (fileHeader ? 14 : 0) + 40 + 4 * colors;
  if (fileHeader) {
    out.push_back('B'), out.push_back('M');
    put32(static_cast<uint32_t>(pixelsAt + 2 * stride));
    put32(0);
    put32(static_cast<uint32_t>(pixelsAt));
  }
  // A negative height marks top-down rows; -2 is stored as 0xFFFFFFFE.
  put32(40), put32(3), put32(topDown ? static_cast<uint32_t>(-2) : 2), put16(1), put16(bits), put32(0);
  // The palette count has to be written as 5. A zero would mean the full 16 or 256 entries, and a
  // reader would then look for the pixels too far on.
  put32(0), put32(0), put32(0), put32(colors), put32(0);
  // A COLORREF keeps red in its low byte, while a palette entry is stored blue, green, red, zero.
  // Swapping the ends turns red 0x0000FF into 0xFF0000, which put32 writes low byte first as 00 00
  // FF 00.
  for (int i = 0; i < colors; ++i) put32(((palette[i] & 0xFF) << 16) | (palette[i] & 0xFF00) | (palette[i] >> 16));
  for (int r = 0; r < 2; ++r) {
    // Here r counts rows in file order and y in picture order, so a bottom-up file begins with
    // picture row 1.
    int y = topDown ? r : 1 - r;
    std::vector<unsigned char> row(stride, 0);
    for (int x = 0; x < 3; ++x) {
      COLORREF c = kPicture[y][x];
      if (bits == 4) {
        // Two pixels share a byte, the left one in the high half. Picture row 0 has indices 1, 0,
        // 4 and becomes 0x10 0x40.
        row[x / 2] |= indexOf(c) << (x % 2 ? 0 : 4);
      } else if (bits == 8) {
        row[x] = static_cast<unsigned char>(indexOf(c));
      } else {
        // The fourth byte is copied only at 32 bits, where it is the unused one; at 24 bits the
        // copy stops after red.
        unsigned char bgr[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        std::memcpy(&row[x * (bits / 8)], bgr, bits / 8);
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Reads the bitmap's own memory without a DC. The stride is in bytes, so it is divided by 4 to
// index 32-bit words; each word holds red in bits 16 to 23, and the top byte is ignored.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  pixman_image_t* image = kestu::BitmapImage(bitmap);
  uint32_t p = pixman_image_get_data(image)[y * pixman_image_get_stride(image) / 4 + x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

TEST(Bmp, HandWrittenFileReadsBottomUp) {
  HBITMAP bitmap = kestu::DecodeBmp(kTwoByTwo, sizeof kTwoByTwo);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  EXPECT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 2);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(PixelOf(bitmap, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(bitmap, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(bitmap, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(bitmap, 1, 1), RGB(0, 255, 0));
  DeleteObject(bitmap);
}

// Runs all 16 combinations of depth, row order and file header. The expected picture is the same
// each time, so a failure's message names the combination that differs.
TEST(Bmp, EveryDepthAndRowOrder) {
  for (int bits : {4, 8, 24, 32})
    for (bool topDown : {false, true})
      for (bool fileHeader : {false, true}) {
        std::vector<unsigned char> data = Encode(bits, topDown, fileHeader);
        HBITMAP bitmap = kestu::DecodeBmp(data.data(), data.size());
        ASSERT_NE(bitmap, nullptr) << bits << topDown << fileHeader;
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelOf(bitmap, x, y), kPicture[y][x]) << bits << " bits, top-down " << topDown << " at " << x << "," << y;
        DeleteObject(bitmap);
      }
}

// Also covers data that starts at the info header. The leftmost pixel is the highest bit of 0xA0,
// so pixels 0 and 2 take palette entry 1.
TEST(Bmp, OneBitUsesItsPalette) {
  // 8x1, palette 0 = white, 1 = dark blue; bits 1010 0000.
  const unsigned char data[] = {40, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 128, 0, 0, 0, 0xA0, 0, 0, 0};
  HBITMAP bitmap = kestu::DecodeBmp(data, sizeof data);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(PixelOf(bitmap, 0, 0), RGB(0, 0, 128));
  EXPECT_EQ(PixelOf(bitmap, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(bitmap, 2, 0), RGB(0, 0, 128));
  EXPECT_EQ(PixelOf(bitmap, 7, 0), RGB(255, 255, 255));
  DeleteObject(bitmap);
}

TEST(Bmp, DamagedDataGivesNull) {
  std::vector<unsigned char> good = Encode(8, false, true);
  // Every cut short of the whole file loses pixels or headers.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_EQ(kestu::DecodeBmp(good.data(), n), nullptr) << n;
  // One field to overwrite: its byte offset from the start of the file and the value put there as
  // four little-endian bytes. The info header starts at 14, so width is at 18, height at 22, depth
  // at 28 and the palette count at 46.
  struct Damage {
    size_t at;
    uint32_t value;
  };
  const Damage damages[] = {
      {14, 41},          // unknown header size
      {18, 0},           // zero width
      {18, 0x7FFFFFFF},  // absurd width
      {22, 0x80000000},  // most negative height
      {28, 7},           // unsupported depth
      {30, 1},           // run-length compression is not read
      {46, 300},         // more palette entries than an 8-bit index can name
      {10, 0xFFFFFFF0},  // pixel offset past the end
  };
  for (const Damage& d : damages) {
    // Each case starts again from the good file, so exactly one damage is under test.
    std::vector<unsigned char> bad = good;
    for (int i = 0; i < 4 && d.at + i < bad.size(); ++i) bad[d.at + i] = static_cast<unsigned char>(d.value >> (8 * i));
    if (d.at == 28) bad[29] = 0;
    EXPECT_EQ(kestu::DecodeBmp(bad.data(), bad.size()), nullptr) << d.at;
  }
}

TEST(Bmp, ResourcesById) {
  // Entry 302 offers only 20 of the 70 bytes, so it is found but cannot be decoded; 303 is not
  // registered at all. Both must give null.
  const kestu::ResourceEntry rows[] = {{301, kTwoByTwo, sizeof kTwoByTwo}, {302, kTwoByTwo, 20}};
  kestu::RegisterResources(rows, 2);
  HBITMAP bitmap = LoadBitmap(nullptr, 301);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(PixelOf(bitmap, 1, 1), RGB(0, 255, 0));
  DeleteObject(bitmap);
  EXPECT_EQ(LoadBitmap(nullptr, 302), nullptr);
  EXPECT_EQ(LoadBitmap(nullptr, 303), nullptr);
}

// Pictures loaded by id or from a file know their size at once and make their pixels only when first drawn
// from; they draw what the data held when they were loaded, and damaged data is refused by the load itself.
TEST(Bmp, LoadedPicturesMakeTheirPixelsWhenFirstDrawn) {
  const kestu::ResourceEntry rows[] = {{311, kTwoByTwo, sizeof kTwoByTwo}};
  kestu::RegisterResources(rows, 1);
  const std::string file = kestu::test::TestRoot() + "/home/two.bmp";
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next load. Opening it also empties the old content, which lets a shorter write
  // cut the file.
  auto writeFile = [&](const void* bytes, size_t size) {
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  };
  writeFile(kTwoByTwo, sizeof kTwoByTwo);
  const struct {
    const char* what;
    HBITMAP (*load)();
  } cases[] = {
      {"resource", [] { return LoadBitmap(nullptr, 311); }},
      {"file", [] { return static_cast<HBITMAP>(LoadImage(nullptr, u"C:\\two.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)); }},
  };
  for (const auto& c : cases) {
    HBITMAP bitmap = c.load();
    ASSERT_NE(bitmap, nullptr) << c.what;
    // The file as it was at the load is the picture, whatever happens to it afterwards.
    writeFile("damaged", 7);
    BITMAP bm{};
    ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 2) << c.what;
    EXPECT_EQ(bm.bmHeight, 2) << c.what;
    // This has to come before the blit below, which is what makes the pixels; the same field is
    // checked again afterwards and must then be set.
    EXPECT_EQ(bm.bmBits, nullptr) << c.what << ": no pixels before the first draw";
    Canvas screen(2, 2);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(screen.dc, 0, 0, 2, 2, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    EXPECT_EQ(screen.At(0, 0), RGB(0, 0, 255)) << c.what;
    EXPECT_EQ(screen.At(1, 0), RGB(255, 255, 255)) << c.what;
    EXPECT_EQ(screen.At(0, 1), RGB(255, 0, 0)) << c.what;
    EXPECT_EQ(screen.At(1, 1), RGB(0, 255, 0)) << c.what;
    ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_NE(bm.bmBits, nullptr) << c.what;
    DeleteObject(bitmap);
    // Puts the good file back, since the next case may load it.
    writeFile(kTwoByTwo, sizeof kTwoByTwo);
  }
  // 60 bytes hold the 54 bytes of headers but only 6 of the 16 pixel bytes.
  writeFile(kTwoByTwo, 60);
  EXPECT_EQ(LoadImage(nullptr, u"C:\\two.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << "cut short";
  // Without LR_LOADFROMFILE the name argument carries a resource id in place of a string pointer.
  // Going from 2x2 to 4x4, each source pixel covers a 2x2 block, so (3, 3) shows source pixel (1,
  // 1), which is green.
  HBITMAP stretched = static_cast<HBITMAP>(LoadImage(nullptr, reinterpret_cast<LPCWSTR>(std::uintptr_t{311}), IMAGE_BITMAP, 4, 4, 0));
  ASSERT_NE(stretched, nullptr);
  EXPECT_EQ(PixelOf(stretched, 3, 3), RGB(0, 255, 0));
  EXPECT_EQ(PixelOf(stretched, 0, 0), RGB(0, 0, 255));
  DeleteObject(stretched);
}

// Icons are drawn by combining the mask with AND, then the image with OR.
TEST(Blit, MaskedIcon) {
  Canvas screen(4, 1, RGB(10, 20, 30));
  Canvas mask(4, 1, RGB(255, 255, 255));
  Canvas image(4, 1, RGB(0, 0, 0));
  // Black in the mask clears the screen and white keeps it. Pixels 1 and 2 are both opaque; pixel
  // 2 is black in the image too, which tells opaque black apart from the see-through pixels 0 and
  // 3.
  SetPixel(mask.dc, 1, 0, 0);
  SetPixel(mask.dc, 2, 0, 0);
  SetPixel(image.dc, 1, 0, RGB(200, 100, 50));
  SetPixel(image.dc, 2, 0, RGB(0, 0, 0));
  // The mask must go first. Painting the image onto an uncleared background would mix them, red
  // 200 | 10 giving 202, and a mask applied afterwards would wipe out the image.
  EXPECT_TRUE(BitBlt(screen.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND));
  EXPECT_TRUE(BitBlt(screen.dc, 0, 0, 4, 1, image.dc, 0, 0, SRCPAINT));
  const COLORREF expected[] = {RGB(10, 20, 30), RGB(200, 100, 50), RGB(0, 0, 0), RGB(10, 20, 30)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(screen.At(x, 0), expected[x]) << x;
}

TEST(Blit, RasterOperations) {
  struct Case {
    DWORD rop;
    COLORREF result;
  };
  // The bit patterns overlap only in part, so every operation below has a different result. For
  // red, 0x0F and 0x33 give 0x03 with AND, 0x3F with OR and 0x3C with XOR.
  const COLORREF dest = RGB(0x0F, 0xF0, 0x55), source = RGB(0x33, 0x33, 0xFF);
  const Case cases[] = {
      {SRCCOPY, source},
      {SRCAND, RGB(0x03, 0x30, 0x55)},
      {SRCPAINT, RGB(0x3F, 0xF3, 0xFF)},
      {SRCINVERT, RGB(0x3C, 0xC3, 0xAA)},
      {NOTSRCCOPY, RGB(0xCC, 0xCC, 0x00)},
      {DSTINVERT, RGB(0xF0, 0x0F, 0xAA)},
      {BLACKNESS, RGB(0, 0, 0)},
      {WHITENESS, RGB(255, 255, 255)},
      {PATCOPY, RGB(0x12, 0x34, 0x56)},
  };
  for (const Case& c : cases) {
    // Fresh canvases for each case, because several operations depend on what the destination
    // already holds.
    Canvas to(2, 2, dest), from(2, 2, source);
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    HGDIOBJ oldBrush = SelectObject(to.dc, brush);
    // Only column 0 is covered, so column 1 must keep the destination colour whatever the
    // operation.
    EXPECT_TRUE(BitBlt(to.dc, 0, 0, 1, 2, from.dc, 0, 0, c.rop));
    EXPECT_EQ(to.At(0, 1), c.result) << std::hex << c.rop;
    EXPECT_EQ(to.At(1, 1), dest) << std::hex << c.rop;
    SelectObject(to.dc, oldBrush);
    DeleteObject(brush);
  }
}

TEST(Blit, StretchNearestAndMirrored) {
  Canvas from(2, 1);
  SetPixel(from.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(from.dc, 1, 0, RGB(0, 0, 255));
  Canvas to(4, 2);
  EXPECT_TRUE(StretchBlt(to.dc, 0, 0, 4, 1, from.dc, 0, 0, 2, 1, SRCCOPY));
  // A negative width runs leftwards from x = 4 and fills columns 3 down to 0, so the red source
  // pixel lands on the right.
  EXPECT_TRUE(StretchBlt(to.dc, 4, 1, -4, 1, from.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(to.Picture(RGB(255, 0, 0), 'r', RGB(0, 0, 255), 'b'), "rrbb\nbbrr\n");
  // Filtered stretching keeps the ends and blends between them.
  SetStretchBltMode(to.dc, HALFTONE);
  EXPECT_TRUE(StretchBlt(to.dc, 0, 0, 4, 1, from.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(to.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(to.At(3, 0), RGB(0, 0, 255));
  // Nearest-pixel stretching would leave pure red here, so this tells the two modes apart.
  EXPECT_NE(to.At(1, 0), RGB(255, 0, 0));
}

TEST(Blit, OverlappingCopyWithinOneBitmap) {
  Canvas c(4, 1);
  for (int x = 0; x < 4; ++x) SetPixel(c.dc, x, 0, RGB(x * 10, 0, 0));
  // Source and destination share three pixels. Copying left to right in place would read pixels
  // already overwritten and spread the first value, giving 0, 0, 0, 0 in place of 0, 0, 10, 20.
  EXPECT_TRUE(BitBlt(c.dc, 1, 0, 3, 1, c.dc, 0, 0, SRCCOPY));
  const COLORREF expected[] = {RGB(0, 0, 0), RGB(0, 0, 0), RGB(10, 0, 0), RGB(20, 0, 0)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(c.At(x, 0), expected[x]) << x;
}

TEST(Bitmap, DibSectionPixelsAreTheBitmap) {
  BITMAPINFO info{};
  // The height of -2 asks for top-down rows, so the first word of the section is the top left
  // pixel.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  // Writes straight into the section's memory, with no call to announce it; the blit below must
  // still show it. Rows of 32-bit pixels need no padding, so row 1 starts at word 3.
  static_cast<uint32_t*>(bits)[3 + 2] = 0x00112233;  // row 1, column 2
  Canvas to(3, 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  BitBlt(to.dc, 0, 0, 3, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(to.At(2, 1), RGB(0x11, 0x22, 0x33));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(section);
  // Bottom-up sections are refused rather than read upside down.
  info.bmiHeader.biHeight = 2;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

}  // namespace
