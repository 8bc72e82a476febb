// A picture of what the drawing service does (masked icons, aligned Korean and Latin text, a region cut
// to glyph outlines), checked at a few pixels and written as gdi-demo.png for people to look at.
#include "tests/platform/gdi/Canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using kestu::test::Canvas;

// A PNG with uncompressed deflate blocks: enough to look at a test picture.
void WritePng(const std::string& path, const Canvas& c) {
  // Each row is one zero byte, the PNG filter type for unfiltered data, followed by red, green and
  // blue for each pixel. A 480 by 260 canvas therefore gives 260 * (1 + 3 * 480) = 374660 bytes.
  std::vector<unsigned char> raw;
  for (int y = 0; y < c.h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < c.w; ++x) {
      COLORREF p = c.At(x, y);
      raw.insert(raw.end(), {GetRValue(p), GetGValue(p), GetBValue(p)});
    }
  }
  // The CRC-32 table PNG uses: each entry holds the effect of one byte value, so a chunk is
  // checksummed a byte at a time.
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t v = n;
    for (int k = 0; k < 8; ++k) v = v & 1 ? 0xEDB88320u ^ (v >> 1) : v >> 1;
    table[n] = v;
  }
  std::ofstream out(path, std::ios::binary);
  auto be32 = [](std::vector<unsigned char>& b, uint32_t v) { for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s)); };
  // The length written in front counts the data alone, while the CRC covers type and data. So the
  // CRC is taken over the body before its own four bytes are appended to it.
  auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : body) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    std::vector<unsigned char> head;
    be32(head, static_cast<uint32_t>(data.size()));
    be32(body, crc ^ 0xFFFFFFFFu);
    out.write(reinterpret_cast<const char*>(head.data()), 4);
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
  };
  out.write("\x89PNG\r\n\x1a\n", 8);
  std::vector<unsigned char> ihdr;
  be32(ihdr, c.w), be32(ihdr, c.h);
  // Eight bits per channel, colour type 2 (plain RGB), then the standard compression and filter
  // methods and no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", ihdr);
  std::vector<unsigned char> z{0x78, 0x01};
  // Adler-32 of the unpacked bytes, which closes the zlib stream. The modulus keeps both sums
  // below 65536, so they pack into one 32-bit value.
  uint32_t a = 1, b = 0;
  for (unsigned char v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  // A stored block holds at most 65535 bytes, so 374660 bytes become five full blocks and one of
  // 46985. Only the block that reaches the end of the data carries the final flag.
  for (size_t at = 0; at < raw.size(); at += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    // Stored blocks give their length low byte first, then its complement, unlike the
    // high-byte-first numbers elsewhere in a PNG.
    z.insert(z.end(), {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(~n),
                       static_cast<unsigned char>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
  }
  be32(z, (b << 16) | a);
  chunk("IDAT", z);
  chunk("IEND", {});
}

// The glyph contours of a text as polygons (splines flattened), in device pixels.
void GlyphPolygons(HDC dc, const std::u16string& text, int x, int baseline, std::vector<POINT>& points, std::vector<INT>& counts) {
  // A FIXED lists its fraction before its whole part, so {0, 1} is 1.0.
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (char16_t ch : text) {
    GLYPHMETRICS gm{};
    // The first call only asks for the size and fills in the metrics. A space has size 0 and adds
    // no contour, but its advance still moves x below.
    DWORD size = GetGlyphOutline(dc, ch, GGO_NATIVE, &gm, 0, nullptr, &identity);
    std::vector<unsigned char> data(size ? size : 1);
    if (size && size != GDI_ERROR) GetGlyphOutline(dc, ch, GGO_NATIVE, &gm, size, data.data(), &identity);
    // Outlines have y pointing up from the baseline and the canvas has it pointing down, hence the
    // subtraction.
    auto at = [&](POINTFX p) { return std::pair{x + DoubleFromFixed(p.x), baseline - DoubleFromFixed(p.y)}; };
    for (size_t off = 0; size && size != GDI_ERROR && off < size;) {
      TTPOLYGONHEADER h;
      std::memcpy(&h, &data[off], sizeof h);
      size_t first = points.size();
      auto [cx, cy] = at(h.pfxStart);
      points.push_back({static_cast<LONG>(std::lround(cx)), static_cast<LONG>(std::lround(cy))});
      // A record is a type and a point count in four bytes, then its points of eight bytes each;
      // three points take 28 bytes. The unrounded cx, cy carry the end of one record into the
      // next, so rounding errors do not add up.
      for (size_t p = off + sizeof h; p < off + h.cb;) {
        WORD head[2];
        std::memcpy(head, &data[p], 4);
        std::vector<POINTFX> pts(head[1]);
        std::memcpy(pts.data(), &data[p + 4], head[1] * sizeof(POINTFX));
        if (head[0] == TT_PRIM_LINE) {
          for (POINTFX q : pts) {
            std::tie(cx, cy) = at(q);
            points.push_back({static_cast<LONG>(std::lround(cx)), static_cast<LONG>(std::lround(cy))});
          }
        } else {
          // The last point of a spline record is its end and the ones before it are control
          // points. Two neighbouring control points imply a curve point halfway between them: with
          // three points, the first curve ends midway between points 0 and 1, and the second at
          // point 2.
          for (size_t i = 0; i + 1 < pts.size(); ++i) {
            auto [bx, by] = at(pts[i]);
            auto [ex, ey] = i + 2 < pts.size() ? std::pair{(bx + at(pts[i + 1]).first) / 2, (by + at(pts[i + 1]).second) / 2} : at(pts[i + 1]);
            // The start is already in the list, so t runs from 0.25 to 1, where the formula gives
            // exactly the end point.
            for (int s = 1; s <= 4; ++s) {
              double t = s / 4.0;
              double px = (1 - t) * (1 - t) * cx + 2 * t * (1 - t) * bx + t * t * ex;
              double py = (1 - t) * (1 - t) * cy + 2 * t * (1 - t) * by + t * t * ey;
              points.push_back({static_cast<LONG>(std::lround(px)), static_cast<LONG>(std::lround(py))});
            }
            cx = ex, cy = ey;
          }
        }
        p += 4 + head[1] * sizeof(POINTFX);
      }
      counts.push_back(static_cast<INT>(points.size() - first));
      off += h.cb;
    }
    x += gm.gmCellIncX;
  }
}

// The three parts share one scene, and the last one expects plain background around the letters.
// Icons and text boxes end at y = 152, so the letters must stay below that.
TEST(DemoScene, MaskedIconsAlignedTextAndGlyphRegion) {
  Canvas scene(480, 260, RGB(236, 236, 236));
  // Masked icons: a diamond, AND its mask, OR its image, over a striped band.
  HBRUSH stripe = CreateSolidBrush(RGB(120, 160, 220));
  for (int x = 0; x < 480; x += 16) {
    RECT r{x, 8, x + 8, 56};
    FillRect(scene.dc, &r, stripe);
  }
  // White in the mask keeps the scene under AND, and black in the image keeps it under OR, so only
  // the diamond changes.
  Canvas mask(40, 40, RGB(255, 255, 255)), image(40, 40, RGB(0, 0, 0));
  const POINT diamond[] = {{20, 2}, {38, 20}, {20, 38}, {2, 20}};
  SelectObject(mask.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(mask.dc, GetStockObject(BLACK_PEN));
  Polygon(mask.dc, diamond, 4);
  const COLORREF colours[] = {RGB(220, 40, 40), RGB(40, 160, 60), RGB(250, 180, 0)};
  // The same diamond is repainted in each colour, so one image canvas serves all three icons, at x
  // = 20, 80 and 140.
  for (int i = 0; i < 3; ++i) {
    HBRUSH fill = CreateSolidBrush(colours[i]);
    HPEN edge = CreatePen(PS_SOLID, 1, colours[i]);
    HGDIOBJ oldBrush = SelectObject(image.dc, fill), oldPen = SelectObject(image.dc, edge);
    Polygon(image.dc, diamond, 4);
    SelectObject(image.dc, oldBrush), SelectObject(image.dc, oldPen);
    DeleteObject(fill), DeleteObject(edge);
    // The AND must come first: it blackens the diamond, and the OR then sets its colour. The other
    // way round, the AND would wipe out the icon.
    BitBlt(scene.dc, 20 + 60 * i, 12, 40, 40, mask.dc, 0, 0, SRCAND);
    BitBlt(scene.dc, 20 + 60 * i, 12, 40, 40, image.dc, 0, 0, SRCPAINT);
  }
  EXPECT_EQ(scene.At(20 + 20, 12 + 20), colours[0]);                    // inside the first icon
  // The stripes repeat every 16 pixels, so x = 21 and x = 5 fall at the same place in the pattern.
  EXPECT_EQ(scene.At(20 + 1, 12 + 1), scene.At(20 + 1 - 16, 12 + 1));   // its corner shows the band beneath
  EXPECT_EQ(scene.At(140 + 20, 12 + 20), colours[2]);

  // Three alignments, Korean and Latin in one line.
  HFONT font = CreateFont(-18, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
  HGDIOBJ oldFont = SelectObject(scene.dc, font);
  SetBkMode(scene.dc, TRANSPARENT);
  SetTextColor(scene.dc, RGB(30, 30, 90));
  const std::pair<const char16_t*, UINT> lines[] = {
      {u"\uC67C\uCABD Left", DT_LEFT}, {u"\uAC00\uC6B4\uB370 Centre", DT_CENTER}, {u"\uC624\uB978\uCABD Right", DT_RIGHT}};
  HBRUSH box = CreateSolidBrush(RGB(255, 255, 255));
  for (int i = 0; i < 3; ++i) {
    RECT r{20, 66 + 30 * i, 460, 92 + 30 * i};
    FillRect(scene.dc, &r, box);
    DrawText(scene.dc, lines[i].first, -1, &r, lines[i].second | DT_SINGLELINE | DT_VCENTER);
  }
  SelectObject(scene.dc, oldFont);
  DeleteObject(font);

  // A region cut to the outlines of a big "Ko": a striped picture shows only inside the letters.
  HFONT big = CreateFont(-72, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
  oldFont = SelectObject(scene.dc, big);
  std::vector<POINT> points;
  std::vector<INT> counts;
  // The outlines come from the font selected in the DC, so this has to run before the old font
  // returns.
  GlyphPolygons(scene.dc, u"Ko\uD55C", 150, 245, points, counts);
  SelectObject(scene.dc, oldFont);
  DeleteObject(big);
  // ALTERNATE leaves doubly enclosed areas out, so an inner contour becomes a hole whichever way
  // it runs.
  HRGN letters = CreatePolyPolygonRgn(points.data(), counts.data(), static_cast<int>(counts.size()), ALTERNATE);
  ASSERT_NE(letters, nullptr);
  Canvas pattern(480, 260, RGB(250, 120, 20));
  HBRUSH band = CreateSolidBrush(RGB(150, 20, 160));
  for (int y = 0; y < 260; y += 10) {
    RECT r{0, y, 480, y + 5};
    FillRect(pattern.dc, &r, band);
  }
  SelectClipRgn(scene.dc, letters);
  BitBlt(scene.dc, 0, 0, 480, 260, pattern.dc, 0, 0, SRCCOPY);
  // Lifts the clip again, so that reading and drawing cover the whole scene.
  SelectClipRgn(scene.dc, nullptr);
  RECT cut{};
  GetRgnBox(letters, &cut);
  EXPECT_GT(cut.right - cut.left, 150);
  // The hole of the "o" stays the background; the stroke of the "K" shows the picture.
  int inked = 0;
  for (int y = cut.top; y < cut.bottom; ++y)
    for (int x = cut.left; x < cut.right; ++x) {
      // Neither pattern colour equals the background, so a changed pixel means the copy reached
      // it.
      bool in = PtInRegion(letters, x, y);
      EXPECT_EQ(in, scene.At(x, y) != RGB(236, 236, 236)) << x << "," << y;
      inked += in;
    }
  // An empty region would pass the loop above without testing anything.
  EXPECT_GT(inked, 1500);
  DeleteObject(letters), DeleteObject(band), DeleteObject(box), DeleteObject(stripe);
  // A failed EXPECT does not end the test, so the picture is written even when a pixel check
  // fails.
  WritePng("gdi-demo.png", scene);
}

}  // namespace
