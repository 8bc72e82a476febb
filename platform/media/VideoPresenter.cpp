/*
 * Carries one decoded frame at a time from the streaming side to the drawing side and paints it
 * with pixman. Offer parks a referenced sample in a one-place slot under the mutex, TakeNewest
 * moves it to the current frame, and Draw maps that frame and passes it to DrawFrame. BGRx frames
 * are composited directly; the others pass through Convert, into the surface itself when size and
 * place allow, else into a kept picture that is then scaled. The overlay is prepared ahead of
 * drawing: a copy of the source pixels is kept, and a keyed, faded image is built from it for Draw
 * to blend.
 */
#include "platform/media/VideoPresenter.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestu {

namespace {

// Rounds to the nearest pixel, halves away from zero: from 10, extent 101 and t 0.5 give 10 + 51 =
// 61.
LONG Lerp(LONG from, LONG extent, float t) { return from + static_cast<LONG>(std::lround(extent * static_cast<double>(t))); }

// Scales the whole of `image` into `to` on the surface.
void Blit(pixman_image_t* image, pixman_image_t* surface, const RECT& to, pixman_op_t op) {
  int sw = pixman_image_get_width(image), sh = pixman_image_get_height(image);
  int dw = to.right - to.left, dh = to.bottom - to.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  bool scaled = sw != dw || sh != dh;
  if (scaled) {
    pixman_transform_t transform;
    // Pixman's transform maps destination pixels back to source pixels, so the factor is source
    // over destination: 1280 pixels drawn 640 wide give 2.0.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(static_cast<double>(sw) / dw),
                                pixman_double_to_fixed(static_cast<double>(sh) / dh));
    pixman_image_set_transform(image, &transform);
    pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Bilinear samples at the border reach past the image; repeating its edge pixels keeps
    // transparent black from bleeding in.
    pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
  }
  pixman_image_composite32(op, image, nullptr, surface, 0, 0, 0, 0, to.left, to.top, dw, dh);
  // The overlay and the kept picture are used again for later draws, so the scale must not stay on
  // them.
  if (scaled) pixman_image_set_transform(image, nullptr);
}

}  // namespace

// Both edges are measured from outer's origin, not as a position plus a size, so neighbouring
// parts sharing a fraction meet without a gap. With outer from 100 to 740, 0.25 to 0.75 becomes
// 260 to 580. Fractions outside 0 to 1 are not clamped.
RECT CVideoPresenter::Place(const RECT& outer, const VMR9NormalizedRect& n) {
  LONG w = outer.right - outer.left, h = outer.bottom - outer.top;
  return RECT{Lerp(outer.left, w, n.left), Lerp(outer.top, h, n.top), Lerp(outer.left, w, n.right), Lerp(outer.top, h, n.bottom)};
}

CVideoPresenter::~CVideoPresenter() {
  Reset();
  ClearOverlay();
  ReleasePicture();
  if (m_pConverter) gst_video_converter_free(m_pConverter);
}

// Takes a reference of its own, so the caller still releases the one it holds.
bool CVideoPresenter::Offer(GstSample* sample) {
  std::lock_guard lock(m_mutex);
  bool wasEmpty = m_pPending == nullptr;
  if (m_pPending) gst_sample_unref(m_pPending);
  m_pPending = gst_sample_ref(sample);
  return wasEmpty;
}

void CVideoPresenter::SetNativeCaps(GstCaps* caps) {
  GstVideoInfo info;
  // Missing or unparsable caps leave the last known size and aspect in force.
  if (!caps || !gst_video_info_from_caps(&info, caps)) return;
  std::lock_guard lock(m_mutex);
  m_size = SIZE{GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)};
  gint parN = std::max(1, GST_VIDEO_INFO_PAR_N(&info)), parD = std::max(1, GST_VIDEO_INFO_PAR_D(&info));
  gint num = 0, den = 0;
  // Combines picture size and pixel shape: 720x576 with 16:15 pixels gives 4:3. If the calculation
  // overflows, the previous aspect stays.
  if (gst_video_calculate_display_ratio(reinterpret_cast<guint*>(&num), reinterpret_cast<guint*>(&den), m_size.cx, m_size.cy, parN,
                                        parD, 1, 1))
    m_aspect = SIZE{num, den};
}

bool CVideoPresenter::TakeNewest() {
  GstSample* sample = nullptr;
  {
    // The lock covers just the handover of the pointer and its reference; the current frame
    // belongs to the UI thread and is replaced outside it.
    std::lock_guard lock(m_mutex);
    sample = m_pPending;
    m_pPending = nullptr;
  }
  if (!sample) return false;
  if (m_pCurrent) gst_sample_unref(m_pCurrent);
  m_pCurrent = sample;
  return true;
}

SIZE CVideoPresenter::FrameSize(SIZE* aspect) const {
  std::lock_guard lock(m_mutex);
  if (aspect) *aspect = m_aspect;
  return m_size;
}

