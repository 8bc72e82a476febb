#pragma once
// Drawing a camera frame into a device context.

#include "platform/base/Types.h"

#include <opencv2/core/mat.hpp>

namespace kestu {

// Scales an 8-bit frame (BGR, BGRA or grey) to fill dest (logical coordinates of the DC) and copies it there,
// within the DC's clip. FALSE for a bad DC, an empty frame or an empty or absurdly large rectangle.
BOOL DrawFrameToDC(HDC dc, const RECT& dest, const cv::Mat& frame);

}  // namespace kestu
