#include "platform/devices/SimulatedCamera.h"

#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/devices/CameraPowerState.h"

#include <mutex>

namespace kestu {
namespace {

// What this process has seen of the power switch; a new command starts a transition timed on the layer's clock.
struct Transition {
  bool seen = false;          // false until the first look in this process (or after a reset)
  unsigned long serial = 0;   // serial of the last command seen
  bool from = false;          // presence before the last command
  bool to = false;            // presence the last command asked for
  ULONGLONG changedAt = 0;    // clock time at which the last command was first seen
};

std::mutex g_lock;  // guards g_transition
Transition g_transition;

bool PresentAt(const Transition& t, ULONGLONG now, ULONGLONG delay) {
  return now - t.changedAt >= delay ? t.to : t.from;
}

}  // namespace

std::vector<std::u16string> SimulatedCameraInstanceIds() {
  std::string mode = PlatformConfigString("devices", "sim_camera", "none");
  if (mode != "on" && mode != "off") return {};
  long configured = PlatformConfigInt("devices", "sim_camera_delay", 1500);
  ULONGLONG delay = configured < 0 ? 0 : static_cast<ULONGLONG>(configured);
  CameraPowerState state = ReadCameraPowerState().value_or(CameraPowerState{mode == "on" ? 1 : 0, 0});
  ULONGLONG now = ClockNowMs();

  bool present;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Transition& t = g_transition;
    if (!t.seen) {
      t = Transition{true, state.serial, state.power == 1, state.power == 1, now};
    } else if (state.serial != t.serial) {
      bool current = PresentAt(t, now, delay);
      t = Transition{true, state.serial, current, state.power == 1, now};
    }
    present = PresentAt(t, now, delay);
  }
  if (!present) return {};
  return {u"USB\\VID_05E3&PID_0505\\5&3A1F0C2&0&1", u"USB\\VID_05E3&PID_0505&MI_00\\6&2B4E1B1&0&0000",
          u"USB\\VID_05E3&PID_0505&MI_01\\6&2B4E1B1&0&0001"};
}

void SimulatedCameraReset() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_transition = Transition{};
}

}  // namespace kestu