void CVideoPresenter::Draw(pixman_image_t* surface, const RECT& dest, const VMR9NormalizedRect& output, bool bars) const {
  if (dest.right <= dest.left || dest.bottom <= dest.top) return;
  if (bars) {
    pixman_color_t black = {0, 0, 0, 0xFFFF};
    pixman_rectangle16_t box = {static_cast<int16_t>(dest.left), static_cast<int16_t>(dest.top),
                                static_cast<uint16_t>(dest.right - dest.left), static_cast<uint16_t>(dest.bottom - dest.top)};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, surface, &black, 1, &box);
  }
  // Until a frame has been taken there is nothing but the bars: the overlay is not drawn without a
  // picture.
  if (!m_pCurrent) return;
  GstVideoInfo info;
  GstBuffer* buffer = gst_sample_get_buffer(m_pCurrent);
  GstCaps* caps = gst_sample_get_caps(m_pCurrent);
  if (!buffer || !caps || !gst_video_info_from_caps(&info, caps)) return;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return;
  DrawFrame(frame, surface, Place(dest, output));
  gst_video_frame_unmap(&frame);
  // The overlay is placed within the whole of dest, not within the picture's output part, so it
  // can cover the bars.
  if (m_pOverlay) Blit(m_pOverlay, surface, Place(dest, m_rcOverlay), PIXMAN_OP_OVER);
}

void CVideoPresenter::DrawFrame(const GstVideoFrame& frame, pixman_image_t* surface, const RECT& to) const {
  const int width = GST_VIDEO_FRAME_WIDTH(&frame), height = GST_VIDEO_FRAME_HEIGHT(&frame);
  if (GST_VIDEO_FRAME_FORMAT(&frame) == GST_VIDEO_FORMAT_BGRx) {
    // Wraps the mapped frame's memory without copying, so this image must be gone before Draw
    // unmaps the frame.
    pixman_image_t* picture = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height,
                                                       static_cast<uint32_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                                                       GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
    Blit(picture, surface, to, PIXMAN_OP_SRC);
    pixman_image_unref(picture);
    return;
  }
  // A frame fitted to its place is converted straight into the surface; one of another size (before the
  // chain has fitted it, or a place partly off the surface) goes through a picture of its own and is scaled.
  const bool fits = to.right - to.left == width && to.bottom - to.top == height && to.left >= 0 && to.top >= 0 &&
                    to.right <= pixman_image_get_width(surface) && to.bottom <= pixman_image_get_height(surface);
  uint8_t* target = nullptr;
  int stride = 0;
  if (fits) {
    stride = pixman_image_get_stride(surface);
    // Byte address of the place's top left pixel, at four bytes a pixel: stride 5120, top 10 and
    // left 20 give 51200 + 80 = 51280.
    target = reinterpret_cast<uint8_t*>(pixman_image_get_data(surface)) + static_cast<size_t>(to.top) * stride +
             static_cast<size_t>(to.left) * 4;
    // Frames that fit need no intermediate picture, so its memory is given back.
    ReleasePicture();
  } else {
    if (!m_pPicture || pixman_image_get_width(m_pPicture) != width || pixman_image_get_height(m_pPicture) != height) {
      ReleasePicture();
      m_pPicture = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, 0);
      if (!m_pPicture) return;
    }
    stride = pixman_image_get_stride(m_pPicture);
    target = reinterpret_cast<uint8_t*>(pixman_image_get_data(m_pPicture));
  }
  if (!Convert(frame, target, stride)) return;
  if (!fits) Blit(m_pPicture, surface, to, PIXMAN_OP_SRC);
}

bool CVideoPresenter::Convert(const GstVideoFrame& frame, uint8_t* target, int stride) const {
  const int width = GST_VIDEO_FRAME_WIDTH(&frame), height = GST_VIDEO_FRAME_HEIGHT(&frame);
  // The surfaces are a8r8g8b8: blue, green, red and an opaque alpha in memory.
  GstVideoInfo out;
  gst_video_info_set_format(&out, GST_VIDEO_FORMAT_BGRA, width, height);
  // Replaces the default tightly packed stride. A 640-pixel picture inside a 1280-pixel surface
  // must step 5120 bytes a row, not 2560.
  out.stride[0] = stride;
  out.size = static_cast<gsize>(stride) * height;
  // GStreamer's converter refuses a pair that differs in frame rate or interlacing, and setting
  // the format above has reset these fields.
  out.fps_n = frame.info.fps_n;
  out.fps_d = frame.info.fps_d;
  out.par_n = frame.info.par_n;
  out.par_d = frame.info.par_d;
  out.interlace_mode = frame.info.interlace_mode;
  // Setting up a converter is costly, so it is kept while both descriptions match. The target
  // address is not compared: a picture that merely moves keeps its converter. After a failed
  // creation the pointer is null and the next frame tries again.
  if (!m_pConverter || !gst_video_info_is_equal(&m_converterIn, &frame.info) || !gst_video_info_is_equal(&m_converterOut, &out)) {
    if (m_pConverter) gst_video_converter_free(m_pConverter);
    m_pConverter = gst_video_converter_new(const_cast<GstVideoInfo*>(&frame.info), &out, nullptr);
    m_converterIn = frame.info;
    m_converterOut = out;
  }
  if (!m_pConverter) return false;
  // Wraps the caller's rows with no release function, so dropping the buffer leaves that memory
  // alone.
  GstBuffer* wrapped = gst_buffer_new_wrapped_full(GstMemoryFlags(0), target, out.size, 0, out.size, nullptr, nullptr);
  GstVideoFrame into;
  const bool mapped = gst_video_frame_map(&into, &out, wrapped, GST_MAP_WRITE);
  if (mapped) {
    gst_video_converter_frame(m_pConverter, &frame, &into);
    gst_video_frame_unmap(&into);
  }
  gst_buffer_unref(wrapped);
  return mapped;
}

