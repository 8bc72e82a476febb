#pragma once
// A real camera: a V4L2 device through OpenCV's capture.

#include "platform/camera/CameraSource.h"

#include <opencv2/videoio.hpp>

#include <memory>

namespace kestu {

class DeviceCamera : public CameraSource {
 public:
  // Null when /dev/video<index> is missing or OpenCV cannot open it.
  static std::unique_ptr<DeviceCamera> Open(int index);

  bool set(int propId, double value) override;
  double get(int propId) const override;
  bool grab() override;
  bool retrieve(cv::Mat& image) override;

 private:
  DeviceCamera() = default;

  cv::VideoCapture m_capture;  // the open device
  cv::Mat m_frame;             // last retrieved frame, reused between grabs
  unsigned long m_frameCount = 0;  // frames grabbed so far
  unsigned long long m_stampMs = 0;  // layer clock tick of the last grab
};

}  // namespace kestu
