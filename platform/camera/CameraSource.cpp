#include "platform/camera/CameraSource.h"

#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"
#include "platform/camera/DeviceCamera.h"
#include "platform/camera/SimulatedSensor.h"
#include "platform/devices/SimulatedCamera.h"

#include <opencv2/core/utility.hpp>

#include <cctype>
#include <string>

namespace kestu {
namespace {

// A [camera] or [devices] value in lower case; an empty value counts as absent.
std::string Setting(std::string_view section, std::string_view key, std::string_view fallback) {
  std::string value = PlatformConfigString(section, key);
  if (value.empty()) return std::string(fallback);
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value;
}

// When the simulated camera device is configured ([devices] sim_camera on or off), the simulated sensor is
// that device's sensor: it answers only while the device is switched on and has appeared on the bus.
bool SimulatedSensorPowered() {
  if (Setting("camera", "power", "follow") != "follow") return true;
  std::string device = Setting("devices", "sim_camera", "none");
  if (device != "on" && device != "off") return true;
  return !SimulatedCameraInstanceIds().empty();
}

}  // namespace

std::unique_ptr<CameraSource> OpenCamera(int index) {
  // A frame's scaling and conversion is a fraction of a millisecond on the user-interface thread. OpenCV's
  // worker threads would split it and then spin waiting for more, costing more CPU than they save.
  cv::setNumThreads(1);
  std::string source = Setting("camera", "source", "device");
  if (source == "none") return nullptr;
  if (source == "simulated") {
    if (index != 0 || !SimulatedSensorPowered()) return nullptr;
    return std::make_unique<SimulatedSensor>(SimulatedSensor::ConfiguredSizes());
  }
  if (source != "device") KLOG("camera", "unknown [camera] source '%s', using the device\n", source.c_str());
  return DeviceCamera::Open(index);
}

}  // namespace kestu
