#include "tests/platform/gdi/Canvas.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kestu::test::Canvas;

HFONT MakeFont(const char16_t* face, int height, int weight = FW_NORMAL) {
  return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// Draws with a font selected, black text on white.
struct Writer {
  Writer(Canvas& canvas, HFONT font) : c(canvas), f(font) {
    old = SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(0, 0, 0));
  }
  ~Writer() {
    SelectObject(c.dc, old);
    DeleteObject(f);
  }
  SIZE Extent(const std::u16string& text) {
    SIZE s{};
    GetTextExtentPoint32(c.dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s;
  }
  Canvas& c;
  HFONT f;
  HGDIOBJ old;
};

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

TEST(Text, ExtentHoldsTheDrawnPixels) {
  for (const char16_t* face : {u"Tahoma", u"Gulim"}) {
    Canvas c(200, 40);
    Writer w(c, MakeFont(face, -16));
    const std::u16string text = u"Hello, World";
    SIZE size = w.Extent(text);
    TextOut(c.dc, 10, 5, text.c_str(), static_cast<int>(text.size()));
    RECT ink = c.Ink();
    RECT cell{10, 5, 10 + size.cx, 5 + size.cy};
    EXPECT_TRUE(Inside(ink, cell)) << ink.left << " " << ink.top << " " << ink.right << " " << ink.bottom;
    // The extent is tight: the ink reaches close to both ends.
    EXPECT_LE(ink.left - cell.left, 2);
    EXPECT_LE(cell.right - ink.right, 3);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(size.cy, tm.tmHeight);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);
  }
}

TEST(Text, NegativeHeightIsTheCharacterHeight) {
  // A capital letter stands about seven tenths of the character height, whatever the face's line spacing.
  for (int height : {-13, -26, -50}) {
    Canvas c(120, 100);
    Writer w(c, MakeFont(u"Tahoma", height));
    TextOut(c.dc, 5, 5, u"H", 1);
    RECT ink = c.Ink();
    double ratio = static_cast<double>(ink.bottom - ink.top) / -height;
    EXPECT_GT(ratio, 0.62) << height;
    EXPECT_LT(ratio, 0.8) << height;
  }
}

