/*
 * Paints rectangles into a device context's image by combining brush colour, source and existing
 * pixels with a ternary raster operation. The entry points hand work to each other: BitBlt and
 * StretchBlt pass operations that ignore the source to PatBlt, and StretchBlt passes equal
 * positive sizes to BitBlt. What remains is turned into a device box, split by ForEachClipped, and
 * drawn part by part, either by pixman or by the pixel loops here. Those loops force the top byte
 * to 0xFF, so results are opaque whatever the operation does to it.
 */
#include "platform/gdi/Blit.h"

#include "platform/gdi/Brush.h"
#include "platform/gdi/Draw.h"

#include <cmath>
#include <vector>

namespace kestu {
namespace {

// The operation code sits in bits 16 to 23 of rop. It ignores the source when its result bits for
// S=1 (2, 3, 6, 7) equal those for S=0 (0, 1, 4, 5), which the shift by two lines up. 0xCC gives
// 0x33 against 0x00, so it needs a source; 0xF0 gives 0x30 on both sides, so it does not.
bool NeedsSource(DWORD rop) { return ((rop >> 2) & 0x330000) != (rop & 0x330000); }

// The ternary raster operation's result for one pixel: bit (P<<2 | S<<1 | D) of the code, per bit plane.
inline uint32_t ApplyRop(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x33: return ~s;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    case 0x55: return ~d;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    // Codes without a shortcut are built from their set bits, each adding the bit positions where
    // P, S and D have that combination. 0xB8 has bits 3, 4, 5 and 7 set, which comes to the
    // pattern where S is 0 and the destination where S is 1.
    default: {
      uint32_t out = 0;
      for (int i = 0; i < 8; ++i)
        if (code & (1 << i)) {
          uint32_t pm = (i & 4) ? p : ~p, sm = (i & 2) ? s : ~s, dm = (i & 1) ? d : ~d;
          out |= pm & sm & dm;
        }
      return out;
    }
  }
}

// Without a brush, or with a hollow one, the pattern counts as opaque black.
uint32_t PatternPixel(const DeviceContext& dc) {
  const BrushObject* brush = dc.m_state.m_pBrush;
  return brush && !brush->m_bHollow ? PixelOf(brush->m_crColor) : 0xFF000000u;
}

// One clipped run of a raster operation; sourceAt maps a device pixel of the destination to the source pixel.
template <typename SourceAt>
void RopBox(const DeviceContext& dest, const pixman_box32_t& part, pixman_image_t* source, uint8_t code, SourceAt sourceAt) {
  uint32_t pattern = PatternPixel(dest);
  // The masked-icon pair runs once per icon on every list row, so it gets plain loops.
  if (source && (code == 0x88 || code == 0xEE)) {
    for (int y = part.y1; y < part.y2; ++y) {
      uint32_t* d = PixelRow(dest.Target(), y);
      // The mapping is asked once per row, which holds only while sourceAt is a plain shift, as
      // the one BitBlt passes is.
      auto [sx, sy] = sourceAt(part.x1, y);
      // Biased so that s and d share the index x: with part.x1 at 10 and sx at 3, s[10] reads
      // source pixel 3.
      const uint32_t* s = PixelRow(source, sy) + sx - part.x1;
      if (code == 0x88)
        for (int x = part.x1; x < part.x2; ++x) d[x] = (d[x] & s[x]) | 0xFF000000u;
      else
        for (int x = part.x1; x < part.x2; ++x) d[x] |= s[x] | 0xFF000000u;
    }
    return;
  }
  for (int y = part.y1; y < part.y2; ++y) {
    uint32_t* d = PixelRow(dest.Target(), y);
    for (int x = part.x1; x < part.x2; ++x) {
      // Without a source the value does not matter, since PatBlt has already refused codes that
      // depend on it.
      uint32_t s = 0;
      if (source) {
        auto [sx, sy] = sourceAt(x, y);
        s = PixelRow(source, sy)[sx];
      }
      d[x] = ApplyRop(code, pattern, s, d[x]) | 0xFF000000u;
    }
  }
}

// A destination box cut down to where the (unscaled) source has pixels.
pixman_box32_t WithinSource(pixman_box32_t box, pixman_image_t* source, int offsetX, int offsetY) {
  // Pixel x reads source x + offsetX, which must lie from 0 up to the width. With a source 100
  // wide and an offset of 30, x is kept from -30 up to but not including 70. The result can be
  // empty, with x2 at or below x1.
  box.x1 = std::max(box.x1, -offsetX);
  box.y1 = std::max(box.y1, -offsetY);
  box.x2 = std::min<long long>(box.x2, static_cast<long long>(pixman_image_get_width(source)) - offsetX);
  box.y2 = std::min<long long>(box.y2, static_cast<long long>(pixman_image_get_height(source)) - offsetY);
  return box;
}

}  // namespace
}  // namespace kestu

