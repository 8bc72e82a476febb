#include "platform/media/VideoRenderer.h"

#include "platform/base/Log.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/GstRuntime.h"
#include "platform/media/RendererQueue.h"
#include "platform/win/ComposeList.h"
#include "platform/win/HostBackend.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <gst/base/gstbasetransform.h>
#include <gst/video/video.h>

#include <algorithm>

namespace kestu {

namespace {

// The windowed form's picture place inside its video rectangle, normalised to that rectangle.
VMR9NormalizedRect PictureOutput(const RECT& video, bool set, const RECT& picture) {
  // The picture is already relative to the video rectangle, so its edges are divided by width and
  // height without subtracting the video's left and top. With video 100,50,740,530 (640 x 480) and
  // picture 160,120,480,360 the result is 0.25, 0.25, 0.75, 0.75. An unset picture or an empty
  // video rectangle gives the whole area, which also avoids dividing by zero.
  float w = static_cast<float>(video.right - video.left), h = static_cast<float>(video.bottom - video.top);
  if (!set || w <= 0 || h <= 0) return VMR9NormalizedRect{0, 0, 1, 1};
  return VMR9NormalizedRect{picture.left / w, picture.top / h, picture.right / w, picture.bottom / h};
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Turns the picture upright by the stream's orientation tag (a phone held upright stores it sideways), before
// anything measures or scales it, so the native size and the fit are the upright picture's. The converter in
// front of it passes frames through unless the decoder's format is one the turn cannot take.
GstElement* MakeOrientationStep() {
  GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
  GstElement* flip = gst_element_factory_make("videoflip", nullptr);
  if (!convert || !flip) {
    for (GstElement* e : {convert, flip})
      if (e) gst_object_unref(gst_object_ref_sink(e));
    return nullptr;
  }
  g_object_set(flip, "video-direction", GST_VIDEO_ORIENTATION_AUTO, nullptr);
  // Until a tag turns it, the flip's method is the identity, yet it starts copying every frame; it leaves
  // passthrough itself when a tag asks for a turn and returns to it when one asks for none.
  gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(flip), TRUE);
  GstElement* step = gst_bin_new(nullptr);
  gst_bin_add_many(GST_BIN(step), convert, flip, nullptr);
  gst_element_link(convert, flip);
  GstPad* in = gst_element_get_static_pad(convert, "sink");
  GstPad* out = gst_element_get_static_pad(flip, "src");
  gst_element_add_pad(step, gst_ghost_pad_new("sink", in));
  gst_element_add_pad(step, gst_ghost_pad_new("src", out));
  gst_object_unref(in);
  gst_object_unref(out);
  return step;
}

}  // namespace

CVideoRenderer* CVideoRenderer::Create(const ClassRow& row) {
  GstElement* bin = gst_bin_new(nullptr);
  // Scaling to the picture's place happens on the decoder's thread before the queue: the queue then holds
  // small frames and the decoder gets its buffers back at once (it copies every frame when they run out).
  // The conversion to the window's format happens as the frame is drawn, on the drawn size only. (Scaling
  // I420 in C and converting the small frame costs less than the one-pass converter-scaler, which converts
  // first.)
  GstElement* turn = MakeOrientationStep();
  GstElement* scale = gst_element_factory_make("videoscale", nullptr);
  GstElement* fit = gst_element_factory_make("capsfilter", nullptr);
  GstElement* queue = MakeGrowingRendererQueue();
  GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!turn || !scale || !fit || !queue || !convert || !sink) {
    for (GstElement* e : {turn, scale, fit, queue, convert, sink})
      if (e) gst_object_unref(gst_object_ref_sink(e));
    gst_object_unref(gst_object_ref_sink(bin));
    return nullptr;
  }
  // The caller places the picture; the frame is stretched to that place, never bordered here.
  g_object_set(scale, "add-borders", FALSE, nullptr);
  GstCaps* any = FitCaps(SIZE{0, 0});
  g_object_set(fit, "caps", any, nullptr);
  gst_caps_unref(any);
  // The frames stay in the decoder's format at the drawn size; the user-interface thread converts each
  // straight into the window's surface when it draws it, so no converted copies are queued or kept. Rare
  // formats are converted to one of these first.
  GstCaps* caps = gst_caps_from_string("video/x-raw, format=(string){ I420, YV12, NV12, NV21, Y42B, Y444, YUY2, UYVY, BGRx }");
  g_object_set(sink, "caps", caps, "sync", GstRenderersKeepTime() ? TRUE : FALSE, "max-buffers", 2u, "drop", TRUE, "enable-last-sample", FALSE, nullptr);
  gst_caps_unref(caps);
  gst_bin_add_many(GST_BIN(bin), turn, scale, fit, queue, convert, sink, nullptr);
  gst_element_link_many(turn, scale, fit, queue, convert, sink, nullptr);
  auto* renderer = new CVideoRenderer(row, bin, sink, fit);
  GstPad* input = gst_element_get_static_pad(scale, "sink");
  renderer->m_pInput = input;
  renderer->m_probe = gst_pad_add_probe(input, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnInputEvent, renderer, nullptr);
  renderer->ExposePad(turn, "sink", row.kind == ClassKind::Vmr9 ? "VMR Input0" : "EVR Input0");
  return renderer;
}

