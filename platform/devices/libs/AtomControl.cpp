// The embedded-controller library of the Atom models ("Atom_Control.dll"): powers the controller's devices.
// Device 3 is the camera (4 on the kestu M6); the switch is recorded for the simulated camera.
#include "platform/base/PlatformConfig.h"
#include "platform/devices/CameraPowerState.h"

#include <string>

namespace {

int CameraDeviceNumber() {
  std::string model = kestu::PlatformConfigString("device", "model");
  for (char& c : model)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return model == "kestu m6" ? 4 : 3;
}

// 1 when the device was switched, 0 for a device number the controller does not have.
int SwitchDevice(int device, int power) {
  kestu::PlatformConfigReload();  // the library is loaded anew for each call; read the current settings
  if (device != CameraDeviceNumber()) return 0;
  return kestu::WriteCameraPowerCommand(power) ? 1 : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int _ATOM_Power_On(int device) { return SwitchDevice(device, 1); }

extern "C" __attribute__((visibility("default"))) int _ATOM_Power_Off(int device) { return SwitchDevice(device, 0); }

// 1 when the device is switched on, 0 when off or unknown.
extern "C" __attribute__((visibility("default"))) int _ATOM_Power_State(int device) {
  kestu::PlatformConfigReload();
  if (device != CameraDeviceNumber()) return 0;
  auto state = kestu::ReadCameraPowerState();
  return state && state->power == 1 ? 1 : 0;
}
