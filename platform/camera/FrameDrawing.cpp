#include "platform/camera/FrameDrawing.h"

#include "platform/gdi/Draw.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace kestu {
namespace {

// Beyond this the scaled copy would need gigabytes; no window is that big.
constexpr long long kMaxDrawPixels = 16384LL * 16384LL;

int ConversionTo4Channels(int channels) {
  switch (channels) {
    case 1: return cv::COLOR_GRAY2BGRA;
    case 3: return cv::COLOR_BGR2BGRA;
    case 4: return -1;  // already in the surface's byte order; only the alpha byte is forced opaque
    default: return -2;
  }
}

}  // namespace

BOOL DrawFrameToDC(HDC dc, const RECT& dest, const cv::Mat& frame) {
  DeviceContext* context = LookupDC(dc);
  if (!context || !context->Target() || frame.empty() || frame.depth() != CV_8U) return FALSE;
  int code = ConversionTo4Channels(frame.channels());
  if (code == -2) return FALSE;
  long long width = static_cast<long long>(dest.right) - dest.left;
  long long height = static_cast<long long>(dest.bottom) - dest.top;
  if (width <= 0 || height <= 0 || width * height > kMaxDrawPixels) return FALSE;
  pixman_image_t* target = context->Target();
  if (PIXMAN_FORMAT_BPP(pixman_image_get_format(target)) != 32) return FALSE;

  // A frame of the rectangle's size is converted straight from its own pixels. A scaled picture is kept between
  // calls: the preview draws the same size at every frame.
  const cv::Size size(static_cast<int>(width), static_cast<int>(height));
  thread_local cv::Mat scaled;
  const cv::Mat* source = &frame;
  if (frame.size() != size) {
    try {
      cv::resize(frame, scaled, size, 0, 0, cv::INTER_LINEAR);
    } catch (const cv::Exception&) {
      return FALSE;
    }
    source = &scaled;
  }
  const POINT& origin = context->m_state.m_ptOrigin;
  long long left = static_cast<long long>(dest.left) + origin.x, top = static_cast<long long>(dest.top) + origin.y;
  pixman_box32_t box = DeviceBox(*context, dest.left, dest.top, dest.right, dest.bottom);
  // Clip to the target as well as to the DC's clip: the pixels are written directly.
  box.x1 = std::max(box.x1, 0);
  box.y1 = std::max(box.y1, 0);
  box.x2 = std::min(box.x2, pixman_image_get_width(target));
  box.y2 = std::min(box.y2, pixman_image_get_height(target));
  const size_t stride = static_cast<size_t>(pixman_image_get_stride(target));
  ForEachClipped(*context, box, [&](const pixman_box32_t& part) {
    cv::Rect from(static_cast<int>(part.x1 - left), static_cast<int>(part.y1 - top), part.x2 - part.x1,
                  part.y2 - part.y1);
    // A header on the surface's own pixels: the conversion writes straight into the window.
    cv::Mat into(from.height, from.width, CV_8UC4, PixelRow(target, part.y1) + part.x1, stride);
    if (code >= 0) {
      cv::cvtColor((*source)(from), into, code);
      return;
    }
    (*source)(from).copyTo(into);
    for (int y = 0; y < into.rows; ++y) {
      uchar* pixel = into.ptr<uchar>(y);
      for (int x = 0; x < into.cols; ++x) pixel[4 * x + 3] = 0xFF;
    }
  });
  return TRUE;
}

}  // namespace kestu
