#pragma once
// Photographs: a frame saved as a JPEG file at a Windows path.

#include "platform/base/Types.h"

#include <opencv2/core/mat.hpp>

namespace kestu {

// Writes an 8-bit frame (BGR, BGRA or grey) as a JPEG file at a Windows path ("C:\...\photo.jpg"), replacing
// any file of that name. The file appears whole or not at all. False when the path has no drive, the folder
// is not writable or the frame is empty; never throws.
bool WriteJpeg(LPCWSTR windowsPath, const cv::Mat& frame);

}  // namespace kestu