TEST(Text, DrawTextAlignments) {
  const std::u16string text = u"Ab";
  Canvas left(100, 30), centre(100, 30), right(100, 30);
  Writer wl(left, MakeFont(u"Tahoma", -13)), wc(centre, MakeFont(u"Tahoma", -13)), wr(right, MakeFont(u"Tahoma", -13));
  RECT r{10, 0, 90, 30};
  SIZE size = wl.Extent(text);
  DrawText(left.dc, text.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  DrawText(centre.dc, text.c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  DrawText(right.dc, text.c_str(), -1, &r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  RECT a = left.Ink(), b = centre.Ink(), d = right.Ink();
  // The same pixels, moved by exactly the alignment offsets.
  EXPECT_EQ(b.left - a.left, (80 - size.cx) / 2);
  EXPECT_EQ(d.left - a.left, 80 - size.cx);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.top, d.top);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < size.cx; ++x) ASSERT_EQ(left.At(10 + x, y), right.At(90 - size.cx + x, y)) << x << "," << y;
  // Vertically centred: the cell starts at (30 - height) / 2.
  TEXTMETRIC tm{};
  GetTextMetrics(left.dc, &tm);
  EXPECT_GE(a.top, (30 - tm.tmHeight) / 2);
  EXPECT_LE(a.bottom, (30 - tm.tmHeight) / 2 + tm.tmHeight);
}

TEST(Text, WordBreaking) {
  Canvas c(300, 200);
  Writer w(c, MakeFont(u"Tahoma", -13));
  int lineHeight = w.Extent(u"x").cy;
  int twoWords = w.Extent(u"aaa bbb").cx;
  struct Case {
    const char16_t* text;
    int width;
    int lines;
  };
  const Case cases[] = {
      {u"aaa bbb ccc", twoWords, 2},      // "aaa bbb" fits exactly
      {u"aaa bbb ccc", twoWords - 1, 3},  // one pixel less: each word alone
      {u"aaa   bbb", w.Extent(u"aaa   bbb").cx, 1},  // spaces inside a line take their room
      {u"aaa\nbbb", 300, 2},              // a line feed always breaks
      {u"aaa\r\nbbb\n\nccc", 300, 4},     // CR LF is one break; an empty line counts
      {u"abcdefghijklmnop", w.Extent(u"abcd").cx, 4},  // a word too wide for any line is cut between letters
  };
  for (const Case& k : cases) {
    RECT r{0, 0, k.width, 0};
    EXPECT_EQ(DrawText(c.dc, k.text, -1, &r, DT_WORDBREAK | DT_CALCRECT), k.lines * lineHeight) << std::string(k.text, k.text + 3);
    EXPECT_EQ(r.bottom, k.lines * lineHeight);
    EXPECT_LE(r.right, k.width);
  }
  // The drawn lines stay inside the rectangle and show every word.
  RECT r{10, 10, 10 + twoWords, 190};
  DrawText(c.dc, u"aaa bbb ccc", -1, &r, DT_WORDBREAK);
  RECT ink = c.Ink();
  EXPECT_TRUE(Inside(ink, RECT{10, 10, 10 + twoWords, 10 + 2 * lineHeight}));
  EXPECT_GT(ink.bottom, 10 + lineHeight);
}

TEST(Text, DrawTextClipsToItsRectangle) {
  Canvas c(100, 30);
  Writer w(c, MakeFont(u"Tahoma", -20));
  RECT r{10, 5, 30, 12};
  DrawText(c.dc, u"WWWWWW", -1, &r, DT_LEFT);
  RECT ink = c.Ink();
  EXPECT_TRUE(Inside(ink, r));
  EXPECT_NE(ink.right, 0);
  // Empty and inverted rectangles draw nothing.
  Canvas d(100, 30);
  Writer wd(d, MakeFont(u"Tahoma", -20));
  RECT inverted{30, 12, 10, 5};
  DrawText(d.dc, u"WWW", -1, &inverted, DT_LEFT);
  EXPECT_EQ(d.Ink().right, 0);
}

TEST(Text, FacesFallBack) {
  // Each face name reaches an installed family; a face that does not exist still draws.
  struct Case {
    const char16_t* face;
    const char* family;
  };
  const Case cases[] = {
      {u"Gulim", "NanumGothic"}, {u"MS UI Gothic", "Noto Sans CJK JP"}, {u"Simsun", "Noto Sans CJK SC"},
      {u"MingLiU", "Noto Sans CJK TC"}, {u"Tahoma", "Liberation Sans"},
  };
  for (const Case& k : cases) {
    HFONT font = MakeFont(k.face, -12);
    EXPECT_EQ(kestu::FontFamilyOf(font), k.family);
    DeleteObject(font);
  }
  Canvas c(60, 30);
  Writer w(c, MakeFont(u"No Such Face At All", -16));
  TextOut(c.dc, 2, 2, u"A", 1);
  EXPECT_NE(c.Ink().right, 0);
}

TEST(Text, CharactersMissingFromTheFaceComeFromAnother) {
  // Korean, Japanese and Chinese in a Latin face: each character gets its own shape, not a missing-glyph box.
  const char16_t* samples[] = {u"\uD55C", u"\uAE00", u"\u3042", u"\u6F22"};
  std::vector<std::string> shapes;
  for (const char16_t* s : samples) {
    Canvas c(40, 40);
    Writer w(c, MakeFont(u"Tahoma", -24));
    TextOut(c.dc, 4, 4, s, 1);
    EXPECT_GT(w.Extent(s).cx, 12);
    shapes.push_back(c.Picture(RGB(255, 255, 255), '.', RGB(0, 0, 0), '#'));
  }
  for (size_t i = 0; i < shapes.size(); ++i)
    for (size_t j = i + 1; j < shapes.size(); ++j) EXPECT_NE(shapes[i], shapes[j]) << i << " " << j;
}

TEST(Text, LoneSurrogatesShowAsTheReplacementMark) {
  // A file name byte that is not UTF-8 arrives as U+DC00 + byte, alone or in a pair turned round.
  auto picture = [](const std::u16string& text) {
    Canvas c(80, 30);
    Writer w(c, MakeFont(u"Tahoma", -16));
    TextOut(c.dc, 2, 2, text.c_str(), static_cast<int>(text.size()));
    return c.Picture(RGB(255, 255, 255), '.', RGB(0, 0, 0), '#');
  };
  const std::string mark = picture(u"a\uFFFDb");
  EXPECT_NE(mark, picture(u"ab"));
  EXPECT_EQ(picture(u"a\xDCE9" u"b"), mark);
  EXPECT_EQ(picture(u"a\xD83D" u"b"), mark);
  EXPECT_EQ(picture(u"a\xDCE9\xD83D" u"b"), picture(u"a\uFFFD\uFFFDb"));
}

TEST(Text, BoldIsHeavier) {
  auto inkCount = [](int weight) {
    Canvas c(120, 40);
    Writer w(c, MakeFont(u"Gulim", -20, weight));
    TextOut(c.dc, 2, 2, u"Sample", 6);
    int dark = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) dark += 255 - GetRValue(c.At(x, y));
    return dark;
  };
  EXPECT_GT(inkCount(FW_BOLD), inkCount(FW_NORMAL) * 6 / 5);
}

