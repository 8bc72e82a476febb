// The two players' aspect fit: pillarbox, letterbox and fit, the mixers' output rectangles as integer
// percentages, the enhanced renderer's pixel aspect, and what the window then shows.
#include "PlayerFixture.h"

#include "platform/host/Host.h"
#include "platform/media/VideoRendererApi.h"
#include "platform/win/ComposeList.h"
#include "playback/CEkDShowEVR.h"
#include "playback/CEkDShowVMR.h"

namespace {

class CPlacementProbe : public CEkDShowVMR {
 public:
  using CEkDShow2::PlacePicture;
};

uint32_t SurfacePixel(HWND hwnd, int x, int y) {
  pixman_image_t* surface = kestu::WindowSurface(hwnd);
  auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixman_image_get_data(surface)) + y * pixman_image_get_stride(surface));
  return row[x] & 0xFFFFFF;
}

RECT Destination(CEkDShow2& player) {
  IBasicVideo* video = nullptr;
  player.GetGraphBuilder()->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video));
  LONG l = 0, t = 0, w = 0, h = 0;
  video->GetDestinationPosition(&l, &t, &w, &h);
  video->Release();
  return RECT{l, t, w, h};
}

}  // namespace

using VideoPlacementTest = PlayerFixture;

TEST(VideoPlacement, OutputRectangleAndDestinationFollowTheFit) {
  struct Case {
    LONG vw, vh;
    int width, height;
    float left, top, right, bottom;
    LONG x, y, w, h;
  };
  const Case cases[] = {
      {640, 480, 800, 480, 0.10f, 0.00f, 0.90f, 1.0f, 80, 0, 640, 480},   // pillarbox
      {1280, 720, 800, 600, 0.00f, 0.12f, 1.0f, 0.87f, 0, 75, 800, 450},  // letterbox: 75/600 and 525/600
      {800, 480, 800, 480, 0.00f, 0.00f, 1.0f, 1.0f, 0, 0, 800, 480},     // fit
      {854, 480, 800, 347, 0.11f, 0.00f, 0.88f, 1.0f, 92, 0, 617, 347},   // the wide-pixel clip's 16:9
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vw);
    auto place = CPlacementProbe::PlacePicture(c.vw, c.vh, 0, 0, c.width, c.height);
    EXPECT_FLOAT_EQ(place.left, c.left);
    EXPECT_FLOAT_EQ(place.top, c.top);
    EXPECT_FLOAT_EQ(place.right, c.right);
    EXPECT_FLOAT_EQ(place.bottom, c.bottom);
    EXPECT_EQ((RECT{place.x, place.y, place.width, place.height}), (RECT{c.x, c.y, c.w, c.h}));
  }
}

TEST_F(VideoPlacementTest, EachPlayerFitsTheFixturesIntoTheWindow) {
  struct Case {
    const char* file;
    bool evr;
    RECT fit;  // CalcVideoRect for the 800 x 347 client area (right and bottom as extents)
  };
  const Case cases[] = {
      {"clip-h264-aac.mp4", false, {169, 0, 631, 347}},     // 320 x 240: 462 wide
      {"clip-h264-aac.mp4", true, {169, 0, 631, 347}},
      {"clip-wide-pixels.mkv", false, {140, 0, 660, 347}},  // stored 720 x 480, taken as it is stored
      {"clip-wide-pixels.mkv", true, {92, 0, 709, 347}},    // shown 16:9: 854 x 480
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.evr ? " EVR" : " VMR"));
    CEkDShowVMR vmr;
    CEkDShowEVR evr;
    CEkDShow2& player = c.evr ? static_cast<CEkDShow2&>(evr) : vmr;
    ASSERT_EQ(player.Initialize(m_hwnd), 1);
    ASSERT_EQ(player.LoadSource(nullptr, Fixture(c.file).c_str(), 0), 1);
    RECT client{}, fit{};
    GetClientRect(m_hwnd, &client);
    EXPECT_EQ(player.CalcVideoRect(&fit, client), 1);
    EXPECT_EQ(fit, c.fit);
    // The load placed the picture already: the picture's destination, and black bars drawn by the renderer.
    EXPECT_EQ(Destination(player), (RECT{c.fit.left, 0, c.fit.right - c.fit.left, 347}));
    PauseOnFirstFrame(player);
    EXPECT_EQ(player.RepaintVideo(m_hwnd, nullptr), 1);
    EXPECT_EQ(SurfacePixel(m_hwnd, c.fit.left - 4, 170), 0u);
    EXPECT_EQ(SurfacePixel(m_hwnd, c.fit.right + 3, 170), 0u);
    const LONG quarter = (c.fit.right - c.fit.left) / 4;
    EXPECT_NE(SurfacePixel(m_hwnd, c.fit.left + quarter, 60), 0u);
    EXPECT_NE(SurfacePixel(m_hwnd, c.fit.right - quarter, 60), 0u);
    // A window of no size moves nothing and reports success.
    EXPECT_EQ(player.SetVideoPosition(0, 0, 0, 347), 1);
    EXPECT_EQ(player.SetVideoPosition(0, 0, 800, -1), 1);
    EXPECT_EQ(Destination(player), (RECT{c.fit.left, 0, c.fit.right - c.fit.left, 347}));
    // A letterboxing area.
    EXPECT_EQ(player.SetVideoRect(RECT{0, 0, 800, 2000}), 1);
    RECT tall = Destination(player);
    EXPECT_EQ(tall.left, 0);
    EXPECT_GT(tall.top, 0);
    player.Stop();
  }
}

