#pragma once
// The present devices of the machine with Windows-style instance ids: USB devices and the interfaces of
// composite USB devices, ACPI devices (from sysfs), the devices platform.ini declares, and the simulated camera.

#include "platform/base/Types.h"

#include <string>
#include <vector>

namespace kestu {

struct DeviceRecord {
  std::u16string instanceId;  // e.g. USB\VID_05E3&PID_0505&MI_00\6&2B4E1B1&0&0000 or ACPI\PNP0F13\4&1B2C3D4&0
  GUID classGuid;             // setup class (USB, image, mouse, system ...)
};

// In a stable order: USB, then ACPI, then declared devices, then the simulated camera.
std::vector<DeviceRecord> EnumeratePresentDevices();
// Setup class for an instance id, from its bus and identifiers (used for declared devices).
GUID ClassGuidForInstanceId(std::u16string_view instanceId);

}  // namespace kestu
