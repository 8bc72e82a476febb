#pragma once
// A real camera: a V4L2 device through OpenCV's capture in the camera module.

#include "platform/camera/CameraIo.h"
#include "platform/camera/CameraSource.h"

#include <memory>

namespace kestu {

class DeviceCamera : public CameraSource {
 public:
  // Null when /dev/video<index> is missing, the camera module is missing, or OpenCV cannot open the device.
  static std::unique_ptr<DeviceCamera> Open(int index);

  bool set(int propId, double value) override;
  double get(int propId) const override;
  bool grab() override;
  bool retrieve(cv::Mat& image) override;
  unsigned MsUntilNextFrame() const override;

 private:
  explicit DeviceCamera(std::unique_ptr<CaptureIo> capture) : m_capture(std::move(capture)) {}

  std::unique_ptr<CaptureIo> m_capture;  // the open device
  cv::Mat m_frame;             // last retrieved frame, reused between grabs
  unsigned long m_frameCount = 0;  // frames grabbed so far
  unsigned long long m_stampMs = 0;  // layer clock tick of the last grab
  double m_fps = 0;            // the device's frame rate as it reported it at the last set; 0 when unknown
};

}  // namespace kestu
