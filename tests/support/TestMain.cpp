// Every test program starts on the manual clock, with the layer's folders (home, data, runtime)
// inside a fresh temporary folder, so tests never touch the user's files and never wait for real.
#include "tests/support/TestEnv.h"

#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
std::string g_root;
}

namespace kestu::test {
const std::string& TestRoot() { return g_root; }
}  // namespace kestu::test

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/kestu-test-XXXXXX";
  const char* made = mkdtemp(tmpl);
  g_root = made ? made : "/tmp";
  for (const char* sub : {"home", "data", "runtime"}) std::filesystem::create_directories(g_root + "/" + sub);
  setenv("KESTU_PLATFORM", (g_root + "/platform.ini").c_str(), 1);  // no file: defaults
  kestu::PlatformConfigReload();
  kestu::PlatformConfigOverride("paths", "home", g_root + "/home");
  kestu::PlatformConfigOverride("paths", "data", g_root + "/data");
  kestu::PlatformConfigOverride("paths", "runtime", g_root + "/runtime");
  kestu::PlatformConfigOverride("clock", "mode", "manual");
  kestu::ClockUseManual();
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  if (!std::getenv("KESTU_KEEP_TEST_ROOT")) std::filesystem::remove_all(g_root);
  return rc;
}