using namespace kestu;

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc || !dc->Target() || NeedsSource(rop)) return FALSE;
  // The far edges are summed in 64 bits, as x + width could overflow an int.
  pixman_box32_t box = DeviceBox(*dc, x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height);
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  ForEachClipped(*dc, box, [&](const pixman_box32_t& part) {
    RopBox(*dc, part, nullptr, code, [](int, int) { return std::pair{0, 0}; });
  });
  return TRUE;
}

BOOL BitBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int sourceX, int sourceY, DWORD rop) {
  DeviceContext* dest = LookupDC(destHandle);
  if (!dest || !dest->Target()) return FALSE;
  // Tested before the source is looked up, so these operations work with a null source handle.
  if (!NeedsSource(rop)) return PatBlt(destHandle, x, y, width, height, rop);
  DeviceContext* source = LookupDC(sourceHandle);
  if (!source || !source->Target()) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;
  pixman_box32_t box = DeviceBox(*dest, x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height);
  // Destination device pixel (X, Y) reads source device pixel (X + dx, Y + dy).
  long long dxl = static_cast<long long>(sourceX) + source->m_state.m_ptOrigin.x - box.x1;
  // With box.x1 at 50 and sourceX at 10 in a source whose origin is 0, the horizontal shift is
  // -40, so device pixel 50 reads source pixel 10.
  long long dyl = static_cast<long long>(sourceY) + source->m_state.m_ptOrigin.y - box.y1;
  // Shifts this large count as nothing to draw, and the test has to precede the narrowing to int.
  if (std::llabs(dxl) > kCoordLimit || std::llabs(dyl) > kCoordLimit) return TRUE;
  int dx = static_cast<int>(dxl), dy = static_cast<int>(dyl);
  pixman_image_t* from = source->Target();
  // RopBox reads rows through raw pointers without bounds checks, so the box must be cut first.
  // Destination pixels with no source pixel behind them keep their content.
  box = WithinSource(box, from, dx, dy);
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  // Copying within one image: go through a copy of the source so that overlapping parts stay right.
  pixman_image_t* copy = nullptr;
  if (from == dest->Target()) {
    // The copy covers the whole image, so dx and dy stay valid for it. Without it, moving rows
    // down by one would read rows that had just been overwritten.
    copy = pixman_image_create_bits(PIXMAN_a8r8g8b8, pixman_image_get_width(from), pixman_image_get_height(from), nullptr, 0);
    if (!copy) return FALSE;
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, copy, 0, 0, 0, 0, 0, 0, pixman_image_get_width(from),
                             pixman_image_get_height(from));
    from = copy;
  }
  ForEachClipped(*dest, box, [&](const pixman_box32_t& part) {
    if (code == 0xCC)
      pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, dest->Target(), part.x1 + dx, part.y1 + dy, 0, 0, part.x1,
                               part.y1, part.x2 - part.x1, part.y2 - part.y1);
    else
      RopBox(*dest, part, from, code, [&](int px, int py) { return std::pair{px + dx, py + dy}; });
  });
  if (copy) pixman_image_unref(copy);
  return TRUE;
}

