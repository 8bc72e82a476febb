#pragma once
// The picture side of the video renderers: the newest decoded frame, handed from GStreamer's thread to the
// user-interface thread, drawn scaled into a rectangle of a window surface with black around it, and the
// mixer's overlay bitmap blended on top (colour-keyed, constant alpha).

#include "platform/media/VideoRendererApi.h"

#include <gst/gst.h>
#include <gst/video/video.h>
#include <pixman.h>

#include <mutex>

namespace kestu {

class CVideoPresenter {
 public:
  CVideoPresenter() = default;
  ~CVideoPresenter();
  CVideoPresenter(const CVideoPresenter&) = delete;
  CVideoPresenter& operator=(const CVideoPresenter&) = delete;

  // Any thread: keeps the sample as the newest frame (an older one not yet drawn is dropped).
  // True when no frame was waiting, so the caller must arrange one draw.
  bool Offer(GstSample* sample);
  // UI thread: makes the newest frame the current one; false when none came since.
  bool TakeNewest();
  // Any thread: the caps of the stream as it arrives, before it is scaled to fit its place.
  void SetNativeCaps(GstCaps* caps);
  // The native picture size, 0 x 0 before the stream's caps came; its display aspect ratio in *aspect.
  SIZE FrameSize(SIZE* aspect = nullptr) const;
  // Where the picture goes: the `output` part of `dest` (normalised to dest).
  static RECT Place(const RECT& dest, const VMR9NormalizedRect& output);
  // UI thread: the current frame into `dest` of the surface, its picture into the `output` part of dest
  // (normalised to dest), black in the rest of dest unless `bars` is false; then the overlay over dest.
  void Draw(pixman_image_t* surface, const RECT& dest, const VMR9NormalizedRect& output, bool bars = true) const;
  bool HasOverlay() const { return m_pOverlay != nullptr; }
  bool HasFrame() const { return m_pCurrent != nullptr; }
  // UI thread: copies `source` of the image as the overlay (x8r8g8b8 pixels): pixels equal to the key are
  // transparent when useKey is set, the others get the constant alpha.
  void SetOverlay(pixman_image_t* image, const RECT& source, bool useKey, COLORREF key, float alpha,
                  const VMR9NormalizedRect& dest);
  // Changes key, alpha and place of the overlay without a new picture.
  void UpdateOverlay(bool useKey, COLORREF key, float alpha, const VMR9NormalizedRect& dest);
  void ClearOverlay();
  // Forgets every frame (the renderer left the stream).
  void Reset();

 private:
  void BuildOverlay();
  void DrawFrame(const GstVideoFrame& frame, pixman_image_t* surface, const RECT& to) const;
  // The frame as a8r8g8b8 rows of stride bytes from target, its own size.
  bool Convert(const GstVideoFrame& frame, uint8_t* target, int stride) const;
  void ReleasePicture() const;

  mutable std::mutex m_mutex;      // guards m_pPending and m_size/m_aspect
  GstSample* m_pPending = nullptr; // newest frame not yet taken (owned)
  SIZE m_size{0, 0};               // native size of the stream
  SIZE m_aspect{0, 0};             // its display aspect ratio
  GstSample* m_pCurrent = nullptr; // frame being shown (owned; UI thread)
  pixman_image_t* m_pOverlaySource = nullptr;  // copied overlay pixels (owned; UI thread)
  pixman_image_t* m_pOverlay = nullptr;        // premultiplied, keyed and faded form of it (owned)
  bool m_bKey = false;             // colour key in force
  COLORREF m_crKey = 0;            // the key colour
  float m_fAlpha = 1.0f;           // constant alpha of the overlay
  VMR9NormalizedRect m_rcOverlay{0, 0, 1, 1};  // overlay place, normalised to the video rectangle
  // Drawing state (UI thread): the converter for the current frame format and target rows, and the picture a
  // frame of another size than its place is converted into before it is scaled.
  mutable GstVideoConverter* m_pConverter = nullptr;
  mutable GstVideoInfo m_converterIn{};
  mutable GstVideoInfo m_converterOut{};
  mutable pixman_image_t* m_pPicture = nullptr;
};

}  // namespace kestu
