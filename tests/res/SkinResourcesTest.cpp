// The skin as the frames see it: every bitmap loads by id at the size its widget expects,
// masked icons follow the AND/OR convention, buttons line up with the art behind them,
// and nothing turns see-through by accident.
#include "res/SkinResources.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct IdRange {
  int first;
  int last;
  int width;
  int height;
};

// Every bitmap the frames and panels name, with the size their widgets are placed at.
const IdRange kSkin[] = {
    {101, 101, 48, 48},        // program icon
    {10001, 10004, 24, 36},    // tree expand glyphs and masks
    {10005, 10008, 36, 36},    // tree folder closed / open and masks
    {10009, 10012, 16, 36},    // list check boxes and masks
    {10013, 10016, 36, 36},    // list folder and media file icons and masks
    {10017, 10018, 32, 35},    // play marker and mask
    {11000, 11000, 2000, 60},  // title bar, left background
    {11001, 11001, 115, 60},   // title bar, right background
    {11002, 11007, 48, 48},    // minimise, exit, settings
    {12000, 12000, 70, 16},    // position box
    {12001, 12001, 2000, 16},  // seek bar
    {12002, 12002, 70, 16},    // duration box
    {12003, 12003, 2000, 57},  // main bar
    {12004, 12004, 268, 57},   // action bar
    {12005, 12008, 38, 38},    // play, pause
    {12009, 12010, 40, 40},    // stop, in the shutter's socket
    {12017, 12031, 38, 38},    // resolutions I-III, photo and video mode
    {12032, 12037, 40, 40},    // shutter, record, record stop
    {12040, 12047, 38, 38},    // play list, previous, next, media info
    {12048, 12049, 190, 38},   // volume, plain and lit
    {12101, 12101, 8, 16},     // seek thumb
    {13000, 13000, 2000, 57},  // play list bottom bar
    {13001, 13001, 150, 57},
    {13002, 13003, 80, 30},    // Close
    {13004, 13011, 56, 38},    // Add, Remove, Remove all, User lists
    {14000, 14000, 340, 320},  // settings box
    {14001, 14002, 80, 30},    // Close
    {14100, 14102, 90, 38},    // Player tab
    {14103, 14114, 38, 30},    // player page arrows
    {14200, 14202, 90, 38},    // Caption tab
    {14207, 14218, 38, 30},    // caption page arrows
    {15000, 15000, 550, 340},  // media info background
    {15001, 15002, 530, 213},  // File and Filter pages
    {15003, 15004, 80, 30},    // Close
    {15005, 15010, 90, 38},    // File and Filter tabs
    {15011, 15018, 38, 30},    // audio and caption arrows
    {16000, 16000, 2000, 57},  // file browser bottom bar
    {16001, 16001, 150, 57},
    {16002, 16003, 80, 30},    // Close
    {16004, 16015, 56, 38},    // Up, Mark all, Mark none, Add, sort buttons
    {16016, 16023, 36, 100},   // page up / down of tree and list
    {17000, 17000, 42, 42},    // floating icon
    {18000, 18000, 340, 320},  // user list box
    {18001, 18002, 80, 30},    // Close
    {19000, 19000, 420, 100},  // notice box
    {19001, 19002, 340, 18},   // its level meter, plain and lit
};

constexpr COLORREF kColorKey = 0x0000FF;  // pure red: see-through on translucent frames
constexpr COLORREF kWhite = 0xFFFFFF;

// A loaded skin bitmap selected into a memory DC for reading pixels.
class Pixels {
 public:
  explicit Pixels(int id) : m_hBitmap(LoadBitmap(nullptr, id)), m_hDC(CreateCompatibleDC(nullptr)) {
    if (m_hBitmap) {
      BITMAP info{};
      GetObject(m_hBitmap, sizeof info, &info);
      m_width = info.bmWidth;
      m_height = info.bmHeight;
      m_hOld = SelectObject(m_hDC, m_hBitmap);
    }
  }
  ~Pixels() {
    if (m_hOld) SelectObject(m_hDC, m_hOld);
    DeleteDC(m_hDC);
    if (m_hBitmap) DeleteObject(m_hBitmap);
  }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  bool Loaded() const { return m_hBitmap != nullptr; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  COLORREF At(int x, int y) const { return GetPixel(m_hDC, x, y); }
  double MeanLevel() const {
    double sum = 0;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        COLORREF c = At(x, y);
        sum += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
      }
    return sum / (3.0 * m_width * m_height);
  }

 private:
  HBITMAP m_hBitmap;     // the loaded bitmap, owned
  HDC m_hDC;             // memory DC the bitmap is selected into, owned
  HGDIOBJ m_hOld = nullptr;  // the DC's bitmap before ours
  int m_width = 0;
  int m_height = 0;
};

class SkinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterSkinResources(); }
};

TEST_F(SkinTest, EveryNamedBitmapLoadsAtItsSize) {
  for (const IdRange& range : kSkin) {
    for (int id = range.first; id <= range.last; ++id) {
      SCOPED_TRACE(id);
      HBITMAP bitmap = LoadBitmap(nullptr, id);
      ASSERT_NE(bitmap, nullptr);
      BITMAP info{};
      ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
      EXPECT_EQ(info.bmWidth, range.width);
      EXPECT_EQ(info.bmHeight, range.height);
      DeleteObject(bitmap);
    }
  }
}

