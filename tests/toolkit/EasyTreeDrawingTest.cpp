// The tree drawn off-screen with the skin's glyphs and folder icons: each row kind, indentation, hit areas,
// clipping and the cursor row's marquee.
#include "toolkit/CEkEasyTree.h"
#include "toolkit/ScreenUtil.h"

#include "platform/gdi/Gdi.h"
#include "res/SkinResources.h"
#include "tests/toolkit/TestCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace toolkit_test;
using Node = CEkEasyTree::Node;

// Draws CEkEasyTree into an off-screen canvas and reads the pixels back. BrowserTree sets up the
// tree with the skin's images, a test adds nodes and calls Draw or DrawRow, and the pixels are
// compared with fill colours or with the same images. Positions follow from the sizes below: a
// node at depth d has its glyph at d * 24, its icon 24 further right and its text from d * 24 +
// 60. The hit areas use the same geometry and need no canvas.
constexpr COLORREF kText = RGB(198, 198, 198);
constexpr COLORREF kBack = RGB(26, 26, 26);
constexpr COLORREF kCursorText = RGB(233, 233, 233);
constexpr COLORREF kCursorBack = RGB(45, 94, 172);
constexpr int kRow = 36, kIndent = 24, kIconW = 36;

// The tree as the file browser sets it up.
std::unique_ptr<CEkEasyTree> BrowserTree(int width, int height) {
  // Comes before the LoadBitmap calls, which ask for the skin's images by number.
  RegisterSkinResources();
  auto tree = std::make_unique<CEkEasyTree>();
  tree->m_hFont = CreatePointFont(u"", 14, 400, 0, 0, 1);
  tree->SetRowColors(kText, kBack);
  tree->SetCursorColors(kCursorText, kCursorBack);
  tree->m_nRowHeight = kRow;
  tree->m_hBmpCollapsed = LoadBitmap(nullptr, 10001);
  tree->m_hBmpCollapsedMask = LoadBitmap(nullptr, 10002);
  tree->m_hBmpExpanded = LoadBitmap(nullptr, 10003);
  tree->m_hBmpExpandedMask = LoadBitmap(nullptr, 10004);
  tree->m_hBmpClosed = LoadBitmap(nullptr, 10005);
  tree->m_hBmpClosedMask = LoadBitmap(nullptr, 10006);
  tree->m_hBmpOpen = LoadBitmap(nullptr, 10007);
  tree->m_hBmpOpenMask = LoadBitmap(nullptr, 10008);
  tree->Move(0, 0, width, height);
  return tree;
}

// A point inside both masks' opaque parts where the two images differ.
// The images' masks follow them in the skin's numbering.
POINT Distinct(int idA, int idB) {
  // Scans row by row and returns the first match, relative to the image's corner, or (-1, -1) if
  // there is none. A pixel that is the same in both images could not tell which one was drawn, and
  // a masked-out one would show the background.
  HBITMAP a = LoadBitmap(nullptr, idA), b = LoadBitmap(nullptr, idB);
  HBITMAP maskA = LoadBitmap(nullptr, idA + 1), maskB = LoadBitmap(nullptr, idB + 1);
  POINT found{-1, -1};
  for (int y = 0; y < kRow && found.x < 0; ++y)
    for (int x = 0; x < kIconW && found.x < 0; ++x)
      if (BitmapPixel(maskA, x, y) == 0 && BitmapPixel(maskB, x, y) == 0 && BitmapPixel(a, x, y) != BitmapPixel(b, x, y))
        found = POINT{x, y};
  for (HBITMAP h : {a, b, maskA, maskB}) DeleteObject(h);
  return found;
}

// Takes the expected colour from the image itself, so the tests hold no colour values that depend
// on the artwork.
COLORREF Pixel(int id, POINT p) {
  HBITMAP h = LoadBitmap(nullptr, id);
  const COLORREF c = BitmapPixel(h, p.x, p.y);
  DeleteObject(h);
  return c;
}

