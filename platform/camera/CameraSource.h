#pragma once
// Camera sources: what "camera index 0" is on this machine. The shape follows OpenCV's capture so that the
// camera controller reads the same whether it talks to a real device or to the simulated sensor.

#include <opencv2/core/mat.hpp>

#include <memory>

namespace kestu {

// Capture property numbers, as OpenCV numbers them.
inline constexpr int kCapPropPosMsec = 0;     // layer clock tick at which the last frame was grabbed
inline constexpr int kCapPropPosFrames = 1;   // frames grabbed so far
inline constexpr int kCapPropFrameWidth = 3;
inline constexpr int kCapPropFrameHeight = 4;
inline constexpr int kCapPropFps = 5;

class CameraSource {
 public:
  virtual ~CameraSource() = default;
  // False when the source does not take the property or value. A size the camera cannot deliver is not an
  // error here: the camera keeps the size it had, and reading the property back tells the caller.
  virtual bool set(int propId, double value) = 0;
  // 0 for a property the source does not know.
  virtual double get(int propId) const = 0;
  // Takes the next frame; false when the camera delivered none.
  virtual bool grab() = 0;
  // The grabbed frame (8-bit BGR). The pixels belong to the source and stay valid until the next grab.
  virtual bool retrieve(cv::Mat& image) = 0;
  // Milliseconds of the layer clock until grab can deliver a new frame; 0 when one may be there now. A caller
  // waits this long instead of asking on a fixed beat, so no wake-up finds nothing new.
  virtual unsigned MsUntilNextFrame() const = 0;
};

// Opens camera number index as [camera] source in platform.ini says: the V4L2 device /dev/video<index>
// ("device", the default), the simulated sensor ("simulated", index 0 only) or nothing ("none").
// Null when there is no such camera.
std::unique_ptr<CameraSource> OpenCamera(int index);

}  // namespace kestu