TEST_F(SkinTest, EmbedsOnlyNamedBitmaps) {
  std::set<int> named;
  for (const IdRange& range : kSkin)
    for (int id = range.first; id <= range.last; ++id) named.insert(id);
  for (const kestu::ResourceEntry& entry : SkinResources()) {
    EXPECT_TRUE(named.count(entry.id)) << "unexpected skin bitmap " << entry.id;
    EXPECT_GT(entry.size, 54u) << entry.id;  // at least a BMP header
  }
  EXPECT_EQ(LoadBitmap(nullptr, 12011), nullptr);  // an id no part names
}

TEST_F(SkinTest, NoPixelIsTheColorKey) {
  for (const IdRange& range : kSkin) {
    for (int id = range.first; id <= range.last; ++id) {
      Pixels bmp(id);
      ASSERT_TRUE(bmp.Loaded()) << id;
      int keyed = 0;
      for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) keyed += bmp.At(x, y) == kColorKey;
      EXPECT_EQ(keyed, 0) << "bitmap " << id << " would show holes on translucent frames";
    }
  }
}

// Drawn AND with the mask, then OR with the picture: the mask is white where the
// background stays and black under the icon, and the picture is black under white mask.
TEST_F(SkinTest, MaskedIconsFollowTheAndOrConvention) {
  for (int image = 10001; image <= 10017; image += 2) {
    SCOPED_TRACE(image);
    Pixels pic(image);
    Pixels mask(image + 1);
    ASSERT_TRUE(pic.Loaded() && mask.Loaded());
    int covered = 0, clear = 0, bad = 0;
    for (int y = 0; y < pic.Height(); ++y) {
      for (int x = 0; x < pic.Width(); ++x) {
        COLORREF m = mask.At(x, y);
        COLORREF p = pic.At(x, y);
        if (m == kWhite) {
          ++clear;
          bad += p != 0;
        } else if (m == 0) {
          ++covered;
          bad += p == 0;  // a black icon pixel would vanish through OR
        } else {
          ++bad;
        }
      }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(covered, 20);
    EXPECT_GT(clear, 20);
  }
}

// Buttons are plain copies, so their corners must be exactly the art they are placed on.
TEST_F(SkinTest, ButtonsMatchTheBackgroundTheySitOn) {
  struct Place {
    int first;
    int last;
    int background;
    int x;
    int y;
  };
  const Place kPlaces[] = {
      {11002, 11003, 11001, 6, 6},     {11004, 11005, 11001, 60, 6},
      {12026, 12028, 12003, 48, 9},    {12029, 12031, 12003, 86, 9},
      {12017, 12019, 12003, 140, 9},   {12020, 12022, 12003, 183, 9},
      {12023, 12025, 12003, 226, 9},   {12005, 12008, 12004, 56, 9},
      {12009, 12010, 12004, 180, 8},   {12032, 12037, 12004, 180, 8},
      {12040, 12041, 12004, 99, 9},    {12042, 12043, 12003, 48, 9},
      {12044, 12045, 12003, 86, 9},    {12046, 12049, 12003, 600, 9},
      {11006, 11007, 11000, 1000, 6},  {19001, 19002, 19000, 40, 62},
      {13002, 13003, 13001, 49, 13},   {13004, 13011, 13000, 600, 10},
      {16002, 16003, 16001, 49, 13},   {16004, 16015, 16000, 300, 10},
      {14100, 14102, 14000, 20, 71},   {14200, 14202, 14000, 112, 71},
      {14103, 14104, 14000, 278, 123}, {14105, 14106, 14000, 138, 123},
      {14111, 14112, 14000, 278, 207}, {14217, 14218, 14000, 138, 207},
      {15005, 15007, 15000, 20, 71},   {15008, 15010, 15000, 112, 71},
      {15011, 15012, 15001, 360, 86},  {15017, 15018, 15001, 480, 163},
  };
  for (const Place& place : kPlaces) {
    Pixels back(place.background);
    ASSERT_TRUE(back.Loaded()) << place.background;
    for (int id = place.first; id <= place.last; ++id) {
      SCOPED_TRACE(id);
      Pixels button(id);
      ASSERT_TRUE(button.Loaded());
      const int right = button.Width() - 1;
      EXPECT_EQ(button.At(0, 0), back.At(place.x, place.y));
      EXPECT_EQ(button.At(right, 0), back.At(place.x + right, place.y));
    }
  }
}

// The current photo/video mode and resolution are shown dimmed, the others bright.
TEST_F(SkinTest, SelectedModeAndResolutionLooksAreDimmed) {
  for (int normal = 12017; normal <= 12029; normal += 3) {
    SCOPED_TRACE(normal);
    Pixels bright(normal);
    Pixels dimmed(normal + 2);
    ASSERT_TRUE(bright.Loaded() && dimmed.Loaded());
    EXPECT_LT(dimmed.MeanLevel(), bright.MeanLevel() * 0.8);
  }
}

}  // namespace