TEST(EasyTreeDrawing, GlyphsIconsIndentAndCursorDrawForEachRowKind) {
  Canvas canvas(400, 300);
  auto tree = BrowserTree(400, 300);
  Node* docs = tree->InsertNode(nullptr, u"Documents", 1);      // row 0: expanded, the cursor
  Node* music = tree->InsertNode(docs, u"Music", 1);            // row 1: depth 1, collapsed with children
  // Music stays collapsed, so this node gets no row. That is why the next two nodes are rows 2 and
  // 3.
  tree->InsertNode(music, u"Albums", 1);
  tree->InsertNode(docs, u"Empty folder", 0);                   // row 2: depth 1, no glyph
  tree->InsertNode(nullptr, u"Computer", 1);                    // row 3: expandable without children yet
  tree->ExpandNode(docs);
  tree->SetCursor(nullptr, nullptr, 0, 0);
  tree->Draw(nullptr, canvas.dc);

  const POINT glyph = Distinct(10003, 10001);
  const POINT icon = Distinct(10007, 10005);
  // Without such a point the coordinates would be -1 and the table below would check the wrong
  // places.
  ASSERT_GE(glyph.x, 0);
  ASSERT_GE(icon.x, 0);
  auto y = [](int row, POINT p) { return row * kRow + p.y; };
  // The plain node is tested where a collapsed glyph would be: the fill must show there, while its
  // icon stays at 48, in line with its sibling's.
  struct Expect {
    const char* what;
    int x, y;
    COLORREF color;
  } expects[] = {
      {"expanded glyph", glyph.x, y(0, glyph), Pixel(10003, glyph)},
      {"open folder", kIndent + icon.x, y(0, icon), Pixel(10007, icon)},
      {"cursor fill", 390, 5, kCursorBack},
      {"cursor fill leaves the glyph column", 1, 2, kBack},
      {"collapsed glyph one indent in", kIndent + glyph.x, y(1, glyph), Pixel(10001, glyph)},
      {"closed folder one indent in", 2 * kIndent + icon.x, y(1, icon), Pixel(10005, icon)},
      {"row fill", 390, kRow + 5, kBack},
      {"no glyph on a plain node", kIndent + glyph.x, y(2, glyph), kBack},
      {"but its icon", 2 * kIndent + icon.x, y(2, icon), Pixel(10005, icon)},
      {"expandable node shows a glyph before it has children", glyph.x, y(3, glyph), Pixel(10001, glyph)},
      {"area below the rows", 200, 4 * kRow + 20, kBack},
  };
  for (const Expect& e : expects) EXPECT_EQ(GetPixel(canvas.dc, e.x, e.y), e.color) << e.what;
  // One pixel in the exact text colour is enough, since the shapes of the letters depend on the
  // font.
  auto contains = [&](RECT rc, COLORREF color) {
    for (int yy = rc.top; yy < rc.bottom; ++yy)
      for (int xx = rc.left; xx < rc.right; ++xx)
        if (GetPixel(canvas.dc, xx, yy) == color) return true;
    return false;
  };
  // The text area begins after the icon, at 60 on row 0 and at 84 one level down.
  EXPECT_TRUE(contains(RECT{kIndent + kIconW, 0, 400, kRow}, kCursorText));
  EXPECT_TRUE(contains(RECT{2 * kIndent + kIconW, kRow, 400, 2 * kRow}, kText));
}

// The glyph area takes in the icon as well, 60 pixels from depth * 24 on. In row 0, x = 59 still
// returns A and x = 60 is node 0. In row 1, B answers from 24 to 83 and the node from 84, while x
// = 23 belongs to neither.
TEST(EasyTreeDrawing, HitAreasFollowTheDepth) {
  auto tree = BrowserTree(300, 200);
  Node* a = tree->InsertNode(nullptr, u"A", 1);
  Node* b = tree->InsertNode(a, u"B", 1);
  tree->ExpandNode(a);
  struct Hit {
    int x, y;
    Node* glyph;
    int node;
  } hits[] = {
      {0, 5, a, -1},
      {kIndent + kIconW - 1, 5, a, -1},
      {kIndent + kIconW, 5, nullptr, 0},
      {299, 5, nullptr, 0},
      {kIndent - 1, kRow + 5, nullptr, -1},  // left of B's glyph
      {kIndent, kRow + 5, b, -1},
      {2 * kIndent + kIconW, kRow + 5, nullptr, 1},
      {50, 2 * kRow + 5, nullptr, -1},  // no node in that slot
      {300, 5, nullptr, -1},
  };
  for (const Hit& h : hits) {
    SCOPED_TRACE(::testing::Message() << h.x << "," << h.y);
    EXPECT_EQ(tree->HitGlyph(h.x, h.y), h.glyph);
    EXPECT_EQ(tree->HitNode(h.x, h.y), h.node);
  }
}

