// Subtitles over the picture through the mixer bitmap: the line layout on the overlay surface, the place of
// the text on the video, the colour key and alpha of the blend, and the key refresh.
#include "PlayerFixture.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/ComposeList.h"
#include "platform/win/Paint.h"
#include "playback/CEkDShowEVR.h"
#include "playback/CEkDShowVMR.h"
#include "playback/CEkOverlaySurface.h"

namespace {

uint32_t SurfacePixel(HWND hwnd, int x, int y) {
  pixman_image_t* surface = kestu::WindowSurface(hwnd);
  auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixman_image_get_data(surface)) + y * pixman_image_get_stride(surface));
  return row[x] & 0xFFFFFF;
}

// Left and right ends of what is drawn on the overlay surface between two rows; {-1, -1} when nothing.
std::pair<int, int> InkSpan(int top, int bottom) {
  HDC dc = CEkOverlaySurface::Get().GetDC();
  int left = -1, right = -1;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < kOverlayWidth; ++x)
      if (GetPixel(dc, x, y) != 0) {
        if (left < 0 || x < left) left = x;
        if (x > right) right = x;
      }
  return {left, right};
}

bool SurfaceHasColour(int top, int bottom, COLORREF colour) {
  HDC dc = CEkOverlaySurface::Get().GetDC();
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < kOverlayWidth; ++x)
      if (GetPixel(dc, x, y) == colour) return true;
  return false;
}

}  // namespace

class OverlayTextTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    m_font = CreateFont(-40, 0, 0, 0, 700, 0, 0, 0, 1, 0, 0, 0, 0, u"DejaVu Sans");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_font);
    SIZE extent{};
    GetTextExtentPoint32(dc, u"A", 1, &extent);
    m_lineHeight = extent.cy;
    SelectObject(dc, old);
    DeleteDC(dc);
    ASSERT_EQ(m_player.Initialize(m_hwnd), 1);
    m_dc = GetDC(m_hwnd);
  }
  void TearDown() override {
    ReleaseDC(m_hwnd, m_dc);
    m_player.Reset();
    DeleteObject(m_font);
    PlayerFixture::TearDown();
  }
  HRESULT Draw(const WCHAR* text, COLORREF colour = RGB(255, 255, 255), float alpha = 1.0f, int margin = 0) {
    return m_player.DrawOverlayText(m_dc, RECT{0, 0, kVideoWidth, kVideoHeight}, margin, text, m_font, colour, 0x252525, alpha);
  }
  VMR9AlphaBitmap Parameters() {
    VMR9AlphaBitmap bitmap{};
    m_player.GetMixerBitmap()->GetAlphaBitmapParameters(&bitmap);
    return bitmap;
  }

  CEkDShowVMR m_player;
  HFONT m_font = nullptr;
  HDC m_dc = nullptr;
  int m_lineHeight = 0;
};

TEST_F(OverlayTextTest, OnlyTheMixingRendererHasAnOverlay) {
  CEkDShowEVR evr;
  EXPECT_EQ(evr.DrawOverlayText(m_dc, RECT{0, 0, 800, 347}, 0, u"text", m_font, 0xFFFFFF, 0x252525, 1.0f), E_FAIL);
  ASSERT_EQ(evr.Initialize(m_hwnd), 1);
  EXPECT_EQ(evr.DrawOverlayText(m_dc, RECT{0, 0, 800, 347}, 0, u"text", m_font, 0xFFFFFF, 0x252525, 1.0f), E_FAIL);
  evr.RefreshOverlayColorKey();
  CEkDShowVMR empty;
  EXPECT_EQ(empty.DrawOverlayText(m_dc, RECT{0, 0, 800, 347}, 0, u"text", m_font, 0xFFFFFF, 0x252525, 1.0f), E_FAIL);
  // An area of no size has no place for text.
  EXPECT_EQ(m_player.DrawOverlayText(m_dc, RECT{0, 0, 0, 0}, 0, u"text", m_font, 0xFFFFFF, 0x252525, 1.0f), E_INVALIDARG);
}

