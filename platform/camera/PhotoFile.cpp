#include "platform/camera/PhotoFile.h"

#include "platform/base/Log.h"
#include "platform/camera/CameraIo.h"
#include "platform/sys/Drives.h"

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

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
  // Written beside the target and renamed over it, so a photograph is never left half written.
  std::string temporary = *path + ".part" + std::to_string(getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = std::fclose(file) == 0 && written;
  if (written && std::rename(temporary.c_str(), path->c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

}  // namespace kestu
