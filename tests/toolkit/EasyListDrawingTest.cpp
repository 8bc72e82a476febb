// The list drawn off-screen with the real skin bitmaps: one row of each kind, clipping of long and
// mixed-script texts, the cursor row's marquee, and backgrounds painted by the ancestors.
#include "toolkit/CEkEasyIcon.h"
#include "toolkit/CEkEasyList.h"
#include "toolkit/ScreenUtil.h"

#include "platform/base/WideText.h"
#include "platform/gdi/Gdi.h"
#include "res/SkinResources.h"
#include "tests/toolkit/TestCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace toolkit_test;

constexpr COLORREF kHeaderBack = RGB(115, 23, 152);
constexpr COLORREF kRowText = RGB(198, 198, 198);
constexpr COLORREF kRowBack = RGB(26, 26, 26);
constexpr COLORREF kLine = RGB(54, 54, 54);
constexpr COLORREF kCursorText = RGB(233, 233, 233);
constexpr COLORREF kCursorBack = RGB(45, 94, 172);
constexpr int kHeader = 30, kRow = 36, kMarkerW = 32;

// A list set up as the panels set theirs up, at (0, 0) of the canvas.
std::unique_ptr<CEkEasyList> PanelList(int width, int height, int columnWidth, BOOL header = 1) {
  RegisterSkinResources();
  auto list = std::make_unique<CEkEasyList>();
  list->m_hFont = CreatePointFont(u"", 14, 400, 0, 0, 1);
  list->SetHeaderColors(RGB(189, 190, 193), kHeaderBack);
  list->SetRowColors(kRowText, kRowBack, kLine);
  list->SetCursorColors(kCursorText, kCursorBack);
  list->m_bGridMode = 1;
  list->m_nHeaderHeight = kHeader;
  list->m_nRowHeight = kRow;
  list->m_bShowHeader = header;
  list->InsertColumn(0, columnWidth, 0, u"Title");
  list->Move(0, 0, width, height);
  return list;
}

void WithPrefixColumns(CEkEasyList& list) {
  list.m_bMarkerColumn = 1;
  list.m_hBmpMarker = LoadBitmap(nullptr, 10017);
  list.m_hBmpMarkerMask = LoadBitmap(nullptr, 10018);
  list.m_bCheckColumn = 1;
  list.m_hBmpUnchecked = LoadBitmap(nullptr, 10009);
  list.m_hBmpUncheckedMask = LoadBitmap(nullptr, 10010);
  list.m_hBmpChecked = LoadBitmap(nullptr, 10011);
  list.m_hBmpCheckedMask = LoadBitmap(nullptr, 10012);
  list.AddIcon(LoadBitmap(nullptr, 10013), LoadBitmap(nullptr, 10014));
  list.AddIcon(LoadBitmap(nullptr, 10015), LoadBitmap(nullptr, 10016));
}

int RowTop(int row) { return kHeader + kRow * row; }

// Whether a colour occurs in the rectangle.
bool Contains(HDC dc, const RECT& rc, COLORREF color) {
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (GetPixel(dc, x, y) == color) return true;
  return false;
}

