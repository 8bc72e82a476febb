/*
 * Measures and draws UTF-16 text with the font selected in a device context. NextChar decodes the
 * text for measuring, wrapping and drawing alike, and a line's width is the sum of its advances.
 * TextOut hands a single run to DrawRun, while DrawText first cuts the text into lines and then
 * either reports their size or places them one by one. DrawRun paints the background if the mode
 * is opaque, then blends the coverage of each glyph into the target's pixels.
 */
#include "platform/gdi/Text.h"

#include "platform/base/WideText.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/FontSet.h"

#include <vector>

namespace kestu {
namespace {

// One character of UTF-16 text and how many units it takes. A lone surrogate (a byte of a file name that
// is not UTF-8 keeps one) has no shape of its own and shows as the replacement mark U+FFFD.
char32_t NextChar(const WCHAR* text, int count, int i, int* units) {
  char32_t c = text[i];
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
    *units = 2;
    // Joins the ten low bits of each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A
    // pair split by the end of the run is treated as a lone surrogate.
    return 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  *units = 1;
  return c >= 0xD800 && c < 0xE000 ? 0xFFFD : c;
}

bool IsLineBreak(WCHAR c) { return c == u'\n' || c == u'\r'; }

int Measure(FontSet& set, const WCHAR* text, int count) {
  int width = 0, units = 1;
  // NextChar sets units before the loop step uses it, so a surrogate pair is measured once.
  for (int i = 0; i < count; i += units) width += set.Advance(NextChar(text, count, i, &units));
  return width;
}

// Mixes c over d with weight a out of 255, red and blue together in separate 16-bit lanes. A lane
// reaches at most 255 * 255 plus rounding, so it cannot carry into its neighbour. Adding half and
// folding the high byte back divides by 255 with rounding: 255 over 0 at weight 128 gives 128. The
// result is opaque.
inline uint32_t Blend(uint32_t d, uint32_t c, uint32_t a) {
  uint32_t rb = ((c & 0xFF00FF) * a + (d & 0xFF00FF) * (255 - a) + 0x800080) ;
  uint32_t g = ((c & 0x00FF00) * a + (d & 0x00FF00) * (255 - a) + 0x008000);
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
  return 0xFF000000u | rb | g;
}

// Draws a run with its cell's top-left corner at device (x, y), inside the DC's clip and the limit box.
void DrawRun(const DeviceContext& dc, FontSet& set, const WCHAR* text, int count, long long x, long long y,
             const pixman_box32_t& limit) {
  if (!dc.Target()) return;
  uint32_t color = PixelOf(dc.m_state.m_crText);
  long long baseline = y + set.m_nAscent;
  // The background covers the whole cell of the run and has to come before the glyphs, which blend
  // with what lies beneath.
  if (dc.m_state.m_nBkMode == OPAQUE) {
    long long width = Measure(set, text, count);
    pixman_box32_t cell{ClampCoord(x), ClampCoord(y), ClampCoord(x + width), ClampCoord(y + set.m_nAscent + set.m_nDescent)};
    pixman_box32_t part{std::max(cell.x1, limit.x1), std::max(cell.y1, limit.y1), std::min(cell.x2, limit.x2),
                        std::min(cell.y2, limit.y2)};
    FillDeviceBox(dc, part, dc.m_state.m_crBack);
  }
  int units = 1;
  long long pen = x;
  for (int i = 0; i < count && pen < limit.x2; i += units) {
    const Glyph& g = set.GlyphOf(NextChar(text, count, i, &units));
    long long gx = pen + g.left, gy = baseline - g.top;
    pen += g.advance;
    // A glyph without pixels, such as a space, has already moved the pen above.
    if (!g.width || !g.height) continue;
    pixman_box32_t box{ClampCoord(std::max<long long>(gx, limit.x1)), ClampCoord(std::max<long long>(gy, limit.y1)),
                       ClampCoord(std::min<long long>(gx + g.width, limit.x2)),
                       ClampCoord(std::min<long long>(gy + g.height, limit.y2))};
    ForEachClipped(dc, box, [&](const pixman_box32_t& part) {
      for (int py = part.y1; py < part.y2; ++py) {
        uint32_t* row = PixelRow(dc.Target(), py);
        // Shifted back by gx so that device columns index it directly. With gx 100, width 8 and
        // the third glyph row, column 103 reads coverage 16 + 3 = 19.
        const uint8_t* cov = g.coverage.data() + static_cast<size_t>(py - gy) * g.width - gx;
        for (int px = part.x1; px < part.x2; ++px) {
          uint32_t a = cov[px];
          if (a == 255)
            row[px] = color;
          else if (a)
            row[px] = Blend(row[px], color, a);
        }
      }
    });
  }
}

// Used where only the DC's clip should cut the text.
constexpr pixman_box32_t kNoLimit{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};

// A line as a range of UTF-16 units in the source text, with its width in pixels.
struct Line {
  int start;
  int count;
  int width;
};

// Cuts one paragraph into lines no wider than maxWidth, breaking after spaces; a word wider than a whole
// line is broken between characters so that none of it is lost to the right edge.
void WrapParagraph(FontSet& set, const WCHAR* text, int start, int end, int maxWidth, std::vector<Line>& lines) {
  int i = start;
  while (i < end) {
    // lastBreak is the index just after the latest space, and widthAtBreak the width up to there.
    int lineStart = i, width = 0, lastBreak = -1, widthAtBreak = 0;
    while (i < end) {
      int units = 1;
      int advance = set.Advance(NextChar(text, end, i, &units));
      bool space = text[i] == u' ';
      // A space never ends a line by itself, and the first character is taken however narrow
      // maxWidth is, so each pass moves forward.
      if (!space && width + advance > maxWidth && i > lineStart) break;
      width += advance;
      i += units;
      if (space) lastBreak = i, widthAtBreak = width;
    }
    // The line stopped inside a word, so it goes back to the last space. With advances of 10 and a
    // limit of 50, "abc defg" stops at the e, returns to the d, and becomes "abc" of width 30 and
    // then "defg".
    if (i < end && lastBreak > lineStart && text[i] != u' ') {
      i = lastBreak;
      width = widthAtBreak;
    }
    // Spaces at the end of a line take no room, and none carry to the next line.
    int lineEnd = i;
    while (lineEnd > lineStart && text[lineEnd - 1] == u' ') width -= set.Advance(u' '), --lineEnd;
    while (i < end && text[i] == u' ') ++i;
    lines.push_back({lineStart, lineEnd - lineStart, width});
  }
  // An empty paragraph still gives a line, so blank lines keep their height.
  if (start == end) lines.push_back({start, 0, 0});
}

}  // namespace
}  // namespace kestu

