// The windowless renderers' picture: frames drawn into the clipping window, the mixer's output rectangle,
// the overlay bitmap's colour key and alpha, and the enhanced renderer's services.
#include "MediaFixture.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Shapes.h"
#include "platform/media/Direct3D9.h"

namespace {

// A surface pixel as 0x00RRGGBB.
uint32_t SurfacePixel(HWND hwnd, int x, int y) {
  pixman_image_t* surface = kestu::WindowSurface(hwnd);
  // The stride counts bytes, so the row offset is added to a byte pointer and only the result is
  // cast back to 32-bit pixels. Added to a uint32_t pointer, it would go four times too far.
  auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixman_image_get_data(surface)) +
                                          y * pixman_image_get_stride(surface));
  // The top byte carries no colour and is masked off, so a comparison with 0 means black whatever
  // that byte holds.
  return row[x] & 0xFFFFFF;
}

// Takes one colour out of a SurfacePixel value: shift 0 is blue, 8 green, 16 red.
// Channel(0x123456, 8) gives 0x34.
int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

}  // namespace

// Each pointer member owns one reference from the moment OpenPaused fills it. A test that releases
// one itself has to null it, because TearDown releases whatever is not null.
class VideoRendererTest : public MediaFixture {
 protected:
  // The 320 x 240 clip paused on its first frame in the 320 x 240 window through a windowless VMR-9.
  // With `place`, the picture's place is set before the first frame comes (frames come scaled to it).
  void OpenPaused(const VMR9NormalizedRect* place = nullptr) {
    m_graph = NewGraph();
    m_vmr = AddFilter(m_graph, CLSID_VideoMixingRenderer9, u"VMR9");
    IVMRFilterConfig9* config = Query<IVMRFilterConfig9>(m_vmr, IID_IVMRFilterConfig9);
    EXPECT_EQ(config->SetRenderingMode(VMR9Mode_Windowless), S_OK);
    // Four streams make the indices 0 to 3 valid; OutputRectangleKeepsBlackAroundThePicture relies
    // on 4 being the first one refused.
    EXPECT_EQ(config->SetNumberOfStreams(4), S_OK);
    config->Release();
    if (place) {
      IVMRMixerControl9* mixer = Query<IVMRMixerControl9>(m_vmr, IID_IVMRMixerControl9);
      EXPECT_EQ(mixer->SetOutputRect(0, place), S_OK);
      mixer->Release();
    }
    m_control = Query<IVMRWindowlessControl9>(m_vmr, IID_IVMRWindowlessControl9);
    m_control->SetVideoClippingWindow(m_hwnd);
    // A failed ASSERT leaves only this helper, not the calling test. The pointers fetched so far
    // stay in the members for TearDown.
    ASSERT_TRUE(SUCCEEDED(m_graph->RenderFile(Fixture("clip-h264-aac.mp4").c_str(), nullptr)));
    m_media = Query<IMediaControl>(m_graph, IID_IMediaControl);
    m_media->Pause();
    OAFilterState state;
    // Pausing may finish after Pause has returned. GetState waits up to five seconds, and S_OK
    // says the state has been reached; the messages pumped next let the window handle what was
    // posted for the first frame.
    ASSERT_EQ(m_media->GetState(5000, &state), S_OK);
    kestu::test::PumpUntilIdle();
  }
  // The null checks serve tests that build a graph of their own and never call OpenPaused, and the
  // one that releases and nulls the members itself.
  void TearDown() override {
    if (m_media) m_media->Release();
    if (m_control) m_control->Release();
    if (m_vmr) m_vmr->Release();
    if (m_graph) m_graph->Release();
    MediaFixture::TearDown();
  }

  IGraphBuilder* m_graph = nullptr;
  IBaseFilter* m_vmr = nullptr;
  IVMRWindowlessControl9* m_control = nullptr;
  IMediaControl* m_media = nullptr;
};