TEST(EasyListDrawing, EachRowKindShowsItsColoursAndImages) {
  Canvas canvas(400, 300);
  auto list = PanelList(400, 300, 376);
  WithPrefixColumns(*list);
  const char16_t* texts[] = {u"plain row", u"cursor row", u"marked row", u"checked row", u"icon row"};
  for (const char16_t* t : texts) list->InsertItem(-1, t);
  list->SetCursor(nullptr, nullptr, 1, 0);
  list->SetMark(nullptr, nullptr, 2, 0);
  list->SetItemCheck(3, 1);
  list->SetItemIcon(4, 1);
  list->Draw(nullptr, canvas.dc);

  HBITMAP marker = LoadBitmap(nullptr, 10017), unchecked = LoadBitmap(nullptr, 10009),
          checked = LoadBitmap(nullptr, 10011), icon = LoadBitmap(nullptr, 10015);
  const int checkX = kMarkerW + 8, iconX = kMarkerW + 16 + 18;
  const int textLeft = kMarkerW + 16 + 36;
  struct Expect {
    const char* what;
    int x, y;
    COLORREF color;
  } expects[] = {
      {"header fill", 200, 3, kHeaderBack},
      {"plain row fill", 390, RowTop(0) + 5, kRowBack},
      {"grid line under a row", 390, RowTop(0) + kRow - 1, kLine},
      {"grid line across the prefix", 3, RowTop(0) + kRow - 1, kLine},
      {"vertical line after the prefix", textLeft, RowTop(0) + 5, kLine},
      {"cursor row fill", 390, RowTop(1) + 5, kCursorBack},
      {"cursor fill leaves the prefix alone", kMarkerW / 2, RowTop(1) + 2, kRowBack},
      {"play marker on the marked row", 16, RowTop(2) + 17, BitmapPixel(marker, 16, 17)},
      {"no marker on other rows", 16, RowTop(0) + 17, kRowBack},
      {"checked box", checkX, RowTop(3) + 18, BitmapPixel(checked, 8, 18)},
      {"unchecked box", checkX, RowTop(0) + 18, BitmapPixel(unchecked, 8, 18)},
      {"media icon", iconX, RowTop(4) + 18, BitmapPixel(icon, 18, 18)},
      {"no icon without an index", iconX, RowTop(0) + 18, kRowBack},
      {"empty slot has no check box", checkX, RowTop(5) + 18, kRowBack},
  };
  for (const Expect& e : expects) EXPECT_EQ(GetPixel(canvas.dc, e.x, e.y), e.color) << e.what;
  EXPECT_NE(BitmapPixel(marker, 16, 17), kRowBack);
  EXPECT_NE(BitmapPixel(checked, 8, 18), BitmapPixel(unchecked, 8, 18));

  // Text colours: the cursor row's own, the rows' and the header's.
  EXPECT_TRUE(Contains(canvas.dc, RECT{textLeft, RowTop(1), 300, RowTop(2)}, kCursorText));
  EXPECT_FALSE(Contains(canvas.dc, RECT{textLeft, RowTop(1), 300, RowTop(2)}, kRowText));
  EXPECT_TRUE(Contains(canvas.dc, RECT{textLeft, RowTop(0), 300, RowTop(1)}, kRowText));
  EXPECT_TRUE(Contains(canvas.dc, RECT{0, 0, 200, kHeader}, RGB(189, 190, 193)));
  for (HBITMAP b : {marker, unchecked, checked, icon}) DeleteObject(b);
}

TEST(EasyListDrawing, HiddenCursorAndPlainModeLeaveTheRowToTheBackground) {
  Canvas canvas(300, 200);
  auto list = PanelList(300, 200, 280, 0);
  list->m_bGridMode = 0;
  list->InsertItem(-1, u"row");
  list->InsertItem(-1, u"row");
  list->Draw(nullptr, canvas.dc);
  EXPECT_EQ(GetPixel(canvas.dc, 290, 5), kCursorBack);
  EXPECT_EQ(GetPixel(canvas.dc, 290, kRow - 1), kRowBack);  // no grid: the bottom pixel row is background
  list->m_bHideCursor = 1;
  list->Draw(nullptr, canvas.dc);
  EXPECT_EQ(GetPixel(canvas.dc, 290, 5), kRowBack);
}

TEST(EasyListDrawing, LongAndMixedScriptTextsStayInTheirCell) {
  Canvas canvas(400, 300);
  auto list = PanelList(300, 300, 150, 0);
  list->SetRowColors(RGB(255, 255, 255), kRowBack, kLine);
  list->SetCursorColors(RGB(255, 255, 255), kCursorBack);
  std::u16string longText;
  for (int i = 0; i < 2000; ++i) longText += static_cast<char16_t>(u'A' + i % 26);
  list->InsertItem(-1, longText.c_str());  // the cursor row, with its marquee
  list->InsertItem(-1, longText.c_str());
  list->InsertItem(-1, u"\uD55C\uAD6D\uC5B4 \u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8 Latin text that runs on and on");
  list->InsertItem(-1, u"");
  for (int pass = 0; pass < 3; ++pass) list->Draw(nullptr, canvas.dc);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto [first, last] = InkRows(canvas.dc, 4, 150, row * kRow, (row + 1) * kRow);
    EXPECT_GE(first, row * kRow) << "the text was drawn";
    EXPECT_LT(last, (row + 1) * kRow);
    // Nothing of the text reaches past the cell's right edge or past the list.
    EXPECT_EQ(InkRows(canvas.dc, 150, 400, row * kRow, (row + 1) * kRow).first, -1);
  }
  EXPECT_TRUE(list->CursorTextScrolls(nullptr, 0));
  EXPECT_FALSE(list->CursorTextScrolls(nullptr, 1));  // not the cursor
  list->SetCursor(nullptr, nullptr, 3, 0);
  EXPECT_FALSE(list->CursorTextScrolls(nullptr, 3));  // empty text
}

