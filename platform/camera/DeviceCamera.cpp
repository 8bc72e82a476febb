#include "platform/camera/DeviceCamera.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"

#include <sys/stat.h>

#include <cmath>
#include <string>

namespace kestu {

std::unique_ptr<DeviceCamera> DeviceCamera::Open(int index) {
  if (index < 0) return nullptr;
  // Asking OpenCV about a device that is not there makes it try every backend and complain; look first (and
  // leave the camera module unloaded when there is no camera at all).
  std::string node = "/dev/video" + std::to_string(index);
  struct stat st {};
  if (stat(node.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return nullptr;
  // The module loads beside the window's thread; until it is there the camera does not answer yet, and the
  // open step tries again.
  if (!CameraIoLoaded()) return nullptr;
  CameraIo* io = LoadCameraIo();
  if (!io) return nullptr;
  std::unique_ptr<CaptureIo> capture = io->OpenCapture(index);
  if (!capture) {
    KLOG("camera", "opening %s failed: %s", node.c_str(), io->LastError().c_str());
    return nullptr;
  }
  std::unique_ptr<DeviceCamera> camera(new DeviceCamera(std::move(capture)));
  camera->m_fps = camera->m_capture->get(kCapPropFps);
  return camera;
}

bool DeviceCamera::set(int propId, double value) {
  if (propId == kCapPropPosMsec || propId == kCapPropPosFrames) return false;
  const bool done = m_capture->set(propId, value);
  // A size or rate change may change the rate the driver settles on.
  m_fps = m_capture->get(kCapPropFps);
  return done;
}

double DeviceCamera::get(int propId) const {
  if (propId == kCapPropPosMsec) return static_cast<double>(m_stampMs);
  if (propId == kCapPropPosFrames) return static_cast<double>(m_frameCount);
  return m_capture->get(propId);
}

bool DeviceCamera::grab() {
  if (!m_capture->grab()) return false;
  m_stampMs = GetTickCount64();
  ++m_frameCount;
  return true;
}

bool DeviceCamera::retrieve(cv::Mat& image) {
  if (!m_capture->retrieve(m_frame) || m_frame.empty()) return false;
  image = m_frame;
  return true;
}

unsigned DeviceCamera::MsUntilNextFrame() const {
  // The driver queues frames as they come; the next is due one period after the last, and a grab a little
  // early waits in the driver for it.
  if (m_frameCount == 0 || !(m_fps > 0)) return 0;
  const double due = static_cast<double>(m_stampMs) + 1000.0 / m_fps;
  const double now = static_cast<double>(GetTickCount64());
  return due <= now ? 0 : static_cast<unsigned>(std::ceil(due - now));
}

}  // namespace kestu