// The graph is neither paused nor run here, so the size has to be known from rendering the file
// alone.
TEST_F(VideoRendererTest, NativeSizeIsKnownBeforeTheFirstFrame) {
  IGraphBuilder* graph = NewGraph();
  IBaseFilter* vmr = AddFilter(graph, CLSID_VideoMixingRenderer9, u"VMR9");
  ASSERT_TRUE(SUCCEEDED(graph->RenderFile(Fixture("clip-h264-aac.mp4").c_str(), nullptr)));
  IVMRWindowlessControl9* wc = Query<IVMRWindowlessControl9>(vmr, IID_IVMRWindowlessControl9);
  LONG w = 0, h = 0, aw = 0, ah = 0;
  EXPECT_EQ(wc->GetNativeVideoSize(&w, &h, &aw, &ah), S_OK);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  // Compares the aspect ratio with 4:3 by cross-multiplying, which needs no particular scale: 320
  // x 240 gives 960 on both sides, and 4 x 3 gives 12.
  EXPECT_EQ(aw * 3, ah * 4);
  wc->Release();
  vmr->Release();
  graph->Release();
}

TEST_F(VideoRendererTest, OutputRectangleKeepsBlackAroundThePicture) {
  OpenPaused();
  IVMRMixerControl9* mixer = Query<IVMRMixerControl9>(m_vmr, IID_IVMRMixerControl9);
  // In the 320 pixel wide window this is x 80 to 240 at full height, so x = 10 and x = 310 lie in
  // the bars and x = 160 in the picture.
  VMR9NormalizedRect pillar{0.25f, 0.0f, 0.75f, 1.0f};
  ASSERT_EQ(mixer->SetOutputRect(0, &pillar), S_OK);
  EXPECT_EQ(mixer->SetOutputRect(4, &pillar), E_INVALIDARG);
  mixer->Release();
  // While paused no new frame comes, so the repaint has to draw the frame already held into the
  // new rectangle.
  ASSERT_EQ(m_control->RepaintVideo(m_hwnd, nullptr), S_OK);
  EXPECT_EQ(SurfacePixel(m_hwnd, 10, 120), 0u);
  EXPECT_EQ(SurfacePixel(m_hwnd, 310, 120), 0u);
  // The test picture is not black at its centre.
  EXPECT_NE(SurfacePixel(m_hwnd, 160, 60), 0u);
}

TEST_F(VideoRendererTest, NewFramesBlackenWhereThePictureWasBeforeAPlaceChange) {
  // Frames redraw only their picture while nothing moved; a new place needs the bars again.
  OpenPaused();
  // Both points must show picture first; otherwise finding them black at the end would prove
  // nothing. The new place covers x 80 to 240, which leaves 60 and 300 outside.
  ASSERT_NE(SurfacePixel(m_hwnd, 60, 60), 0u);
  ASSERT_NE(SurfacePixel(m_hwnd, 300, 60), 0u);
  IVMRMixerControl9* mixer = Query<IVMRMixerControl9>(m_vmr, IID_IVMRMixerControl9);
  VMR9NormalizedRect pillar{0.25f, 0.0f, 0.75f, 1.0f};
  ASSERT_EQ(mixer->SetOutputRect(0, &pillar), S_OK);
  mixer->Release();
  // RepaintVideo is deliberately not called: the frames that arrive while the graph runs have to
  // clear the old picture by themselves.
  m_media->Run();
  EXPECT_EQ(WaitEvent(m_graph, 5000), EC_COMPLETE);
  EXPECT_EQ(SurfacePixel(m_hwnd, 60, 60), 0u);
  EXPECT_EQ(SurfacePixel(m_hwnd, 300, 60), 0u);
  EXPECT_NE(SurfacePixel(m_hwnd, 160, 60), 0u);
}

