#include "platform/devices/CameraPowerState.h"

#include "platform/base/LayerFolders.h"
#include "platform/base/RegularFile.h"

#include <sys/stat.h>

#include <sstream>

namespace kestu {
namespace {

std::string StateFilePath() { return DeviceStateFolder() + "/camera-power"; }

}  // namespace

std::string DeviceStateFolder() { return RuntimeFolder() + "/kestu-devices"; }

std::optional<CameraPowerState> ReadCameraPowerState() {
  std::istringstream in(ReadRegularFile(StateFilePath(), 4096).value_or(std::string()));
  CameraPowerState state;
  if (!(in >> state.power >> state.serial)) return std::nullopt;
  state.power = state.power == 1 ? 1 : 0;
  return state;
}

bool WriteCameraPowerCommand(int power) {
  mkdir(DeviceStateFolder().c_str(), 0700);
  CameraPowerState state = ReadCameraPowerState().value_or(CameraPowerState{});
  state.power = power == 1 ? 1 : 0;
  ++state.serial;
  // A new file beside it, renamed over it: a reader never sees half a state, and nothing planted is followed.
  return ReplaceFileWith(StateFilePath(), std::to_string(state.power) + ' ' + std::to_string(state.serial) + '\n');
}

}  // namespace kestu