// The cursor row's text, drawn again and again, against the same cell drawn from a plain row holding the
// text already rotated by k characters (plus five spaces).
TEST(EasyListDrawing, MarqueeAdvancesOneCharacterPerDrawAndWraps) {
  const std::u16string text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters, far wider than the cell
  const std::u16string turn = text + u"     ";
  Canvas drawn(200, 80), expected(200, 80);
  auto list = PanelList(200, 80, 100, 0);
  list->m_bGridMode = 0;
  list->InsertItem(-1, text.c_str());
  list->InsertItem(-1, u"short");
  auto reference = PanelList(200, 80, 100, 0);
  reference->m_bGridMode = 0;
  reference->SetRowColors(kCursorText, kCursorBack, kLine);
  reference->InsertItem(-1, u"");
  reference->InsertItem(-1, u"");
  reference->SetCursor(nullptr, nullptr, 1, 0);

  auto sameCell = [&] {
    for (int y = 0; y < kRow - 1; ++y)
      for (int x = 0; x < 100; ++x)
        if (GetPixel(drawn.dc, x, y) != GetPixel(expected.dc, x, y)) return false;
    return true;
  };
  for (int step = 0; step < 2 * 35 + 3; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(list->CursorTextScrolls(nullptr, 0));
    ASSERT_TRUE(list->DrawRow(nullptr, drawn.dc, 0));
    const int k = step % 35;
    reference->SetItemText(0, 0, (turn.substr(k) + turn.substr(0, k)).c_str());
    reference->DrawRow(nullptr, expected.dc, 0);
    ASSERT_TRUE(sameCell());
  }
  // Moving the cursor away and back starts the text from its beginning; a text that fits stays still.
  list->SetCursor(nullptr, nullptr, 1, 0);
  EXPECT_FALSE(list->CursorTextScrolls(nullptr, 1));
  list->SetCursor(nullptr, nullptr, 0, 0);
  list->DrawRow(nullptr, drawn.dc, 0);
  reference->SetItemText(0, 0, turn.c_str());
  reference->DrawRow(nullptr, expected.dc, 0);
  EXPECT_TRUE(sameCell());
}

TEST(EasyListDrawing, EmptyAreasShowTheParentsBitmapWhenAsked) {
  Canvas canvas(300, 200);
  CEkEasyIcon back(SolidBitmap(300, 200, RGB(10, 120, 30)));
  back.Move(0, 0, 300, 200);
  auto* list = static_cast<CEkEasyList*>(back.AddChild(PanelList(300, 200, 280, 0).release()));
  list->m_bGridMode = 0;
  list->InsertItem(-1, u"one row");
  list->SetCursor(nullptr, nullptr, 0, 0);
  list->m_bHideCursor = 1;
  back.Draw(nullptr, canvas.dc);
  EXPECT_EQ(GetPixel(canvas.dc, 290, 100), kRowBack);  // empty slots take the row brush by default
  list->SetParentBackground(1);
  back.Draw(nullptr, canvas.dc);
  EXPECT_EQ(GetPixel(canvas.dc, 290, 5), RGB(10, 120, 30));    // behind a row
  EXPECT_EQ(GetPixel(canvas.dc, 290, 100), RGB(10, 120, 30));  // an empty slot
  EXPECT_EQ(GetPixel(canvas.dc, 290, 199), RGB(10, 120, 30));  // the strip below the last slot
  list->DeleteAllItems();
  back.Draw(nullptr, canvas.dc);  // an empty list draws too
  EXPECT_EQ(GetPixel(canvas.dc, 290, 5), RGB(10, 120, 30));
}

}  // namespace