TEST_F(OverlayTextTest, LinesAreCutAtLineFeedsAndAtTheSurfaceWidth) {
  struct Case {
    const char* name;
    std::u16string text;
    int lines;  // lines laid out; 0 for the one-pixel strip of an empty text
  };
  const Case cases[] = {
      {"empty", u"", 0},
      {"one line", u"Hello", 1},
      {"two lines", u"AB\nCD", 2},
      {"a trailing line feed adds nothing", u"AB\n", 1},
      {"an empty line between", u"A\n\nB", 3},
      {"two empty lines count as one", u"A\n\n\nB", 3},
      {"a word wider than the surface is broken inside", std::u16string(60, u'W'), -1},
      {"only the last lines of a tall text", std::u16string(400, u'W'), 100},
  };
  // Lines of W: as many as fit in 800 pixels.
  ASSERT_EQ(Draw(u""), S_OK);
  HDC dc = CEkOverlaySurface::Get().GetDC();
  HGDIOBJ old = SelectObject(dc, m_font);
  SIZE w{};
  GetTextExtentPoint32(dc, u"W", 1, &w);
  SelectObject(dc, old);
  const int perLine = kOverlayWidth / w.cx;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Draw(c.text.c_str()), S_OK);
    const int lines = c.lines >= 0 ? c.lines : (60 + perLine - 1) / perLine;
    const int expected = lines == 0 ? 1 : std::min(lines * m_lineHeight, kOverlayHeight);
    EXPECT_EQ(Parameters().rSrc, (RECT{0, 0, kOverlayWidth, expected}));
  }
}

TEST_F(OverlayTextTest, EachLineIsCentredAndBlackIsNeverDrawn) {
  ASSERT_EQ(Draw(u"AB\nA much longer second line", 0), S_OK);
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    auto [left, right] = InkSpan(line * m_lineHeight, (line + 1) * m_lineHeight);
    ASSERT_GE(left, 0);
    // The shadow sits 2 pixels right of the text.
    EXPECT_NEAR((left + right - 2) / 2, kOverlayWidth / 2, 3);
  }
  // Text colour 0 would vanish under the key: it is drawn near-black.
  EXPECT_TRUE(SurfaceHasColour(0, 2 * m_lineHeight, kOverlayNearBlack));
  // Below the text rectangle nothing of the previous text is left inside the source rectangle.
  ASSERT_EQ(Draw(u"x"), S_OK);
  EXPECT_EQ(Parameters().rSrc.bottom, m_lineHeight);
}

TEST_F(OverlayTextTest, TheTextSitsAboveTheMarginStretchedUpward) {
  ASSERT_EQ(Draw(u"AB\nCD", RGB(255, 255, 255), 1.0f, 87), S_OK);
  VMR9AlphaBitmap bitmap = Parameters();
  EXPECT_EQ(bitmap.dwFlags, VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey);
  EXPECT_EQ(bitmap.clrSrcKey, 0u);
  const float hN = (2.0f * m_lineHeight * kVideoWidth / kOverlayWidth) / kVideoHeight;
  EXPECT_FLOAT_EQ(bitmap.rDest.left, 0.0f);
  EXPECT_FLOAT_EQ(bitmap.rDest.right, 1.0f);
  EXPECT_NEAR(bitmap.rDest.bottom, 1.0f - (87.0f / kVideoHeight + 0.01f), 1e-5);
  // The screen is wider than high: 1 + 9/24 of the text's height.
  EXPECT_NEAR(bitmap.rDest.bottom - bitmap.rDest.top, 1.375f * hN, 1e-5);
  // A margin below one pixel counts as one.
  ASSERT_EQ(Draw(u"AB", RGB(255, 255, 255), 1.0f, 0), S_OK);
  EXPECT_NEAR(Parameters().rDest.bottom, 1.0f - (1.0f / kVideoHeight + 0.01f), 1e-5);
}