// The contours of a native outline: each as its list of points (start, then every record point), in pixels.
struct Contour {
  std::vector<std::pair<double, double>> points;
  RECT Box() const {
    RECT r{100000, 100000, -100000, -100000};
    for (auto [x, y] : points) {
      r.left = std::min<LONG>(r.left, static_cast<LONG>(std::floor(x)));
      r.right = std::max<LONG>(r.right, static_cast<LONG>(std::ceil(x)));
      r.top = std::min<LONG>(r.top, static_cast<LONG>(std::floor(y)));
      r.bottom = std::max<LONG>(r.bottom, static_cast<LONG>(std::ceil(y)));
    }
    return r;
  }
};

std::vector<Contour> ParseOutline(const std::vector<unsigned char>& data, std::string* problem) {
  std::vector<Contour> out;
  size_t at = 0;
  while (at < data.size()) {
    TTPOLYGONHEADER header;
    if (data.size() - at < sizeof header) return *problem = "short header", out;
    std::memcpy(&header, &data[at], sizeof header);
    if (header.dwType != TT_POLYGON_TYPE || header.cb > data.size() - at) return *problem = "bad header", out;
    Contour contour;
    contour.points.emplace_back(DoubleFromFixed(header.pfxStart.x), DoubleFromFixed(header.pfxStart.y));
    size_t p = at + sizeof header;
    while (p < at + header.cb) {
      WORD head[2];
      std::memcpy(head, &data[p], 4);
      if (head[0] != TT_PRIM_LINE && head[0] != TT_PRIM_QSPLINE) return *problem = "bad record", out;
      if (head[0] == TT_PRIM_QSPLINE && head[1] < 2) return *problem = "short spline", out;
      for (int i = 0; i < head[1]; ++i) {
        POINTFX fx;
        std::memcpy(&fx, &data[p + 4 + i * sizeof fx], sizeof fx);
        contour.points.emplace_back(DoubleFromFixed(fx.x), DoubleFromFixed(fx.y));
      }
      p += 4 + head[1] * sizeof(POINTFX);
    }
    if (p != at + header.cb) return *problem = "records overrun the contour", out;
    out.push_back(contour);
    at += header.cb;
  }
  return out;
}

TEST(GlyphOutline, LetterOHasAnOuterAndAnInnerContour) {
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  // A TrueType face and a CFF face (cubic outlines turned into quadratic splines).
  for (const char16_t* face : {u"Tahoma", u"MS UI Gothic"}) {
    Canvas c(10, 10);
    Writer w(c, MakeFont(face, -48));
    GLYPHMETRICS gm{};
    DWORD size = GetGlyphOutline(c.dc, u'o', GGO_NATIVE, &gm, 0, nullptr, &identity);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> data(size);
    EXPECT_EQ(GetGlyphOutline(c.dc, u'o', GGO_NATIVE, &gm, size - 1, data.data(), &identity), GDI_ERROR);
    ASSERT_EQ(GetGlyphOutline(c.dc, u'o', GGO_NATIVE, &gm, size, data.data(), &identity), size);
    std::string problem;
    std::vector<Contour> contours = ParseOutline(data, &problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(contours.size(), 2u);
    RECT a = contours[0].Box(), b = contours[1].Box();
    const RECT& outer = a.right - a.left > b.right - b.left ? a : b;
    const RECT& inner = &outer == &a ? b : a;
    EXPECT_LT(outer.left, inner.left);
    EXPECT_GT(outer.right, inner.right);
    EXPECT_LT(outer.top, inner.top);
    EXPECT_GT(outer.bottom, inner.bottom);
    // y up: the letter sits on the baseline, about half the character height tall.
    EXPECT_GE(outer.top, -1);
    EXPECT_GT(outer.bottom, 18);
    EXPECT_LT(outer.bottom, 34);
    EXPECT_EQ(gm.gmptGlyphOrigin.y, outer.bottom);
    EXPECT_EQ(gm.gmCellIncX, w.Extent(u"o").cx);
  }
}

TEST(GlyphOutline, SpaceHasNoContoursAndBadArgumentsFail) {
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  Canvas c(10, 10);
  Writer w(c, MakeFont(u"Tahoma", -20));
  GLYPHMETRICS gm{};
  EXPECT_EQ(GetGlyphOutline(c.dc, u' ', GGO_NATIVE, &gm, 0, nullptr, &identity), 0u);
  EXPECT_GT(gm.gmCellIncX, 0);
  EXPECT_EQ(GetGlyphOutline(c.dc, u'o', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutline(nullptr, u'o', GGO_NATIVE, &gm, 0, nullptr, &identity), GDI_ERROR);
}

}  // namespace