// Without a positive width and height the caps name only raw video, which leaves the size free:
// 320 x 240 pins both fields, 0 x 0 pins neither. The caller owns the returned reference.
GstCaps* CVideoRenderer::FitCaps(SIZE size) {
  GstCaps* caps = gst_caps_new_empty_simple("video/x-raw");
  if (size.cx > 0 && size.cy > 0) gst_caps_set_simple(caps, "width", G_TYPE_INT, size.cx, "height", G_TYPE_INT, size.cy, nullptr);
  return caps;
}

// The callbacks get a bare pointer to this object and hold no reference, which is why the
// destructor has to detach them. GStreamer copies the callback table, so a local one is enough,
// and its unset entries stay null.
CVideoRenderer::CVideoRenderer(const ClassRow& row, GstElement* bin, GstElement* sink, GstElement* fit)
    : CGstFilter(row.clsid, row.kind, bin), m_pSink(sink), m_pFit(fit), m_pAlive(std::make_shared<int>(0)) {
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = OnSample;
  callbacks.new_preroll = OnPreroll;
  gst_app_sink_set_callbacks(GST_APP_SINK(m_pSink), &callbacks, this, nullptr);
}

CVideoRenderer::~CVideoRenderer() {
  // Stop the streaming thread before the callbacks lose their object.
  gst_element_set_state(m_pElement, GST_STATE_NULL);
  GstAppSinkCallbacks none{};
  gst_app_sink_set_callbacks(GST_APP_SINK(m_pSink), &none, nullptr, nullptr);
  // The order matters: the probe is removed while the pad reference is still held.
  if (m_pInput) {
    gst_pad_remove_probe(m_pInput, m_probe);
    gst_object_unref(m_pInput);
  }
  // Wake-ups still waiting in the message queue find their weak pointer expired and return without
  // touching the object.
  m_pAlive.reset();
}

// Runs on the thread that pushes the event. The parsed caps are borrowed from the event, so they
// are not released here, and the OK result lets the event travel on to the scaler.
GstPadProbeReturn CVideoRenderer::OnInputEvent(GstPad*, GstPadProbeInfo* info, gpointer self) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    static_cast<CVideoRenderer*>(self)->m_presenter.SetNativeCaps(caps);
  }
  return GST_PAD_PROBE_OK;
}

void CVideoRenderer::FitScaling() {
  RECT dest = Destination();
  // This must choose the rectangle the same way as Draw does; if the two differed, frames would
  // arrive at one size and be drawn at another.
  RECT place = CVideoPresenter::Place(dest, Windowless() ? m_rcOutput : PictureOutput(dest, m_bPictureDestSet, m_rcPictureDest));
  SIZE size{place.right - place.left, place.bottom - place.top};
  // No place yet (or an absurd one): frames come at their own size and are scaled when drawn.
  if (size.cx <= 0 || size.cy <= 0 || size.cx > 8192 || size.cy > 8192) size = SIZE{0, 0};
  // Draw calls this for every frame, so an unchanged size has to leave early, or each frame would
  // set the caps again and could force a new negotiation. The initial 0 x 0 matches the open caps
  // that Create installs.
  if (size.cx == m_fitted.cx && size.cy == m_fitted.cy) return;
  m_fitted = size;
  GstCaps* caps = FitCaps(size);
  g_object_set(m_pFit, "caps", caps, nullptr);
  gst_caps_unref(caps);
}