TEST_F(OverlayTextTest, OnAPortraitScreenTheTextIsStretchedFurther) {
  kestu::PlatformConfigOverride("screen", "width", "480");
  kestu::PlatformConfigOverride("screen", "height", "800");
  kestu::test::UseHeadlessHost();
  HWND hwnd = CreateVideoWindow(480, 347);
  CEkDShowVMR player;
  ASSERT_EQ(player.Initialize(hwnd), 1);
  ASSERT_EQ(player.DrawOverlayText(m_dc, RECT{0, 0, 480, 347}, 0, u"AB", m_font, 0xFFFFFF, 0x252525, 1.0f), S_OK);
  VMR9AlphaBitmap bitmap{};
  player.GetMixerBitmap()->GetAlphaBitmapParameters(&bitmap);
  const float hN = (1.0f * m_lineHeight * 480 / kOverlayWidth) / 347;
  EXPECT_NEAR(bitmap.rDest.bottom - bitmap.rDest.top, 1.75f * hN, 1e-5);
  player.Reset();
  DestroyWindow(hwnd);
  kestu::PlatformConfigOverride("screen", "width", "800");
  kestu::PlatformConfigOverride("screen", "height", "480");
}

TEST_F(OverlayTextTest, TheSubtitleIsBlendedOverThePictureThroughTheKey) {
  ASSERT_EQ(m_player.LoadSource(nullptr, Fixture("clip-h264-aac.mp4").c_str(), 0), 1);
  PauseOnFirstFrame(m_player);
  m_player.RepaintVideo(m_hwnd, nullptr);
  std::vector<uint32_t> before;
  for (int x = 0; x < kVideoWidth; ++x) before.push_back(SurfacePixel(m_hwnd, x, 300));
  struct Case {
    float alpha;
    bool keyed;  // the key is put back by RefreshOverlayColorKey after being taken off
    int textLevel;  // expected level of each channel where the white text is, -1: half-way to white
  };
  const Case cases[] = {{1.0f, true, 255}, {0.5f, true, -1}, {1.0f, false, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    // Bars of the block character fill the middle of the band; their sides stay keyed.
    ASSERT_EQ(Draw(u"\u2588\u2588\u2588\u2588\u2588", RGB(255, 255, 255), c.alpha, 20), S_OK);
    if (!c.keyed) {
      VMR9AlphaBitmap bitmap = Parameters();
      bitmap.dwFlags &= ~VMR9AlphaBitmap_SrcColorKey;
      m_player.GetMixerBitmap()->UpdateAlphaBitmapParameters(&bitmap);
      m_player.RefreshOverlayColorKey();
      EXPECT_NE(Parameters().dwFlags & VMR9AlphaBitmap_SrcColorKey, 0u);
    }
    m_player.RepaintVideo(m_hwnd, nullptr);
    const uint32_t text = SurfacePixel(m_hwnd, 400, 300);
    for (int shift : {0, 8, 16}) {
      const int was = static_cast<int>((before[400] >> shift) & 0xFF), got = static_cast<int>((text >> shift) & 0xFF);
      EXPECT_NEAR(got, c.textLevel >= 0 ? c.textLevel : (was + 255) / 2, 2);
    }
    // Beside the text, in the same band, the picture shows through.
    EXPECT_EQ(SurfacePixel(m_hwnd, 200, 300), before[200]);
    EXPECT_EQ(SurfacePixel(m_hwnd, 600, 300), before[600]);
  }
  // An empty text clears the subtitle: the band is the picture again.
  ASSERT_EQ(Draw(u""), S_OK);
  m_player.RepaintVideo(m_hwnd, nullptr);
  EXPECT_EQ(SurfacePixel(m_hwnd, 400, 300), before[400]);
}
