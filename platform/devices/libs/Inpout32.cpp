// The embedded-controller port library of the other models ("inpout32.dll"): writes controller ports.
// The camera power port is the one the device wires up; the switch is recorded for the simulated camera.
#include "platform/base/PlatformConfig.h"
#include "platform/devices/CameraPowerState.h"

#include <cstdint>

namespace {

constexpr std::uint16_t kCameraPowerPort = 0x6C;  // bit 0: camera on

unsigned char WriteCameraPower(int on) {
  kestu::PlatformConfigReload();  // the library is loaded anew for each call; read the current settings
  return kestu::WriteCameraPowerCommand(on) ? 1 : 0;
}

}  // namespace

// Writes a controller port (size in bytes, 1 to 4); 1 on success, 0 for a port the controller does not have.
extern "C" __attribute__((visibility("default"))) unsigned char Set_PortVal(std::uint16_t port, std::uint32_t value,
                                                                        unsigned char size) {
  if (port != kCameraPowerPort || size < 1 || size > 4) return 0;
  return WriteCameraPower((value & 1) ? 1 : 0);
}

// 1 switches the camera on, anything else off; 1 on success.
extern "C" __attribute__((visibility("default"))) unsigned char Set_CameraPower(int on) {
  return WriteCameraPower(on == 1 ? 1 : 0);
}
