#pragma once
// The power switch of the simulated camera, kept in a small file under the user's runtime folder so that it
// outlives each load of the embedded-controller libraries (which write it) and is seen by device enumeration
// (which reads it). Shared by platform_devices and the controller libraries.

#include <optional>
#include <string>

namespace kestu {

struct CameraPowerState {
  int power = 0;          // 1 switched on, 0 switched off
  unsigned long serial = 0;  // counts the switch commands, so a reader notices every new command
};

// <runtime>/kestu-devices in the checked runtime folder (RuntimeFolder).
std::string DeviceStateFolder();
// Nothing when the file is missing or unreadable.
std::optional<CameraPowerState> ReadCameraPowerState();
// Records a switch command (the serial grows by one); written atomically. False when the folder is unwritable.
bool WriteCameraPowerCommand(int power);

}  // namespace kestu
