#include "tests/platform/devices/DeviceTestEnv.h"

#include "platform/base/PlatformConfig.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kestu::test {

void WriteDevicePlatformIni(const std::vector<std::string>& extraLines) {
  std::ofstream out(std::getenv("KESTU_PLATFORM"), std::ios::trunc);
  out << "[paths]\nruntime = " << TestRoot() << "/runtime\ndata = " << TestRoot()
      << "/data\n[devices]\nvolume = simulated\n";
  for (const std::string& line : extraLines) out << line << "\n";
  out.close();
  PlatformConfigReload();
}

namespace {

// The volume library picks its master on first use, so the file must exist before any test runs.
class DeviceIniEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { WriteDevicePlatformIni(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new DeviceIniEnvironment);

}  // namespace
}  // namespace kestu::test