// Each cast selects the base subobject whose method table the caller expects, since the interfaces
// come from separate bases. The enhanced renderer exposes only IMFGetService here; its display and
// mixer controls are reached through GetService.
HRESULT CVideoRenderer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (m_kind == ClassKind::Vmr9) {
    if (riid == IID_IVMRFilterConfig9) return ComHandOut(static_cast<IVMRFilterConfig9*>(this), ppv);
    if (riid == IID_IVMRWindowlessControl9) return ComHandOut(static_cast<IVMRWindowlessControl9*>(this), ppv);
    if (riid == IID_IVMRMixerControl9) return ComHandOut(static_cast<IVMRMixerControl9*>(this), ppv);
    if (riid == IID_IVMRMixerBitmap9) return ComHandOut(static_cast<IVMRMixerBitmap9*>(this), ppv);
    if (riid == IID_IVMRMonitorConfig9) return ComHandOut(static_cast<IVMRMonitorConfig9*>(this), ppv);
  } else if (riid == IID_IMFGetService) {
    return ComHandOut(static_cast<IMFGetService*>(this), ppv);
  }
  return CGstFilter::QueryInterface(riid, ppv);
}

// The pulled sample is owned here and released after Offer. A null sample, as at end of stream or
// while flushing, is skipped and the flow still reports OK.
GstFlowReturn CVideoRenderer::OnSample(GstAppSink* sink, gpointer self) {
  if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
    static_cast<CVideoRenderer*>(self)->Offer(sample);
    gst_sample_unref(sample);
  }
  return GST_FLOW_OK;
}

// The preroll frame is what a paused pipeline delivers, so handling it lets a picture appear
// before playback runs.
GstFlowReturn CVideoRenderer::OnPreroll(GstAppSink* sink, gpointer self) {
  if (GstSample* sample = gst_app_sink_pull_preroll(sink)) {
    static_cast<CVideoRenderer*>(self)->Offer(sample);
    gst_sample_unref(sample);
  }
  return GST_FLOW_OK;
}

void CVideoRenderer::Offer(GstSample* pulled) {
  // The sink hands out one sample object it fills again for each frame, and sets new caps on it after a
  // seek or a new stream; one kept here for drawing would make that a GStreamer assertion (the sample is not
  // writable while shared). The frame is kept in a sample of its own: the same buffer and caps, no copy.
  GstSample* sample = gst_sample_new(gst_sample_get_buffer(pulled), gst_sample_get_caps(pulled), nullptr, nullptr);
  // Streaming thread: only queue the frame and wake the UI thread once.
  m_presenter.Offer(sample);
  gst_sample_unref(sample);
  if (m_bWakePosted.exchange(true)) return;
  std::weak_ptr<int> alive = m_pAlive;
  MessageQueue::Get().PostCall([alive, this] {
    if (alive.expired()) return;
    m_bWakePosted = false;
    Draw(false);
  });
}

