#pragma once
// The simulated camera: a USB composite device (05E3:0505) whose presence follows the power switch that the
// embedded-controller libraries record, after the delay a real camera needs to appear on or drop off the bus.
// The delay runs on the layer's clock from the first scan that sees a new switch command (the program scans
// right after each switch); a process that starts later takes the recorded state as settled.

#include "platform/base/Types.h"

#include <string>
#include <vector>

namespace kestu {

// Instance ids of the simulated camera (the composite device and its interfaces) when it is present now;
// empty when it is switched off, still switching, or not configured ([devices] sim_camera = none).
std::vector<std::u16string> SimulatedCameraInstanceIds();
// Forgets the switch commands seen so far: the next look takes the recorded state as settled.
void SimulatedCameraReset();

}  // namespace kestu