TEST_F(VideoPlacementTest, WithoutAPictureTheAreaIsTheFitAndRepaintNeedsTheRenderer) {
  CEkDShowEVR evr;
  RECT fit{};
  EXPECT_EQ(evr.RepaintVideo(m_hwnd, nullptr), 0);
  ASSERT_EQ(evr.Initialize(m_hwnd), 1);
  EXPECT_EQ(evr.CalcVideoRectXywh(&fit, 0, 0, 800, 347), 1);
  EXPECT_EQ(fit, (RECT{0, 0, 800, 347}));
  EXPECT_EQ(evr.SetVideoPosition(0, 0, 800, 347), 1);  // nothing to place yet
  EXPECT_EQ(evr.RepaintVideo(m_hwnd, nullptr), 1);
  ASSERT_EQ(evr.LoadSource(nullptr, Fixture("tone.wav").c_str(), 0), 1);
  EXPECT_EQ(evr.CalcVideoRectXywh(&fit, 0, 0, 800, 347), 1);
  EXPECT_EQ(fit, (RECT{0, 0, 800, 347}));
}

TEST_F(VideoPlacementTest, APhoneClipIsTurnedUprightByItsOrientationAndPillarboxed) {
  // Stored 160 x 90 with black on its left and white on its right, tagged to be shown a quarter turn clockwise:
  // upright it is 90 x 160, black at the top and white at the bottom, 195 pixels wide in the 347-high area.
  const std::u16string clip = kestu::Utf8ToWide(std::string(KESTU_MEDIA_MATRIX) + "/h264-rotate90.mp4");
  for (bool evr : {false, true}) {
    SCOPED_TRACE(evr ? "EVR" : "VMR");
    CEkDShowVMR vmr;
    CEkDShowEVR evr2;
    CEkDShow2& player = evr ? static_cast<CEkDShow2&>(evr2) : vmr;
    ASSERT_EQ(player.Initialize(m_hwnd), 1);
    ASSERT_EQ(player.LoadSource(nullptr, clip.c_str(), 0), 1);
    PauseOnFirstFrame(player);
    player.GetPosition();  // what the movie player's timers ask; the picture takes its upright place
    LetFramesFlow(50);
    IBasicVideo* video = nullptr;
    player.GetGraphBuilder()->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video));
    LONG width = 0, height = 0;
    EXPECT_EQ(video->GetVideoSize(&width, &height), S_OK);
    video->Release();
    EXPECT_EQ(width, 90);
    EXPECT_EQ(height, 160);
    RECT client{}, fit{};
    GetClientRect(m_hwnd, &client);
    player.CalcVideoRect(&fit, client);
    EXPECT_EQ(fit, (RECT{303, 0, 498, 347}));
    EXPECT_EQ(Destination(player), (RECT{303, 0, 195, 347}));
    EXPECT_EQ(player.RepaintVideo(m_hwnd, nullptr), 1);
    EXPECT_EQ(SurfacePixel(m_hwnd, 250, 170), 0u) << "pillar";
    EXPECT_EQ(SurfacePixel(m_hwnd, 550, 170), 0u) << "pillar";
    const uint32_t bottom = SurfacePixel(m_hwnd, 400, 340);
    EXPECT_GT(bottom & 0xFF, 0xC0u) << std::hex << bottom << ": white at the bottom";
    EXPECT_GT((bottom >> 16) & 0xFF, 0xC0u) << std::hex << bottom;
    const uint32_t top = SurfacePixel(m_hwnd, 400, 8);
    EXPECT_LT(top & 0xFF, 0x40u) << std::hex << top << ": black at the top";
    if (evr) EXPECT_TRUE(kestu::SaveScreenPng("screenshots/playback-phone-clip-upright.png"));
    player.Stop();
  }
}