void CVideoRenderer::Draw(bool whole) {
  m_presenter.TakeNewest();
  if (!m_bVisible || !m_hwndClip || !IsWindow(m_hwndClip)) return;
  pixman_image_t* surface = WindowSurface(m_hwndClip);
  if (!surface) return;
  // The window may have been resized since the place was last fitted.
  FitScaling();
  RECT dest = Destination();
  VMR9NormalizedRect output = Windowless() ? m_rcOutput : PictureOutput(dest, m_bPictureDestSet, m_rcPictureDest);
  RECT place = CVideoPresenter::Place(dest, output);
  // The window's own paints come through RepaintVideo (whole); an overlay may reach over the bars.
  if (surface != m_pBarsSurface || !SameRect(dest, m_rcBarsDest) || !SameRect(place, m_rcBarsPlace) ||
      m_presenter.HasOverlay())
    whole = true;
  m_presenter.Draw(surface, dest, output, whole);
  if (!m_bPictureShown && m_presenter.HasFrame()) {
    m_bPictureShown = true;
    KLOG("media", "first picture");
    // The file's first picture is what the user waits for since the tap: it goes out with the next present.
    if (HostBackend* host = CurrentHostBackend()) host->PresentSoon();
  }
  if (whole) {
    m_pBarsSurface = surface;
    m_rcBarsDest = dest;
    m_rcBarsPlace = place;
  } else {
    dest = RECT{std::max(dest.left, place.left), std::max(dest.top, place.top), std::min(dest.right, place.right),
                std::min(dest.bottom, place.bottom)};
  }
  POINT topLeft{dest.left, dest.top}, bottomRight{dest.right, dest.bottom};
  ClientToScreen(m_hwndClip, &topLeft);
  ClientToScreen(m_hwndClip, &bottomRight);
  AddScreenDamage(RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
}

// Returns true only with a positive width and height. The aspect comes from the presenter, or from
// the caps when those supply the size.
bool CVideoRenderer::PictureSize(SIZE* size, SIZE* aspect) {
  *size = m_presenter.FrameSize(aspect);
  if (size->cx > 0 && size->cy > 0) return true;
  // Before the first frame: walk up the chain to a pad whose caps carry the picture size.
  CGstPin* pin = nullptr;
  for (auto& p : Pins())
    if (p->Direction() == PINDIR_INPUT) pin = p.get();
  // Each step goes one filter upstream. The limit of eight steps ends the walk even if the chain
  // is very long or loops back.
  for (int depth = 0; pin && pin->Peer() && depth < 8; ++depth) {
    CGstPin* up = pin->Peer();
    // Gives a new reference, or null while the pad has not negotiated. The structure belongs to
    // the caps, so everything is read from it before they are released.
    if (GstCaps* caps = gst_pad_get_current_caps(up->Pad())) {
      const GstStructure* s = gst_caps_get_structure(caps, 0);
      int w = 0, h = 0, parN = 1, parD = 1;
      bool found = gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h) && w > 0 && h > 0;
      // A missing pixel aspect ratio leaves 1/1, meaning square pixels.
      gst_structure_get_fraction(s, "pixel-aspect-ratio", &parN, &parD);
      gst_caps_unref(caps);
      if (found) {
        *size = SIZE{w, h};
        guint num = 0, den = 0;
        // The display ratio is the frame size times the pixel ratio, reduced: 720 x 576 at 16/15
        // gives 11520 : 8640, which is 4 : 3. If the calculation fails, the aspect keeps its
        // earlier value.
        if (gst_video_calculate_display_ratio(&num, &den, w, h, std::max(1, parN), std::max(1, parD), 1, 1))
          *aspect = SIZE{static_cast<LONG>(num), static_cast<LONG>(den)};
        return true;
      }
    }
    // Continue from a connected input of that filter. A source has none, so the pin stays null and
    // the loop ends.
    pin = nullptr;
    for (auto& p : up->Filter()->Pins())
      if (p->Direction() == PINDIR_INPUT && p->Peer()) pin = p.get();
  }
  return false;
}

// Needs both pointers, and writes zeros with the error when no size is known yet.
HRESULT CVideoRenderer::NativeSize(LONG* width, LONG* height) {
  if (!width || !height) return E_POINTER;
  SIZE size{}, aspect{};
  if (!PictureSize(&size, &aspect)) {
    *width = *height = 0;
    return VFW_E_NOT_CONNECTED;
  }
  *width = size.cx;
  *height = size.cy;
  return S_OK;
}

// From the first call on, Destination returns this rectangle and no longer follows the window's
// client area, even if the rectangle is empty.
void CVideoRenderer::SetDestination(const RECT& rect) {
  m_rcDest = rect;
  m_bDestSet = true;
  FitScaling();
}

void CVideoRenderer::SetPictureDestination(const RECT& rect) {
  m_rcPictureDest = rect;
  m_bPictureDestSet = true;
  FitScaling();
}

// The fallback is moved to the origin because picture rectangles are relative: a video rectangle
// of 10,20,330,260 gives 0,0,320,240.
RECT CVideoRenderer::PictureDestination() {
  if (m_bPictureDestSet) return m_rcPictureDest;
  RECT dest = Destination();
  return RECT{0, 0, dest.right - dest.left, dest.bottom - dest.top};
}

// The enhanced renderer always counts as windowless, whereas the mixing renderer does so only
// after SetRenderingMode asks for it.
bool CVideoRenderer::Windowless() const { return m_kind == ClassKind::Evr || m_dwRenderingMode == VMR9Mode_Windowless; }

// The client area is read on each call, so a resized window is followed without notification. With
// no window and no rectangle given, the result is empty.
RECT CVideoRenderer::Destination() {
  if (m_bDestSet || !m_hwndClip) return m_rcDest;
  RECT client{};
  GetClientRect(m_hwndClip, &client);
  return client;
}

