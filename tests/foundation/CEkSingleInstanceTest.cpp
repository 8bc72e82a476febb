#include "foundation/CEkSingleInstance.h"
#include "platform/base/PlatformConfig.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const WCHAR* kName = u"1C48BA7C_07A8_4AD2_9E6F_296FCD02FB2E_kestuCam";
constexpr const char* kChildVariable = "KESTU_SINGLE_INSTANCE_EXPECT";

// Runs this test program again, as a second process on the same runtime folder, and returns whether the
// child saw what it was told to expect.
bool ChildSees(bool alreadyRunning) {
  const std::string command = std::string(kChildVariable) + "=" + (alreadyRunning ? "1" : "0") +
                              " KESTU_SINGLE_INSTANCE_RUNTIME='" + kestu::test::TestRoot() + "/runtime' '" +
                              kestu::ExecutableFolder() +
                              "/test_foundation' --gtest_filter=CEkSingleInstance.ChildProcess >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(CEkSingleInstance, SecondInstanceSeesTheFirst) {
  auto first = std::make_unique<CEkSingleInstance>(kName);
  EXPECT_FALSE(first->IsAlreadyRunning());
  {
    CEkSingleInstance second(kName);
    EXPECT_TRUE(second.IsAlreadyRunning());
  }
  EXPECT_TRUE(ChildSees(true));
  first.reset();
  EXPECT_TRUE(ChildSees(false));
  CEkSingleInstance again(kName);
  EXPECT_FALSE(again.IsAlreadyRunning());
}

// The second process of the test above; does nothing in a normal run.
TEST(CEkSingleInstance, ChildProcess) {
  const char* expect = std::getenv(kChildVariable);
  if (!expect) GTEST_SKIP() << "run by SecondInstanceSeesTheFirst";
  kestu::PlatformConfigOverride("paths", "runtime", std::getenv("KESTU_SINGLE_INSTANCE_RUNTIME"));
  CEkSingleInstance guard(kName);
  EXPECT_EQ(guard.IsAlreadyRunning(), std::string(expect) == "1");
}

}  // namespace
