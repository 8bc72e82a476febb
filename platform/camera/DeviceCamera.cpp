#include "platform/camera/DeviceCamera.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"

#include <opencv2/core.hpp>

#include <sys/stat.h>

#include <string>

namespace kestu {

std::unique_ptr<DeviceCamera> DeviceCamera::Open(int index) {
  if (index < 0) return nullptr;
  // Asking OpenCV about a device that is not there makes it try every backend and complain; look first.
  std::string node = "/dev/video" + std::to_string(index);
  struct stat st {};
  if (stat(node.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return nullptr;
  std::unique_ptr<DeviceCamera> camera(new DeviceCamera());
  try {
    if (!camera->m_capture.open(index, cv::CAP_V4L2)) return nullptr;
  } catch (const cv::Exception& e) {
    KLOG("camera", "opening %s failed: %s\n", node.c_str(), e.what());
    return nullptr;
  }
  return camera;
}

bool DeviceCamera::set(int propId, double value) {
  if (propId == kCapPropPosMsec || propId == kCapPropPosFrames) return false;
  try {
    return m_capture.set(propId, value);
  } catch (const cv::Exception&) {
    return false;
  }
}

double DeviceCamera::get(int propId) const {
  if (propId == kCapPropPosMsec) return static_cast<double>(m_stampMs);
  if (propId == kCapPropPosFrames) return static_cast<double>(m_frameCount);
  try {
    return m_capture.get(propId);
  } catch (const cv::Exception&) {
    return 0;
  }
}

bool DeviceCamera::grab() {
  try {
    if (!m_capture.grab()) return false;
  } catch (const cv::Exception&) {
    return false;
  }
  m_stampMs = GetTickCount64();
  ++m_frameCount;
  return true;
}

bool DeviceCamera::retrieve(cv::Mat& image) {
  try {
    if (!m_capture.retrieve(m_frame) || m_frame.empty()) return false;
  } catch (const cv::Exception&) {
    return false;
  }
  image = m_frame;
  return true;
}

}  // namespace kestu