TEST(EasyTreeDrawing, LongTextsStayInTheirRowAndTheCursorTextWraps) {
  Canvas canvas(400, 200);
  // The tree is 100 pixels narrower than the canvas, so text running past its right edge would
  // leave ink where the last check of the loop looks.
  auto tree = BrowserTree(300, 200);
  tree->SetRowColors(RGB(255, 255, 255), kBack);
  tree->SetCursorColors(RGB(255, 255, 255), kCursorBack);
  const std::u16string text = u"\uD55C\uAD6D\uC5B4 \u65E5\u672C\u8A9E Latin folder name that is far too long";
  std::u16string huge;
  // One word of 2000 letters, with no space to break it at.
  for (int i = 0; i < 2000; ++i) huge += static_cast<char16_t>(u'a' + i % 26);
  tree->InsertNode(nullptr, text.c_str(), 1);
  tree->InsertNode(nullptr, huge.c_str(), 0);
  tree->Draw(nullptr, canvas.dc);
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    // The scan keeps 4 pixels away from the icon and from the right edge. No ink is reported as
    // -1, so the lower bound also fails if the text was not drawn at all.
    auto [first, last] = InkRows(canvas.dc, kIndent + kIconW + 4, 296, row * kRow, (row + 1) * kRow);
    EXPECT_GE(first, row * kRow);
    EXPECT_LT(last, (row + 1) * kRow);
    EXPECT_EQ(InkRows(canvas.dc, 296, 400, row * kRow, (row + 1) * kRow).first, -1);
  }

  // The cursor row moves one character per drawing and is back at its start after the text and five spaces.
  auto snapshot = [&] {
    // Takes the cursor row from the end of the icon to the tree's right edge, the part in which
    // the text moves.
    std::vector<COLORREF> pixels;
    for (int yy = 0; yy < kRow; ++yy)
      for (int xx = kIndent + kIconW; xx < 300; ++xx) pixels.push_back(GetPixel(canvas.dc, xx, yy));
    return pixels;
  };
  // Row 0 got the cursor when it was inserted. Row 1 is far longer but stands still, because it is
  // not the cursor row.
  ASSERT_TRUE(tree->CursorTextScrolls(nullptr, 0));
  EXPECT_FALSE(tree->CursorTextScrolls(nullptr, 1));
  tree->SetCursor(nullptr, nullptr, 0, 0);  // starts again from the first character
  tree->DrawRow(nullptr, canvas.dc, 0);
  const auto start = snapshot();
  tree->DrawRow(nullptr, canvas.dc, 0);
  EXPECT_NE(snapshot(), start);
  // The text has 46 characters, so a cycle takes 51 drawings. Two are done and the loop adds 49,
  // which makes its last one number 51, still shifted. Number 52 has to match the first.
  for (size_t i = 2; i < text.size() + 5; ++i) tree->DrawRow(nullptr, canvas.dc, 0);
  EXPECT_NE(snapshot(), start);
  tree->DrawRow(nullptr, canvas.dc, 0);
  EXPECT_EQ(snapshot(), start);
}

TEST(EasyTreeDrawing, EmptyTreeFillsItsArea) {
  Canvas canvas(200, 100);
  auto tree = BrowserTree(200, 100);
  tree->Draw(nullptr, canvas.dc);
  EXPECT_EQ(GetPixel(canvas.dc, 5, 5), kBack);
  // The far corner, to show that the fill covers the full width and height.
  EXPECT_EQ(GetPixel(canvas.dc, 199, 99), kBack);
  tree->InsertNode(nullptr, u"gone", 0);
  tree->DeleteAllNodes();
  // A tree that has lost its last node has to be filled like one that never had any.
  tree->Draw(nullptr, canvas.dc);
  EXPECT_EQ(GetPixel(canvas.dc, 5, 5), kBack);
}

// The tree's last row may be cut by its bottom edge (the file browser's tree ends above the control bar): what
// is below the tree is never drawn over, and the cut row's text sits where a whole row's would.
TEST(EasyTreeDrawing, ARowCutByTheBottomEdgeDrawsNothingBelowIt) {
  for (int cut : {2, 10, 18, 30}) {
    SCOPED_TRACE(cut);
    const int height = 2 * kRow + cut;
    Canvas canvas(300, height + 40);
    auto tree = BrowserTree(300, height);
    tree->SetRowColors(RGB(255, 255, 255), kBack);
    for (const char16_t* name : {u"Documents", u"Music", u"Pictures", u"Videos"}) tree->InsertNode(nullptr, name, 1);
    tree->Draw(nullptr, canvas.dc);
    for (int y = height; y < height + 40; ++y)
      for (int x = 0; x < 300; x += 3) ASSERT_EQ(GetPixel(canvas.dc, x, y), RGB(50, 50, 50)) << x << "," << y;
    // A whole row's text, and the cut one's first rows of ink at the same height within the row.
    const auto whole = InkRows(canvas.dc, kIndent + kIconW + 4, 296, kRow, 2 * kRow);
    const auto cutRow = InkRows(canvas.dc, kIndent + kIconW + 4, 296, 2 * kRow, height);
    ASSERT_GE(whole.first, 0);
    if (cutRow.first >= 0) EXPECT_GE(cutRow.first - 2 * kRow, whole.first - kRow - 1);
  }
}

}  // namespace