using namespace kestu;

BOOL GetTextExtentPoint32(HDC handle, LPCWSTR text, int count, SIZE* size) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  FontSet& set = dc->m_state.m_pFont->Faces();
  size->cx = Measure(set, text, count);
  size->cy = set.m_nAscent + set.m_nDescent;
  return TRUE;
}

BOOL GetTextMetrics(HDC handle, TEXTMETRIC* tm) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc || !tm) return FALSE;
  FontSet& set = dc->m_state.m_pFont->Faces();
  *tm = TEXTMETRIC{};
  tm->tmAscent = set.m_nAscent;
  tm->tmDescent = set.m_nDescent;
  tm->tmHeight = set.m_nAscent + set.m_nDescent;
  // The part of the cell height beyond the em size, never negative: ascent 13, descent 3 and em 13
  // give 3.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - set.m_nEm);
  // Average and maximum widths are estimated from sample letters, not from a scan of the font.
  tm->tmAveCharWidth = set.Advance(U'x');
  tm->tmMaxCharWidth = std::max(set.Advance(U'W'), set.Advance(U'M'));
  tm->tmWeight = set.m_nWeight;
  tm->tmItalic = set.m_bItalic ? 1 : 0;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = ScreenDpi();
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmCharSet = dc->m_state.m_pFont->m_logFont.lfCharSet;
  return TRUE;
}

BOOL TextOut(HDC handle, int x, int y, LPCWSTR text, int count) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  const POINT& o = dc->m_state.m_ptOrigin;
  DrawRun(*dc, dc->m_state.m_pFont->Faces(), text, count, static_cast<long long>(x) + o.x,
          static_cast<long long>(y) + o.y, kNoLimit);
  return TRUE;
}

int DrawText(HDC handle, LPCWSTR text, int count, RECT* rect, UINT format) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc || !rect || (!text && count != 0)) return 0;
  // A negative count means the text ends at its terminating zero.
  if (count < 0) count = static_cast<int>(WideLength(text));
  FontSet& set = dc->m_state.m_pFont->Faces();
  int lineHeight = set.m_nAscent + set.m_nDescent;

  std::vector<Line> lines;
  std::vector<WCHAR> flat;
  const WCHAR* source = text;
  if (format & DT_SINGLELINE) {
    // A single line shows line-break characters as nothing.
    for (int i = 0; i < count; ++i)
      if (!IsLineBreak(text[i])) flat.push_back(text[i]);
    // Line positions now refer to the filtered copy, so drawing must read from it and not from
    // text.
    source = flat.data();
    lines.push_back({0, static_cast<int>(flat.size()), Measure(set, flat.data(), static_cast<int>(flat.size()))});
  } else {
    int start = 0;
    // Runs one step past the last character so that the end of the text closes the final
    // paragraph. Empty text gives one empty line, and "a" with a line break after it gives two
    // lines.
    for (int i = 0; i <= count; ++i) {
      if (i < count && !IsLineBreak(text[i])) continue;
      if (format & DT_WORDBREAK)
        WrapParagraph(set, text, start, i, rect->right - rect->left, lines);
      else
        lines.push_back({start, i - start, Measure(set, text + start, i - start)});
      // A carriage return followed by a line feed is one break, not two.
      if (i < count && text[i] == u'\r' && i + 1 < count && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  int total = lineHeight * static_cast<int>(lines.size());
  int widest = 0;
  for (const Line& line : lines) widest = std::max(widest, line.width);
  // Only right and bottom are changed, and nothing is drawn.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  long long top = rect->top;
  // Vertical placement applies to single lines only: a 16-pixel line centred in a rectangle from 0
  // to 30 starts at 7.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = (static_cast<long long>(rect->top) + rect->bottom - total) / 2;
    else if (format & DT_BOTTOM)
      top = static_cast<long long>(rect->bottom) - total;
  }
  const POINT& o = dc->m_state.m_ptOrigin;
  pixman_box32_t limit = (format & DT_NOCLIP) ? kNoLimit : DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom);
  long long y = top;
  for (const Line& line : lines) {
    long long x = rect->left;
    if (format & DT_CENTER)
      x = (static_cast<long long>(rect->left) + rect->right - line.width) / 2;
    else if (format & DT_RIGHT)
      x = static_cast<long long>(rect->right) - line.width;
    // limit is in device units while y is not, so the origin is taken off before comparing. Lines
    // outside it are skipped but still advance y.
    if (y + lineHeight > limit.y1 - o.y && y < limit.y2 - o.y)
      DrawRun(*dc, set, source + line.start, line.count, x + o.x, y + o.y, limit);
    y += lineHeight;
  }
  // Measured from the top of the rectangle, so it includes the shift from vertical placement: the
  // line starting at 7 above returns 23.
  return static_cast<int>(y - rect->top);
}
