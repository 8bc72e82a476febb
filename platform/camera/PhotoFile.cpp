#include "platform/camera/PhotoFile.h"

#include "platform/base/Log.h"
#include "platform/base/RegularFile.h"
#include "platform/camera/CameraIo.h"
#include "platform/sys/Drives.h"

#include <string>
#include <vector>

namespace kestu {

bool WriteJpeg(LPCWSTR windowsPath, const cv::Mat& frame) {
  if (!windowsPath || frame.empty() || frame.depth() != CV_8U) return false;
  std::optional<std::string> path = WindowsToLinuxPath(windowsPath);
  if (!path) return false;
  CameraIo* io = LoadCameraIo();
  std::vector<uchar> bytes;
  if (!io || !io->EncodeJpeg(frame, bytes)) {
    KLOG("camera", "JPEG encoding failed: %s", io ? io->LastError().c_str() : "no camera module");
    return false;
  }
  // Written beside the target under a fresh name (never through a planted link) and renamed over it, so a
  // photograph is never left half written.
  return ReplaceFileWith(*path, std::string(bytes.begin(), bytes.end()), false, 0666);
}

}  // namespace kestu