void CVideoPresenter::ReleasePicture() const {
  if (m_pPicture) pixman_image_unref(m_pPicture);
  m_pPicture = nullptr;
}

void CVideoPresenter::SetOverlay(pixman_image_t* image, const RECT& source, bool useKey, COLORREF key, float alpha,
                                 const VMR9NormalizedRect& dest) {
  int width = source.right - source.left, height = source.bottom - source.top;
  if (!image || width <= 0 || height <= 0) {
    ClearOverlay();
    return;
  }
  // Subtitles come one after another at the same size: the images are kept and overwritten.
  if (!m_pOverlaySource || pixman_image_get_width(m_pOverlaySource) != width || pixman_image_get_height(m_pOverlaySource) != height) {
    ClearOverlay();
    m_pOverlaySource = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0);
  }
  // Copying the pixels lets the caller redraw its bitmap afterwards, and lets key or alpha change
  // later without it.
  pixman_image_composite32(PIXMAN_OP_SRC, image, nullptr, m_pOverlaySource, source.left, source.top, 0, 0, 0, 0, width, height);
  UpdateOverlay(useKey, key, alpha, dest);
}

void CVideoPresenter::UpdateOverlay(bool useKey, COLORREF key, float alpha, const VMR9NormalizedRect& dest) {
  m_bKey = useKey;
  m_crKey = key;
  m_fAlpha = std::clamp(alpha, 0.0f, 1.0f);
  m_rcOverlay = dest;
  // Rebuilds from the untouched copy, so repeated fades do not add up.
  BuildOverlay();
}

void CVideoPresenter::BuildOverlay() {
  if (!m_pOverlaySource) {
    if (m_pOverlay) pixman_image_unref(m_pOverlay);
    m_pOverlay = nullptr;
    return;
  }
  int width = pixman_image_get_width(m_pOverlaySource), height = pixman_image_get_height(m_pOverlaySource);
  if (!m_pOverlay || pixman_image_get_width(m_pOverlay) != width || pixman_image_get_height(m_pOverlay) != height) {
    if (m_pOverlay) pixman_image_unref(m_pOverlay);
    m_pOverlay = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, 0);
  }
  // A COLORREF holds red in its low byte, the pixels hold blue there: RGB(255, 0, 128) is 0x8000FF
  // and becomes 0xFF0080.
  uint32_t keyPixel = (GetRValue(m_crKey) << 16) | (GetGValue(m_crKey) << 8) | GetBValue(m_crKey);
  uint32_t a = static_cast<uint32_t>(std::lround(m_fAlpha * 255.0f));
  for (int y = 0; y < height; ++y) {
    auto* from = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixman_image_get_data(m_pOverlaySource)) +
                                                   y * pixman_image_get_stride(m_pOverlaySource));
    auto* to = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixman_image_get_data(m_pOverlay)) +
                                           y * pixman_image_get_stride(m_pOverlay));
    for (int x = 0; x < width; ++x) {
      // The top byte of an x8r8g8b8 pixel carries no meaning and would spoil the comparison with
      // the key.
      uint32_t rgb = from[x] & 0xFFFFFF;
      if (m_bKey && rgb == keyPixel) {
        to[x] = 0;
      } else if (a == 255) {
        to[x] = 0xFF000000u | rgb;
      } else {
        // Premultiplied, as pixman blends.
        uint32_t r = ((rgb >> 16) & 0xFF) * a / 255, g = ((rgb >> 8) & 0xFF) * a / 255, b = (rgb & 0xFF) * a / 255;
        // Alpha 0.5 gives a = 128, and a red of 200 becomes 200 * 128 / 255 = 100. No channel
        // exceeds a, as premultiplied pixels require.
        to[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
  }
}

void CVideoPresenter::ClearOverlay() {
  if (m_pOverlay) pixman_image_unref(m_pOverlay);
  if (m_pOverlaySource) pixman_image_unref(m_pOverlaySource);
  m_pOverlay = m_pOverlaySource = nullptr;
}

// The stream's size and aspect and the overlay survive. Draw reads the current frame without the
// lock, so this must not run while a draw is under way.
void CVideoPresenter::Reset() {
  std::lock_guard lock(m_mutex);
  if (m_pPending) gst_sample_unref(m_pPending);
  if (m_pCurrent) gst_sample_unref(m_pCurrent);
  m_pPending = m_pCurrent = nullptr;
}

}  // namespace kestu
