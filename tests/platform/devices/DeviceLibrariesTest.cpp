#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/devices/DeviceEnumerator.h"
#include "platform/devices/SimulatedCamera.h"
#include "platform/devices/VolumeDll.h"
#include "tests/platform/devices/DeviceTestEnv.h"
#include "tests/support/TestEnv.h"

#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// One of the controller libraries, opened for one use and closed again, as the program does.
class ControllerLibrary {
 public:
  explicit ControllerLibrary(const char* file)
      : m_handle(dlopen((std::string(KESTU_DEVICE_LIB_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~ControllerLibrary() {
    if (m_handle) dlclose(m_handle);
  }
  template <typename F>
  F Get(const char* name) {
    return m_handle ? reinterpret_cast<F>(dlsym(m_handle, name)) : nullptr;
  }

 private:
  void* m_handle;
};

int AtomPower(const char* function, int device) {
  ControllerLibrary lib("libAtom_Control.so");
  auto call = lib.Get<int (*)(int)>(function);
  EXPECT_NE(call, nullptr) << function;
  return call ? call(device) : -1;
}

int InpoutCameraPower(int on) {
  ControllerLibrary lib("libinpout32.so");
  auto call = lib.Get<unsigned char (*)(int)>("Set_CameraPower");
  EXPECT_NE(call, nullptr);
  return call ? call(on) : -1;
}

// Scans without the cost a scan has on the manual clock, so the delays below are exact.
bool CameraPresent() {
  for (const kestu::DeviceRecord& device : kestu::EnumeratePresentDevices())
    if (kestu::WideToUtf8(device.instanceId).rfind("USB\\VID_05E3&PID_0505&MI_00\\", 0) == 0) return true;
  return false;
}

class SimulatedCameraPower : public ::testing::Test {
 protected:
  void SetUp() override {
    kestu::test::WriteDevicePlatformIni();
    std::filesystem::remove_all(kestu::test::TestRoot() + "/runtime/kestu-devices");
    kestu::PlatformConfigOverride("devices", "sysfs", "/nonexistent");
    kestu::PlatformConfigOverride("devices", "simulated", "");
    kestu::PlatformConfigOverride("devices", "sim_camera", "off");
    kestu::PlatformConfigOverride("devices", "sim_camera_delay", "1000");
    kestu::SimulatedCameraReset();
  }
  void TearDown() override { kestu::PlatformConfigOverride("devices", "sim_camera", "none"); }
};

TEST_F(SimulatedCameraPower, AtomSwitchTakesEffectAfterTheDelay) {
  ASSERT_FALSE(CameraPresent());
  EXPECT_EQ(AtomPower("_ATOM_Power_On", 3), 1);
  EXPECT_FALSE(CameraPresent());
  Sleep(999);
  EXPECT_FALSE(CameraPresent());
  Sleep(1);
  EXPECT_TRUE(CameraPresent());
  EXPECT_EQ(AtomPower("_ATOM_Power_State", 3), 1);

  EXPECT_EQ(AtomPower("_ATOM_Power_Off", 3), 1);
  EXPECT_TRUE(CameraPresent());
  Sleep(1000);
  EXPECT_FALSE(CameraPresent());
}

TEST_F(SimulatedCameraPower, AtomCameraIsDeviceFourOnTheM6) {
  const struct {
    const char* model;
    int device;
    int result;
  } cases[] = {{"kestu M2", 3, 1}, {"kestu M2", 4, 0}, {"KESTU m6", 4, 1}, {"kestu M6", 3, 0}, {"", 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " device " + std::to_string(c.device));
    kestu::test::WriteDevicePlatformIni({"[device]", std::string("model = ") + c.model});
    kestu::SimulatedCameraReset();
    ASSERT_FALSE(CameraPresent());
    EXPECT_EQ(AtomPower("_ATOM_Power_On", c.device), c.result);
    EXPECT_FALSE(CameraPresent());
    Sleep(1000);
    EXPECT_EQ(CameraPresent(), c.result == 1);
    AtomPower("_ATOM_Power_Off", c.device);
    CameraPresent();
    Sleep(1000);
    EXPECT_FALSE(CameraPresent());
  }
}

TEST_F(SimulatedCameraPower, InpoutSwitchesTheSameCamera) {
  ASSERT_FALSE(CameraPresent());
  EXPECT_EQ(InpoutCameraPower(1), 1);
  EXPECT_FALSE(CameraPresent());
  Sleep(1000);
  EXPECT_TRUE(CameraPresent());

  ControllerLibrary lib("libinpout32.so");
  auto setPort = lib.Get<unsigned char (*)(std::uint16_t, std::uint32_t, unsigned char)>("Set_PortVal");
  ASSERT_NE(setPort, nullptr);
  EXPECT_EQ(setPort(0x70, 0, 1), 0);  // a port the controller does not have changes nothing
  EXPECT_TRUE(CameraPresent());
  Sleep(1000);
  EXPECT_TRUE(CameraPresent());
  EXPECT_EQ(setPort(0x6C, 0, 1), 1);
  EXPECT_TRUE(CameraPresent());
  Sleep(1000);
  EXPECT_FALSE(CameraPresent());
}

TEST_F(SimulatedCameraPower, SwitchOutlivesTheLibraryAndTheProcess) {
  ASSERT_FALSE(CameraPresent());
  EXPECT_EQ(AtomPower("_ATOM_Power_On", 3), 1);
  // A new process sees the state recorded earlier as settled.
  kestu::SimulatedCameraReset();
  EXPECT_TRUE(CameraPresent());

  // With no state recorded yet, the configured start state holds.
  std::filesystem::remove_all(kestu::test::TestRoot() + "/runtime/kestu-devices");
  kestu::PlatformConfigOverride("devices", "sim_camera", "on");
  kestu::SimulatedCameraReset();
  EXPECT_TRUE(CameraPresent());
  kestu::PlatformConfigOverride("devices", "sim_camera", "none");
  EXPECT_FALSE(CameraPresent());
}

TEST_F(SimulatedCameraPower, AnUnusableRuntimeFolderGivesWayToAPrivateOne) {
  std::string blocker = kestu::test::TestRoot() + "/blocker";
  std::ofstream(blocker) << "a file where the folder should be";
  kestu::test::WriteDevicePlatformIni({"[paths]", "runtime = " + blocker});
  EXPECT_EQ(AtomPower("_ATOM_Power_On", 3), 1);
  EXPECT_EQ(InpoutCameraPower(0), 1);
  EXPECT_TRUE(std::filesystem::exists(kestu::test::TestRoot() + "/data/run/kestu-devices/camera-power"));
}

// Another local user made the runtime folder first (as /tmp/kestu-<uid> can be, without XDG_RUNTIME_DIR) and
// filled it with links to the user's files: the libraries neither use it nor follow the links.
TEST_F(SimulatedCameraPower, AnotherUsersRuntimeFolderIsNotTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as a second user needs root";
  namespace fs = std::filesystem;
  const std::string root = kestu::test::TestRoot();
  const std::string planted = root + "/planted-runtime";
  const std::string victim = root + "/victim";
  fs::remove_all(planted);
  fs::create_directories(planted + "/kestu-devices");
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, planted + "/kestu-devices/camera-power");
  // The name this process's temporary file once had.
  fs::create_symlink(victim, planted + "/kestu-devices/camera-power." + std::to_string(getpid()) + ".tmp");
  for (const auto& entry : fs::recursive_directory_iterator(planted))
    ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
  fs::permissions(planted, fs::perms::all);
  fs::permissions(planted + "/kestu-devices", fs::perms::all);

  kestu::test::WriteDevicePlatformIni({"[paths]", "runtime = " + planted});
  EXPECT_EQ(AtomPower("_ATOM_Power_On", 3), 1);
  EXPECT_EQ(InpoutCameraPower(0), 1);
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_TRUE(fs::is_regular_file(root + "/data/run/kestu-devices/camera-power"));
}

TEST(VolumeLibrary, SimulatedMasterKeepsLevelAndMute) {
  EXPECT_EQ(GetMaxVolume(), 100.0f);
  const struct {
    float set;
    float got;
  } levels[] = {{50.0f, 50.0f}, {-5.0f, 0.0f}, {150.0f, 100.0f}, {NAN, 0.0f}, {33.5f, 33.5f}};
  for (const auto& c : levels) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(SetMasterVolume(c.set), c.got);
    EXPECT_EQ(GetMasterVolume(), c.got);
  }
  for (int mute : {1, 0, 7, 0}) {
    EXPECT_EQ(SetMute(mute), 1);
    EXPECT_EQ(GetMute(), mute != 0 ? 1 : 0);
  }
  EXPECT_EQ(GetMasterVolume(), 33.5f);  // muting keeps the level
}

TEST(VolumeLibrary, GraphVolumeCurve) {
  const struct {
    float level;
    float hundredthsDb;
  } cases[] = {{0.0f, -10000.0f}, {-3.0f, -10000.0f}, {NAN, -10000.0f}, {1.0f, -10000.0f},
               {10.0f, -6000.0f}, {50.0f, -1806.18f}, {100.0f, 0.0f},    {150.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_NEAR(GetDShowVolume(c.level), c.hundredthsDb, 0.5f);
  }
  // Every step up is at least as loud as the one before, and the top steps are not silent.
  float previous = -10000.0f;
  for (int level = 0; level <= 100; ++level) {
    float v = GetDShowVolume(static_cast<float>(level));
    EXPECT_GE(v, previous) << level;
    previous = v;
  }
  EXPECT_GT(GetDShowVolume(99.0f), -50.0f);
}

}  // namespace
