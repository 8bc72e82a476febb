/*
 * Draws small shapes into bitmaps a few pixels wide and compares the result pixel by pixel, along
 * with what the calls return. Most tests use a Canvas, which starts white, and turn it into rows
 * of characters; two build their DC by hand, to draw on a pixman surface and to control when a
 * bitmap is deleted. The later tests cover DC state and the lifetime of handles. The tests share
 * only the two colour constants, so they can run in any order.
 */
#include "tests/platform/gdi/Canvas.h"

#include "platform/gdi/SurfaceDC.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using kestu::test::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(Shapes, PolygonFillRulesMatchRegions) {
  const POINT star[] = {{5, 0}, {8, 10}, {0, 4}, {10, 4}, {2, 10}};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas c(10, 10);
    HBRUSH brush = CreateSolidBrush(kBlack);
    HGDIOBJ oldBrush = SelectObject(c.dc, brush);
    // Without a pen nothing is drawn along the edges, which would add pixels the region does not
    // have.
    HGDIOBJ oldPen = SelectObject(c.dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(c.dc, mode);
    EXPECT_TRUE(Polygon(c.dc, star, 5));
    HRGN region = CreatePolygonRgn(star, 5, mode);
    // The region is the reference here. Pixel (4, 5), in the centre of the star, must stay white
    // under ALTERNATE and turn black under WINDING.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) EXPECT_EQ(c.At(x, y) == kBlack, PtInRegion(region, x, y) != 0) << mode << " " << x << "," << y;
    DeleteObject(region);
    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    DeleteObject(brush);
  }
}

TEST(Shapes, RectangleWithPenAndBrush) {
  Canvas c(6, 5);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldPen = SelectObject(c.dc, pen);
  HGDIOBJ oldBrush = SelectObject(c.dc, brush);
  // The right and bottom edges are excluded, so the shape covers columns and rows 1 to 4. The pen
  // takes the outer ring and leaves two by two pixels to the brush; untouched white shows as '?'.
  Rectangle(c.dc, 1, 1, 5, 5);
  EXPECT_EQ(c.Picture(RGB(255, 0, 0), 'r', RGB(0, 0, 255), 'b'),
            "??????\n"
            "?rrrr?\n"
            "?rbbr?\n"
            "?rbbr?\n"
            "?rrrr?\n");
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  // Deleting objects while they were selected was deferred; deleting them now is harmless.
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(Shapes, LinesLeaveOutTheirLastPoint) {
  Canvas c(5, 3);
  MoveToEx(c.dc, 0, 1, nullptr);
  LineTo(c.dc, 4, 1);
  EXPECT_EQ(c.Picture(kWhite, '.', kBlack, '#'), ".....\n####.\n.....\n");
  // A line from far outside does its work near the canvas and returns.
  MoveToEx(c.dc, INT_MIN / 2, 2, nullptr);
  // The halved limits keep the horizontal distance at exactly INT_MAX. Both ends lie outside, so
  // the excluded last point does not matter and the row is black from edge to edge.
  LineTo(c.dc, INT_MAX / 2, 2);
  EXPECT_EQ(c.At(0, 2), kBlack);
  EXPECT_EQ(c.At(4, 2), kBlack);
}

TEST(Shapes, EmptyInvertedAndHugeRectangles) {
  HBRUSH black = CreateSolidBrush(kBlack);
  struct Case {
    RECT rect;
    const char* picture;
  };
  // Inverted corners are not swapped but paint nothing. The widest rectangle spans more than an
  // int can hold, so its width cannot be computed in one.
  const Case cases[] = {
      {{2, 1, 2, 3}, "....\n....\n....\n"},
      {{3, 2, 1, 0}, "....\n....\n....\n"},
      {{1, 1, 3, 2}, "....\n.##.\n....\n"},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, "####\n####\n####\n"},
      {{-5, 2, 2, INT_MAX}, "....\n....\n##..\n"},
  };
  for (const Case& k : cases) {
    Canvas c(4, 3);
    // The result reports that the call was valid, so it is 1 even where nothing is painted.
    EXPECT_EQ(FillRect(c.dc, &k.rect, black), 1);
    EXPECT_EQ(c.Picture(kWhite, '.', kBlack, '#'), k.picture) << k.rect.left << "," << k.rect.top;
  }
  DeleteObject(black);
}