TEST_F(VideoRendererTest, FramesScaledToTheirPlaceKeepTheNativeSize) {
  // In the window this is x 80 to 240 and y 60 to 180, a picture of 160 x 120. The native size
  // must still read 320 x 240. The point (40, 120) lies left of the picture, (160, 20) above it
  // and (160, 90) inside.
  VMR9NormalizedRect quarter{0.25f, 0.25f, 0.75f, 0.75f};
  OpenPaused(&quarter);
  ASSERT_EQ(m_control->RepaintVideo(m_hwnd, nullptr), S_OK);
  LONG w = 0, h = 0, aw = 0, ah = 0;
  EXPECT_EQ(m_control->GetNativeVideoSize(&w, &h, &aw, &ah), S_OK);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_EQ(aw * 3, ah * 4);
  EXPECT_EQ(SurfacePixel(m_hwnd, 40, 120), 0u);
  EXPECT_EQ(SurfacePixel(m_hwnd, 160, 20), 0u);
  EXPECT_NE(SurfacePixel(m_hwnd, 160, 90), 0u);
}

TEST_F(VideoRendererTest, OverlayHonoursColourKeyAndAlpha) {
  OpenPaused();
  ASSERT_EQ(m_control->RepaintVideo(m_hwnd, nullptr), S_OK);
  // The plain video at both sample points, taken before any overlay is set. The graph stays
  // paused, so the same frame lies under each case and these values can be compared with it.
  const uint32_t left = SurfacePixel(m_hwnd, 40, 60), right = SurfacePixel(m_hwnd, 280, 60);

  // The overlay: left half black (the key), right half white.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 100, 50);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  // Only x 50 to 99 is painted. The left half keeps the content of the new bitmap, which the test
  // counts on being black.
  RECT half{50, 0, 100, 50};
  FillRect(dc, &half, white);
  IVMRMixerBitmap9* mixer = Query<IVMRMixerBitmap9>(m_vmr, IID_IVMRMixerBitmap9);

  struct Case {
    DWORD flags;
    float alpha;
    int leftExpected;   // -1: the video pixel
    int rightExpected;  // -1: the video pixel half-way to white
  };
  const Case cases[] = {
      {VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey, 0.5f, -1, -1},
      {VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey, 1.0f, -1, 255},
      {VMR9AlphaBitmap_hDC, 1.0f, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    VMR9AlphaBitmap params{};
    params.dwFlags = c.flags;
    params.hdc = dc;
    params.rSrc = RECT{0, 0, 100, 50};
    // The bitmap is stretched over the whole picture, so its halves meet at x = 160: x = 40
    // samples the black half and x = 280 the white one.
    params.rDest = VMR9NormalizedRect{0, 0, 1, 1};
    params.fAlpha = c.alpha;
    // The key colour is set in every case but counts only with the SrcColorKey flag. Without the
    // flag, in the last case, the black half is drawn and covers the video.
    params.clrSrcKey = 0;
    ASSERT_EQ(mixer->SetAlphaBitmap(&params), S_OK);
    m_control->RepaintVideo(m_hwnd, nullptr);
    uint32_t l = SurfacePixel(m_hwnd, 40, 60), r = SurfacePixel(m_hwnd, 280, 60);
    for (int shift : {0, 8, 16}) {
      if (c.leftExpected < 0) EXPECT_EQ(Channel(l, shift), Channel(left, shift));
      else EXPECT_EQ(Channel(l, shift), c.leftExpected);
      // Half-way to white at alpha 0.5: a video channel of 101 becomes (101 + 255) / 2 = 178. The
      // tolerance of 2 leaves room for rounding in the blend.
      int want = c.rightExpected < 0 ? (Channel(right, shift) + 255) / 2 : c.rightExpected;
      EXPECT_NEAR(Channel(r, shift), want, 2);
    }
  }
  // The parameters can be read back and changed without a new bitmap: key on again, alpha 0 hides it.
  VMR9AlphaBitmap params{};
  ASSERT_EQ(mixer->GetAlphaBitmapParameters(&params), S_OK);
  params.dwFlags |= VMR9AlphaBitmap_SrcColorKey;
  params.fAlpha = 0.0f;
  ASSERT_EQ(mixer->UpdateAlphaBitmapParameters(&params), S_OK);
  m_control->RepaintVideo(m_hwnd, nullptr);
  EXPECT_EQ(SurfacePixel(m_hwnd, 40, 60), left);
  EXPECT_EQ(SurfacePixel(m_hwnd, 280, 60), right);

  mixer->Release();
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back in first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteObject(white);
  DeleteDC(dc);
}

TEST_F(VideoRendererTest, EnhancedRendererAnswersThroughItsServices) {
  IGraphBuilder* graph = NewGraph();
  IBaseFilter* evr = AddFilter(graph, CLSID_EnhancedVideoRenderer, u"EVR");
  // The enhanced renderer does not offer the VMR-9 bitmap interface; Query answers null for it.
  EXPECT_EQ(Query<IVMRMixerBitmap9>(evr, IID_IVMRMixerBitmap9), nullptr);
  IMFGetService* services = Query<IMFGetService>(evr, IID_IMFGetService);
  ASSERT_NE(services, nullptr);
  IMFVideoDisplayControl* display = nullptr;
  IMFVideoMixerControl* mixer = nullptr;
  // The display and mixer controls are asked for through GetService, each under its own service
  // identifier, and each comes with a reference that is released at the end.
  ASSERT_EQ(services->GetService(MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, reinterpret_cast<void**>(&display)), S_OK);
  ASSERT_EQ(services->GetService(MR_VIDEO_MIXER_SERVICE, IID_IMFVideoMixerControl, reinterpret_cast<void**>(&mixer)), S_OK);
  EXPECT_EQ(display->SetVideoWindow(m_hwnd), S_OK);
  ASSERT_TRUE(SUCCEEDED(graph->RenderFile(Fixture("clip-h264-aac.mp4").c_str(), nullptr)));
  SIZE video{}, aspect{};
  EXPECT_EQ(display->GetNativeVideoSize(&video, &aspect), S_OK);
  EXPECT_EQ(video.cx, 320);
  EXPECT_EQ(aspect.cx * 3, aspect.cy * 4);
  // Of 240 rows this leaves y 30 to 210 for the picture: y = 10 falls in the upper bar, y = 60 in
  // the picture.
  MFVideoNormalizedRect letter{0.0f, 0.125f, 1.0f, 0.875f};
  EXPECT_EQ(mixer->SetStreamOutputRect(0, &letter), S_OK);
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  control->Pause();
  OAFilterState state;
  control->GetState(5000, &state);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(display->RepaintVideo(), S_OK);
  EXPECT_EQ(SurfacePixel(m_hwnd, 160, 10), 0u);
  EXPECT_NE(SurfacePixel(m_hwnd, 160, 60), 0u);
  control->Release();
  mixer->Release();
  display->Release();
  services->Release();
  evr->Release();
  graph->Release();
}

TEST_F(VideoRendererTest, Direct3DCheckSucceedsWhereTheHostCanPresent) {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), S_OK);
  EXPECT_GT(mode.Width, 0u);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferFormat = mode.Format;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = m_hwnd;
  pp.Windowed = TRUE;
  IDirect3DDevice9* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), S_OK);
  ASSERT_NE(device, nullptr);
  device->Release();
  // The focus window argument is null in both calls, so without hDeviceWindow the device has no
  // window to present to and the call must fail.
  pp.hDeviceWindow = nullptr;
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
            D3DERR_INVALIDCALL);
  d3d->Release();
}

TEST_F(VideoRendererTest, ReleasingAGraphWhileFramesAreInFlightIsSafe) {
  // Runs both release orders: the renderer's interfaces before the graph's, then after it. m_media
  // goes last in both.
  for (int releaseRendererFirst = 0; releaseRendererFirst < 2; ++releaseRendererFirst) {
    OpenPaused();
    m_media->Run();
    // Let frames flow, some of them queued for the window and not drawn yet.
    WaitEvent(m_graph, 300);
    if (releaseRendererFirst) {
      m_control->Release();
      m_vmr->Release();
      m_graph->Release();
    } else {
      m_graph->Release();
      m_control->Release();
      m_vmr->Release();
    }
    // The second pass calls OpenPaused again and TearDown runs after it, so no released pointer
    // may stay in a member.
    m_graph = nullptr;
    m_vmr = nullptr;
    m_control = nullptr;
    m_media->Release();
    m_media = nullptr;
    // Wake-ups posted for frames of the gone renderer find nothing to draw.
    kestu::test::PumpUntilIdle();
  }
}