// Null detaches the window, after which Draw leaves early and RepaintVideo fails.
void CVideoRenderer::SetClippingWindow(HWND hwnd) {
  m_hwndClip = hwnd;
  FitScaling();
}
// Only sets the flag; the next Draw acts on it, and nothing is painted or erased here.
void CVideoRenderer::SetVisible(bool visible) { m_bVisible = visible; }

HRESULT CVideoRenderer::SetNumberOfStreams(DWORD streams) {
  if (streams < 1 || streams > 16) return E_INVALIDARG;
  m_dwStreams = streams;
  return S_OK;
}

HRESULT CVideoRenderer::GetNumberOfStreams(DWORD* streams) {
  if (!streams) return E_POINTER;
  *streams = m_dwStreams;
  return S_OK;
}

// Renderless mode is refused. A change of mode also changes which rectangle places the picture,
// hence the new fit.
HRESULT CVideoRenderer::SetRenderingMode(DWORD mode) {
  if (mode != VMR9Mode_Windowed && mode != VMR9Mode_Windowless) return E_INVALIDARG;
  m_dwRenderingMode = mode;
  FitScaling();
  return S_OK;
}

HRESULT CVideoRenderer::GetRenderingMode(DWORD* mode) {
  if (!mode) return E_POINTER;
  *mode = m_dwRenderingMode;
  return S_OK;
}

// Every pointer is optional, and those given are written even when the result is the not-connected
// error.
HRESULT CVideoRenderer::GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight) {
  SIZE size{}, aspect{};
  bool known = PictureSize(&size, &aspect);
  if (width) *width = size.cx;
  if (height) *height = size.cy;
  if (arWidth) *arWidth = aspect.cx;
  if (arHeight) *arHeight = aspect.cy;
  return known ? S_OK : VFW_E_NOT_CONNECTED;
}

// The source rectangle is not used, so the whole frame is mapped to the destination.
HRESULT CVideoRenderer::SetVideoPosition(const RECT*, const RECT* dest) {
  if (!dest) return E_POINTER;
  SetDestination(*dest);
  return S_OK;
}

HRESULT CVideoRenderer::GetVideoPosition(RECT* source, RECT* dest) {
  SIZE size{}, aspect{};
  PictureSize(&size, &aspect);
  if (source) *source = RECT{0, 0, size.cx, size.cy};
  if (dest) *dest = Destination();
  return S_OK;
}

// One method serves both renderers' interfaces, since their signatures match and both number their
// modes 0 and 1.
HRESULT CVideoRenderer::SetAspectRatioMode(DWORD mode) {
  if (mode > 1) return E_INVALIDARG;
  m_dwAspectMode = mode;
  return S_OK;
}

HRESULT CVideoRenderer::GetAspectRatioMode(DWORD* mode) {
  if (!mode) return E_POINTER;
  *mode = m_dwAspectMode;
  return S_OK;
}

HRESULT CVideoRenderer::SetVideoClippingWindow(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) return E_INVALIDARG;
  SetClippingWindow(hwnd);
  return S_OK;
}

HRESULT CVideoRenderer::RepaintVideo(HWND, HDC) { return RepaintVideo(); }

// Draws synchronously, bars included. Success means a clipping window is set; a hidden one still
// returns S_OK without drawing.
HRESULT CVideoRenderer::RepaintVideo() {
  if (!m_hwndClip) return E_FAIL;
  DrawNow();
  return S_OK;
}

// Nothing needs rebuilding, as Draw looks up the window surface each time and repaints the bars
// when it differs.
HRESULT CVideoRenderer::DisplayModeChanged() { return S_OK; }

HRESULT CVideoRenderer::SetBorderColor(COLORREF color) {
  m_crBorder = color;
  return S_OK;
}

// Other streams below the configured count are accepted but not stored: with four streams, setting
// stream 2 to 0.5 succeeds and GetAlpha still reports 1.0 for it.
HRESULT CVideoRenderer::SetAlpha(DWORD stream, float alpha) {
  if (stream >= m_dwStreams || alpha < 0 || alpha > 1) return E_INVALIDARG;
  if (stream == 0) m_fStreamAlpha = alpha;
  return S_OK;
}