BOOL StretchBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
  // Equal negative sizes do not take this path, because BitBlt draws nothing for them; their flips
  // cancel out below.
  if (width == sourceWidth && height == sourceHeight && width > 0 && height > 0)
    return BitBlt(destHandle, x, y, width, height, sourceHandle, sourceX, sourceY, rop);
  DeviceContext* dest = LookupDC(destHandle);
  if (!dest || !dest->Target()) return FALSE;
  if (!NeedsSource(rop)) return PatBlt(destHandle, x, y, width, height, rop);
  DeviceContext* source = LookupDC(sourceHandle);
  if (!source || !source->Target()) return FALSE;
  if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
  // Mirroring on both sides cancels out; put the destination in order and remember the flips.
  bool flipX = (width < 0) != (sourceWidth < 0), flipY = (height < 0) != (sourceHeight < 0);
  // A negative extent runs back from the start: x 100 with width -20 covers 80 up to but not
  // including 100.
  long long dl = width < 0 ? static_cast<long long>(x) + width : x, dt = height < 0 ? static_cast<long long>(y) + height : y;
  long long sl = sourceWidth < 0 ? static_cast<long long>(sourceX) + sourceWidth : sourceX;
  long long st = sourceHeight < 0 ? static_cast<long long>(sourceY) + sourceHeight : sourceY;
  long long dw = std::llabs(width), dh = std::llabs(height), sw = std::llabs(sourceWidth), sh = std::llabs(sourceHeight);
  pixman_box32_t box = DeviceBox(*dest, dl, dt, dl + dw, dt + dh);
  // Source positions are measured from the corner of the full destination rectangle, so clipping
  // changes which pixels are painted but not what they show.
  long long originX = dl + dest->m_state.m_ptOrigin.x, originY = dt + dest->m_state.m_ptOrigin.y;
  sl += source->m_state.m_ptOrigin.x;
  st += source->m_state.m_ptOrigin.y;
  pixman_image_t* from = source->Target();
  int fw = pixman_image_get_width(from), fh = pixman_image_get_height(from);
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  // Smoothing applies only to plain copies between two different images, without mirroring;
  // everything else takes the nearest-pixel loop.
  bool filtered = code == 0xCC && dest->m_state.m_nStretchMode == HALFTONE && !flipX && !flipY && from != dest->Target();
  if (filtered) {
    double scaleX = static_cast<double>(sw) / dw, scaleY = static_cast<double>(sh) / dh;
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(scaleX), pixman_double_to_fixed(scaleY));
    // The transform takes device pixels to source pixels, as the composite below passes part.x1
    // and part.y1 for both positions. Shrinking 200 to 100 with originX 10 and sl 0 gives scale 2
    // and shift -20, so the centre of pixel 10, at 10.5, lands on 1.0 and blends source pixels 0
    // and 1.
    t.matrix[0][2] = pixman_double_to_fixed(sl - scaleX * originX);
    t.matrix[1][2] = pixman_double_to_fixed(st - scaleY * originY);
    pixman_image_set_transform(from, &t);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Samples beyond the image repeat its edge pixel; otherwise the border would blend with
    // transparent black.
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    ForEachClipped(*dest, box, [&](const pixman_box32_t& part) {
      pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, dest->Target(), part.x1, part.y1, 0, 0, part.x1, part.y1,
                               part.x2 - part.x1, part.y2 - part.y1);
    });
    // These settings belong to the source image itself, so if left in place they would also scale
    // later copies from it.
    pixman_image_set_transform(from, nullptr);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(from, PIXMAN_REPEAT_NONE);
    return TRUE;
  }
  // Nearest source pixel: the centre of each destination pixel maps into the source rectangle.
  std::vector<uint32_t> snapshot;
  if (from == dest->Target()) {
    // Whole rows are copied, stride included, so the row arithmetic below fits both the snapshot
    // and the image.
    snapshot.assign(pixman_image_get_data(from), pixman_image_get_data(from) + static_cast<size_t>(fh) * (pixman_image_get_stride(from) / 4));
  }
  auto sourceIndex = [](long long d, long long origin, long long size, long long ssize, long long sstart, bool flip) {
    // Doubling keeps the half-pixel centre in integers. Stretching 2 source pixels over 4 gives 0,
    // 0, 1, 1, or 1, 1, 0, 0 when flipped. For d inside the destination rectangle, i stays between
    // 0 and ssize - 1.
    long long i = ((d - origin) * 2 + 1) * ssize / (2 * size);
    return sstart + (flip ? ssize - 1 - i : i);
  };
  ForEachClipped(*dest, box, [&](const pixman_box32_t& part) {
    uint32_t pattern = PatternPixel(*dest);
    for (int py = part.y1; py < part.y2; ++py) {
      long long sy = sourceIndex(py, originY, dh, sh, st, flipY);
      // The source rectangle may reach past the image; rows out there are skipped and the
      // destination keeps its pixels, as do the columns below.
      if (sy < 0 || sy >= fh) continue;
      const uint32_t* srow = snapshot.empty() ? PixelRow(from, static_cast<int>(sy))
                                              : snapshot.data() + sy * (pixman_image_get_stride(from) / 4);
      uint32_t* drow = PixelRow(dest->Target(), py);
      for (int px = part.x1; px < part.x2; ++px) {
        long long sx = sourceIndex(px, originX, dw, sw, sl, flipX);
        if (sx < 0 || sx >= fw) continue;
        drow[px] = ApplyRop(code, pattern, srow[sx], drow[px]) | 0xFF000000u;
      }
    }
  });
  return TRUE;
}
