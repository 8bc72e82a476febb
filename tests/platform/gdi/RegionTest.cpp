/*
 * Builds regions from rectangles and polygons and checks their shape, their complexity code and
 * their bounding box. Shapes are compared as text: Picture asks PtInRegion about each pixel of a
 * small area, so no DC or bitmap is involved. The remaining tests push coordinates to their limits
 * and pass handles that are deleted or were never regions.
 */
#include "platform/gdi/Region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The region as rows of '#' and '.', for a small area starting at (0, 0).
std::string Picture(HRGN region, int width, int height) {
  std::string out;
  for (int y = 0; y < height; ++y) {
    // PtInRegion also answers false for a dead handle, so such a region looks the same as an empty
    // one.
    for (int x = 0; x < width; ++x) out += PtInRegion(region, x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

// A five-pointed star drawn in one stroke: its centre pentagon is covered twice, so the rules differ there.
// The thin tip holds no pixel centre in its first two rows.
const POINT kStar[] = {{5, 0}, {8, 10}, {0, 4}, {10, 4}, {2, 10}};

TEST(Region, StarFillRules) {
  HRGN alternate = CreatePolygonRgn(kStar, 5, ALTERNATE);
  HRGN winding = CreatePolygonRgn(kStar, 5, WINDING);
  // A pixel belongs to the region when its centre is inside. In row 2, at y = 2.5, the tip spans x
  // from 4.25 to 5.75 and holds the centres 4.5 and 5.5; in row 1 it spans only 4.55 to 5.45 and
  // holds none.
  EXPECT_EQ(Picture(alternate, 10, 10),
            "..........\n"
            "..........\n"
            "....##....\n"
            "....##....\n"
            ".###..###.\n"
            "..#....#..\n"
            "..........\n"
            "...####...\n"
            "..##..##..\n"
            "..#....#..\n");
  // The centre is wound around twice: an even count leaves it out under ALTERNATE, but a count
  // other than zero fills it under WINDING.
  EXPECT_EQ(Picture(winding, 10, 10),
            "..........\n"
            "..........\n"
            "....##....\n"
            "....##....\n"
            ".########.\n"
            "..######..\n"
            "...####...\n"
            "...####...\n"
            "..##..##..\n"
            "..#....#..\n");
  DeleteObject(alternate);
  DeleteObject(winding);
}

TEST(Region, PolygonWithIntegerCornersMatchesRectangle) {
  const POINT square[] = {{2, 1}, {7, 1}, {7, 4}, {2, 4}};
  HRGN polygon = CreatePolygonRgn(square, 4, WINDING);
  HRGN rect = CreateRectRgn(2, 1, 7, 4);
  // Right and bottom edges are excluded for both, so each covers five columns and three rows.
  EXPECT_TRUE(EqualRgn(polygon, rect));
  RECT box;
  EXPECT_EQ(GetRgnBox(polygon, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 7);
  EXPECT_EQ(box.bottom, 4);
  DeleteObject(polygon);
  DeleteObject(rect);
}

TEST(Region, Combinations) {
  struct Case {
    int mode;
    int complexity;
    const char* picture;
  };
  // The squares overlap in two by two pixels. A result that is one rectangle is SIMPLEREGION,
  // anything else COMPLEXREGION; RGN_COPY takes the first source and ignores the second.
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, "......\n......\n..##..\n..##..\n......\n"},
      {RGN_OR, COMPLEXREGION, "####..\n####..\n######\n######\n..####\n"},
      {RGN_DIFF, COMPLEXREGION, "####..\n####..\n##....\n##....\n......\n"},
      {RGN_XOR, COMPLEXREGION, "####..\n####..\n##..##\n##..##\n..####\n"},
      {RGN_COPY, SIMPLEREGION, "####..\n####..\n####..\n####..\n......\n"},
  };
  for (const Case& c : cases) {
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(2, 2, 6, 5);
    // CombineRgn replaces the contents of an existing region, so the destination must be created
    // first.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    // This has to come before the call that writes into a, which destroys the first source.
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity) << c.mode;
    EXPECT_EQ(Picture(out, 6, 5), c.picture) << c.mode;
    // The destination may also be a source.
    EXPECT_EQ(CombineRgn(a, a, b, c.mode), c.complexity) << c.mode;
    EXPECT_TRUE(EqualRgn(a, out)) << c.mode;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
  }
}

TEST(Region, EmptyInvertedAndHuge) {
  HRGN empty = CreateRectRgn(5, 5, 5, 9);
  // The box starts with ones to show that an empty region really sets it to zero.
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  EXPECT_EQ(box.right, 0);
  // Unlike FillRect, region creation sorts the corners: this becomes left 1, top 0, right 4,
  // bottom 3.
  HRGN inverted = CreateRectRgn(4, 3, 1, 0);
  EXPECT_EQ(GetRgnBox(inverted, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.bottom, 3);
  // Moving past the coordinate range is refused and leaves the region where it was.
  EXPECT_EQ(OffsetRgn(inverted, 0x7FFFFFFF, 0), ERROR);
  // The corner lands at (11, 20), counted from (1, 0), so the refused move changed nothing.
  EXPECT_EQ(OffsetRgn(inverted, 10, 20), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(inverted, 11, 20));
  EXPECT_FALSE(PtInRegion(inverted, 1, 0));
  // A polygon far beyond any screen is clipped, not overflowed, and finishes quickly.
  const POINT huge[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}};
  HRGN big = CreatePolygonRgn(huge, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(big, 100, 0));
  EXPECT_FALSE(PtInRegion(big, 0, 100));
  for (HRGN r : {empty, inverted, big}) DeleteObject(r);
}

TEST(Region, StaleAndForeignHandlesAreRejected) {
  HRGN region = CreateRectRgn(0, 0, 2, 2);
  EXPECT_TRUE(DeleteObject(region));
  EXPECT_FALSE(DeleteObject(region));
  EXPECT_EQ(kestu::RegionData(region), nullptr);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  int local = 0;
  // The address of a local variable is no region handle, and it must be refused as a destination
  // rather than written to.
  EXPECT_EQ(CombineRgn(reinterpret_cast<HRGN>(&local), region, region, RGN_OR), ERROR);
  // One point encloses no area, so no region is created and there is nothing to delete.
  EXPECT_EQ(CreatePolygonRgn(kStar, 1, WINDING), nullptr);
}

}  // namespace
