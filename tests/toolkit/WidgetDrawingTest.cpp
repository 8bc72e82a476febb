/*
 * Draws text, icon and button widgets onto an off-screen grey canvas and reads single pixels back
 * to check where they painted and in which colour. Draw gets the canvas context and a null window,
 * so no window has to exist. A pixel nobody painted keeps the canvas grey of 50, 50, 50, which is
 * how these tests tell "left alone" from "painted".
 */
#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyText.h"

#include "platform/gdi/Gdi.h"
#include "tests/toolkit/TestCanvas.h"

#include <gtest/gtest.h>

namespace {

using namespace toolkit_test;

TEST(WidgetDrawing, VerticallyCentredTextSitsInItsBand) {
  Canvas canvas(200, 60);
  // Look for the point size whose text is 13 pixels high, the case of a 9-to-22 band in 30 pixels.
  SIZE extent{};
  // After the loop, points and extent describe the same size: the first from 6 to 14 whose text is
  // at least 13 pixels high, or 14 if none is.
  int points = 10;
  for (int p = 6; p <= 14; ++p) {
    CEkEasyText probe(u"Hxg", 0, u"", p, 400, 0, 0, 1);
    HGDIOBJ old = SelectObject(canvas.dc, probe.m_hFont);
    GetTextExtentPoint32(canvas.dc, u"Hxg", 3, &extent);
    SelectObject(canvas.dc, old);
    points = p;
    if (extent.cy >= 13) break;
  }
  ASSERT_GT(extent.cy, 0);
  CEkEasyText text(u"Hxg", RGB(255, 255, 255), u"", points, 400, 0, 0, 1);
  text.m_bParentBack = 0;
  text.Move(0, 10, 200, 30);  // format 4: left, vertically centred

  text.Draw(nullptr, canvas.dc);
  // Each half is divided on its own: a height of 13 gives 15 - 6 = 9, while (30 - 13) / 2 would
  // give 8.
  const int bandTop = 10 + (30 / 2 - extent.cy / 2);
  if (extent.cy == 13) {
    EXPECT_EQ(bandTop, 10 + 9);
  }
  auto [first, last] = InkRows(canvas.dc, 0, 200, 0, 60);
  ASSERT_GE(first, 0) << "no text drawn";
  EXPECT_GE(first, bandTop);
  EXPECT_LT(last, bandTop + extent.cy);
  // The background of a text without a painting ancestor is its own fill colour.
  EXPECT_EQ(GetPixel(canvas.dc, 199, 11), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(canvas.dc, 199, 5), RGB(50, 50, 50));  // outside the widget: untouched
}

TEST(WidgetDrawing, TextOnABitmapShowsTheBitmapBehindIt) {
  Canvas canvas(100, 40);
  CEkEasyIcon icon(SolidBitmap(100, 40, RGB(10, 20, 200)));
  icon.Move(0, 0, 100, 40);
  auto* text = static_cast<CEkEasyText*>(icon.AddChild(new CEkEasyText(u"", 0, u"", 10, 400, 0, 0, 1)));
  text->Move(20, 5, 50, 20);
  text->m_crBack = RGB(0, 255, 0);

  // The icon itself is never drawn here, so blue at (30, 10) can only come from the text fetching
  // its parent's bitmap as background.
  text->Draw(nullptr, canvas.dc);
  EXPECT_EQ(GetPixel(canvas.dc, 30, 10), RGB(10, 20, 200));
  EXPECT_EQ(GetPixel(canvas.dc, 5, 10), RGB(50, 50, 50));  // only the text's own area was painted

  text->m_bParentBack = 0;
  text->Draw(nullptr, canvas.dc);
  EXPECT_EQ(GetPixel(canvas.dc, 30, 10), RGB(0, 255, 0));
}

TEST(WidgetDrawing, IconWithoutBitmapOrBorderDrawsOnlyItsChildren) {
  Canvas canvas(50, 50);
  CEkEasyIcon container;
  container.Move(0, 0, 50, 50);
  auto* inner = static_cast<CEkEasyIcon*>(container.AddChild(new CEkEasyIcon(SolidBitmap(10, 10, RGB(255, 0, 0)))));
  inner->Move(5, 5, 10, 10);
  container.Draw(nullptr, canvas.dc);
  EXPECT_EQ(GetPixel(canvas.dc, 30, 30), RGB(50, 50, 50));
  EXPECT_EQ(GetPixel(canvas.dc, 7, 7), RGB(255, 0, 0));
}

TEST(WidgetDrawing, ButtonDrawsTheImageOfItsState) {
  Canvas canvas(40, 40);
  CEkEasyButton button(SolidBitmap(20, 20, RGB(1, 1, 1)), SolidBitmap(20, 20, RGB(2, 2, 2)),
                       SolidBitmap(20, 20, RGB(3, 3, 3)));
  button.Move(0, 0, 20, 20);
  struct Step {
    int state;
    // The last case sets both bits, because Draw has to test the pressed look before the
    // selection.
    COLORREF color;
  } steps[] = {{0, RGB(1, 1, 1)},
               {CEkEasyButton::kPressedLook, RGB(2, 2, 2)},
               {CEkEasyButton::kSelected, RGB(3, 3, 3)},
               {CEkEasyButton::kSelected | CEkEasyButton::kPressedLook, RGB(2, 2, 2)}};
  for (const Step& s : steps) {
    button.m_nState = s.state;
    button.Draw(nullptr, canvas.dc);
    EXPECT_EQ(GetPixel(canvas.dc, 10, 10), s.color) << s.state;
  }
  button.m_bShow = 0;
  button.m_nState = 0;
  RECT all{0, 0, 40, 40};
  // White wipes out the button image left by the loop, so a pixel that is still white shows the
  // hidden button painted nothing.
  FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  button.Draw(nullptr, canvas.dc);
  EXPECT_EQ(GetPixel(canvas.dc, 10, 10), RGB(255, 255, 255));
}

}  // namespace