HRESULT CVideoRenderer::GetAlpha(DWORD stream, float* alpha) {
  if (!alpha) return E_POINTER;
  if (stream >= m_dwStreams) return E_INVALIDARG;
  *alpha = stream == 0 ? m_fStreamAlpha : 1.0f;
  return S_OK;
}

// Only stream 0 has a stored rectangle, and it moves the picture in the windowless forms.
HRESULT CVideoRenderer::SetOutputRect(DWORD stream, const VMR9NormalizedRect* rect) {
  if (!rect) return E_POINTER;
  if (stream >= m_dwStreams) return E_INVALIDARG;
  if (stream == 0) m_rcOutput = *rect;
  FitScaling();
  return S_OK;
}

HRESULT CVideoRenderer::GetOutputRect(DWORD stream, VMR9NormalizedRect* rect) {
  if (!rect) return E_POINTER;
  if (stream >= m_dwStreams) return E_INVALIDARG;
  *rect = stream == 0 ? m_rcOutput : VMR9NormalizedRect{0, 0, 1, 1};
  return S_OK;
}

HRESULT CVideoRenderer::SetBackgroundClr(COLORREF color) {
  m_crBackground = color;
  return S_OK;
}

HRESULT CVideoRenderer::GetBackgroundClr(COLORREF* color) {
  if (!color) return E_POINTER;
  *color = m_crBackground;
  return S_OK;
}

// All checks come before the presenter is touched, so a refused bitmap leaves the current overlay
// and its parameters in force.
HRESULT CVideoRenderer::SetAlphaBitmap(const VMR9AlphaBitmap* bitmap) {
  if (!bitmap) return E_POINTER;
  if (bitmap->dwFlags & VMR9AlphaBitmap_Disable) {
    m_presenter.ClearOverlay();
    m_bAlphaBitmap = false;
    return S_OK;
  }
  // Only a device-context source is supported; the bitmap selected into it is copied now.
  if (!(bitmap->dwFlags & VMR9AlphaBitmap_hDC) || !bitmap->hdc) return E_INVALIDARG;
  if (bitmap->fAlpha < 0 || bitmap->fAlpha > 1) return E_INVALIDARG;
  pixman_image_t* image = BitmapImage(static_cast<HBITMAP>(GetCurrentObject(bitmap->hdc, OBJ_BITMAP)));
  if (!image) return E_INVALIDARG;
  // The source must be non-empty and lie inside the bitmap. For a 64 x 32 bitmap 0,0,64,32 passes,
  // while a right edge of 65 is refused.
  RECT source = bitmap->rSrc;
  int width = pixman_image_get_width(image), height = pixman_image_get_height(image);
  if (source.left < 0 || source.top < 0 || source.right > width || source.bottom > height || source.right <= source.left ||
      source.bottom <= source.top)
    return E_INVALIDARG;
  m_presenter.SetOverlay(image, source, (bitmap->dwFlags & VMR9AlphaBitmap_SrcColorKey) != 0, bitmap->clrSrcKey, bitmap->fAlpha,
                         bitmap->rDest);
  m_alphaBitmap = *bitmap;
  // The caller's device context may be gone later, so the stored parameters must not keep its
  // handle.
  m_alphaBitmap.hdc = nullptr;
  m_bAlphaBitmap = true;
  return S_OK;
}

// Changes how the copied pixels are blended and placed, without reading a bitmap again; that is
// why one must already be in force and why the source rectangle stays as it was. The disable flag
// takes the same path as in SetAlphaBitmap.
HRESULT CVideoRenderer::UpdateAlphaBitmapParameters(const VMR9AlphaBitmap* bitmap) {
  if (!bitmap) return E_POINTER;
  if (bitmap->dwFlags & VMR9AlphaBitmap_Disable) return SetAlphaBitmap(bitmap);
  if (!m_bAlphaBitmap) return E_INVALIDARG;
  if (bitmap->fAlpha < 0 || bitmap->fAlpha > 1) return E_INVALIDARG;
  m_alphaBitmap.dwFlags = bitmap->dwFlags & ~VMR9AlphaBitmap_hDC;
  m_alphaBitmap.rDest = bitmap->rDest;
  m_alphaBitmap.fAlpha = bitmap->fAlpha;
  m_alphaBitmap.clrSrcKey = bitmap->clrSrcKey;
  m_presenter.UpdateOverlay((bitmap->dwFlags & VMR9AlphaBitmap_SrcColorKey) != 0, bitmap->clrSrcKey, bitmap->fAlpha, bitmap->rDest);
  return S_OK;
}