TEST(DeviceContext, ViewportClipSaveRestore) {
  Canvas c(4, 4);
  HBRUSH black = CreateSolidBrush(kBlack);
  int saved = SaveDC(c.dc);
  SetViewportOrgEx(c.dc, 1, 1, nullptr);
  HRGN clip = CreateRectRgn(0, 0, 3, 4);  // device pixels, unaffected by the origin
  SelectClipRgn(c.dc, clip);
  DeleteObject(clip);  // the DC keeps its own copy
  RECT r{0, 0, 10, 1};
  // The origin moves the rectangle to device columns 1 to 10 of row 1, and the clip ends before
  // column 3, which leaves pixels 1 and 2.
  FillRect(c.dc, &r, black);
  EXPECT_TRUE(RestoreDC(c.dc, saved));
  EXPECT_EQ(c.Picture(kWhite, '.', kBlack, '#'), "....\n.##.\n....\n....\n");
  // With origin and clip both restored, the same rectangle fills row 0 completely.
  FillRect(c.dc, &r, black);
  EXPECT_EQ(c.Picture(kWhite, '.', kBlack, '#'), "####\n.##.\n....\n....\n");
  // -1 means the latest saved state, and the restore above used up the only one.
  EXPECT_FALSE(RestoreDC(c.dc, -1));
  DeleteObject(black);
}

TEST(DeviceContext, SurfaceDcDrawsOnlyInsideItsClip) {
  // With no buffer given, pixman allocates zeroed pixels, so a pixel that was not drawn reads as
  // 0.
  pixman_image_t* surface = pixman_image_create_bits(PIXMAN_a8r8g8b8, 4, 2, nullptr, 0);
  pixman_region32_t clip;
  pixman_region32_init_rect(&clip, 1, 0, 2, 2);
  HDC dc = kestu::CreateSurfaceDC(surface, &clip);
  // The clip is released before any drawing, so the DC must not depend on the caller's region.
  pixman_region32_fini(&clip);
  ASSERT_NE(dc, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 4, 2};
  FillRect(dc, &all, red);
  uint32_t* pixels = pixman_image_get_data(surface);
  EXPECT_EQ(pixels[0], 0u);
  EXPECT_EQ(pixels[1], 0xFFFF0000u);  // opaque red on the window surface
  EXPECT_EQ(pixels[2], 0xFFFF0000u);
  EXPECT_EQ(pixels[3], 0u);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  kestu::DestroySurfaceDC(dc);
  DeleteObject(red);
  pixman_image_unref(surface);
}

TEST(DeviceContext, BadHandlesAreRefused) {
  Canvas c(2, 2);
  HBRUSH brush = CreateSolidBrush(kBlack);
  DeleteObject(brush);
  RECT r{0, 0, 2, 2};
  EXPECT_EQ(FillRect(c.dc, &r, brush), 0);
  EXPECT_EQ(SelectObject(c.dc, brush), nullptr);
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_FALSE(DeleteDC(gone));
  EXPECT_FALSE(BitBlt(c.dc, 0, 0, 2, 2, gone, 0, 0, SRCCOPY));
  EXPECT_EQ(SetTextColor(gone, 0), CLR_INVALID);
  EXPECT_FALSE(DeleteObject(c.dc));  // a DC is not a drawing object
  // Deleting a stock object reports success but leaves it usable, as the fill below shows.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_EQ(c.At(1, 1), kBlack);
}

TEST(DeviceContext, BitmapDeletedWhileSelectedStaysUntilDeselected) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 3);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  // The handle stops resolving at once, while the DC keeps the pixels alive.
  EXPECT_EQ(kestu::BitmapImage(bitmap), nullptr);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RECT r{0, 0, 3, 3};
  EXPECT_EQ(FillRect(dc, &r, white), 1);  // still draws into the pixels it holds
  SelectObject(dc, old);
  DeleteDC(dc);
}

}  // namespace
