#include "platform/devices/CameraPowerState.h"

#include "platform/base/PlatformConfig.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestu {
namespace {

std::string StateFilePath() { return DeviceStateFolder() + "/camera-power"; }

std::string DefaultRuntimeFolder() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return xdg;
  return "/tmp/kestu-" + std::to_string(getuid());
}

}  // namespace

std::string DeviceStateFolder() {
  return PlatformConfigString("paths", "runtime", DefaultRuntimeFolder()) + "/kestu-devices";
}

std::optional<CameraPowerState> ReadCameraPowerState() {
  std::ifstream in(StateFilePath());
  CameraPowerState state;
  if (!(in >> state.power >> state.serial)) return std::nullopt;
  state.power = state.power == 1 ? 1 : 0;
  return state;
}

bool WriteCameraPowerCommand(int power) {
  std::error_code ec;
  std::filesystem::create_directories(DeviceStateFolder(), ec);
  CameraPowerState state = ReadCameraPowerState().value_or(CameraPowerState{});
  state.power = power == 1 ? 1 : 0;
  ++state.serial;
  // Write beside the file and rename over it, so a reader never sees half a state.
  std::string path = StateFilePath();
  std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << state.power << ' ' << state.serial << '\n';
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) std::remove(temp.c_str());
  return !ec;
}

}  // namespace kestu