HRESULT CVideoRenderer::GetAlphaBitmapParameters(VMR9AlphaBitmap* bitmap) {
  if (!bitmap) return E_POINTER;
  *bitmap = m_alphaBitmap;
  // Disabling leaves the old parameters stored, so the flag is replaced in the returned copy to
  // show that no bitmap is in force.
  if (!m_bAlphaBitmap) bitmap->dwFlags = VMR9AlphaBitmap_Disable;
  return S_OK;
}

// Device 0 is the single monitor offered, matching what GetMonitor reports.
HRESULT CVideoRenderer::SetMonitor(UINT device) { return device == 0 ? S_OK : E_INVALIDARG; }

HRESULT CVideoRenderer::GetMonitor(UINT* device) {
  if (!device) return E_POINTER;
  *device = 0;
  return S_OK;
}

// Service and interface must match as a pair; asking the mixer service for the display control is
// unsupported. The output is nulled first, so failures past the pointer check leave no stale
// pointer.
HRESULT CVideoRenderer::GetService(REFGUID service, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (service == MR_VIDEO_RENDER_SERVICE && riid == IID_IMFVideoDisplayControl)
    return ComHandOut(static_cast<IMFVideoDisplayControl*>(this), ppv);
  if (service == MR_VIDEO_MIXER_SERVICE && riid == IID_IMFVideoMixerControl)
    return ComHandOut(static_cast<IMFVideoMixerControl*>(this), ppv);
  return MF_E_UNSUPPORTED_SERVICE;
}

HRESULT CVideoRenderer::GetNativeVideoSize(SIZE* video, SIZE* aspectRatio) {
  // Either pointer may be null, but not both.
  if (!video && !aspectRatio) return E_POINTER;
  SIZE size{}, aspect{};
  bool known = PictureSize(&size, &aspect);
  if (video) *video = size;
  if (aspectRatio) *aspectRatio = aspect;
  (void)known;  // before the first frame the size is 0 x 0, which the caller handles
  return S_OK;
}

HRESULT CVideoRenderer::SetVideoPosition(const MFVideoNormalizedRect*, const RECT* dest) {
  if (!dest) return E_POINTER;
  SetDestination(*dest);
  return S_OK;
}

HRESULT CVideoRenderer::GetVideoPosition(MFVideoNormalizedRect* source, RECT* dest) {
  if (!source || !dest) return E_POINTER;
  *source = MFVideoNormalizedRect{0, 0, 1, 1};
  *dest = Destination();
  return S_OK;
}

// Shares the mixing renderer's check, so null detaches and a handle that is not a window is
// refused.
HRESULT CVideoRenderer::SetVideoWindow(HWND hwnd) { return SetVideoClippingWindow(hwnd); }

HRESULT CVideoRenderer::GetVideoWindow(HWND* hwnd) {
  if (!hwnd) return E_POINTER;
  *hwnd = m_hwndClip;
  return S_OK;
}

// There is a single stream, so the only order accepted is stream 0 at position 0.
HRESULT CVideoRenderer::SetStreamZOrder(DWORD stream, DWORD z) { return stream == 0 && z == 0 ? S_OK : E_INVALIDARG; }

HRESULT CVideoRenderer::GetStreamZOrder(DWORD stream, DWORD* z) {
  if (!z) return E_POINTER;
  *z = 0;
  return stream == 0 ? S_OK : E_INVALIDARG;
}

// Writes the same rectangle as SetOutputRect, copied field by field because the two normalised
// types are distinct.
HRESULT CVideoRenderer::SetStreamOutputRect(DWORD stream, const MFVideoNormalizedRect* rect) {
  if (!rect) return E_POINTER;
  if (stream != 0) return E_INVALIDARG;
  m_rcOutput = VMR9NormalizedRect{rect->left, rect->top, rect->right, rect->bottom};
  FitScaling();
  return S_OK;
}

HRESULT CVideoRenderer::GetStreamOutputRect(DWORD stream, MFVideoNormalizedRect* rect) {
  if (!rect) return E_POINTER;
  if (stream != 0) return E_INVALIDARG;
  *rect = MFVideoNormalizedRect{m_rcOutput.left, m_rcOutput.top, m_rcOutput.right, m_rcOutput.bottom};
  return S_OK;
}

}  // namespace kestu
