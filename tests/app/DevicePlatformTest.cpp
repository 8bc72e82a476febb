#include "app/DevicePlatform.h"

#include "app/AppGlobals.h"

#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/devices/SimulatedCamera.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tests/platform/devices/DeviceTestEnv.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

constexpr char kCamera[] = "USB\\VID_05E3&PID_0505&MI_00\\6&2B4E1B1&0&0000";
constexpr char kAtomTouchpad[] = "ACPI\\PNP0F30\\4&9BB277B&0";
constexpr char kInpoutTouchpad[] = "ACPI\\PNP0F31\\4&BB42AC&0";

// The machine's own devices are left out; each test declares the devices it needs.
class DevicePlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    kestu::test::WriteDevicePlatformIni();
    std::filesystem::remove_all(kestu::test::TestRoot() + "/runtime/kestu-devices");
    kestu::PlatformConfigOverride("devices", "sysfs", "/nonexistent");
    kestu::PlatformConfigOverride("devices", "sim_camera", "none");
    kestu::PlatformConfigOverride("devices", "enum_cost_ms", "1");
    Declare({});
  }
  void TearDown() override {
    Declare({});
    kestu::PlatformConfigOverride("devices", "sim_camera", "none");
    InitTouchpadFacts();
  }
  static void Declare(const std::vector<std::string>& ids) {
    std::string list;
    for (const std::string& id : ids) list += (list.empty() ? "" : ",") + id;
    kestu::PlatformConfigOverride("devices", "simulated", list);
  }
  // Runs SetCameraPower and returns its result and the milliseconds it took on the manual clock.
  static std::pair<int, ULONGLONG> TimedPower(int on, int attempts, int variant) {
    ULONGLONG start = kestu::ClockNowMs();
    int result = SetCameraPower(on, 5500, attempts, variant);
    return {result, kestu::ClockNowMs() - start};
  }
};

TEST_F(DevicePlatform, ModelAndWindowsFamily) {
  const struct {
    const char* model;
    const char* windows;
    int m2, m5, m6, m7;
    const char* osClass;
  } cases[] = {
      {"KESTU M6", "7", 0, 0, 1, 0, "Win7"},     {"\"kestu M6 \"", "Vista", 0, 0, 0, 0, "Vista"},
      {"kestu m2", "XP", 1, 0, 0, 0, "XP"},      {"kestu M5", "10", 0, 1, 0, 0, "XP"},
      {"kestu M7", "8", 0, 0, 0, 1, "XP"},       {"", "vista", 0, 0, 0, 0, "Vista"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " / " + c.windows);
    kestu::PlatformConfigOverride("device", "model", c.model);
    kestu::PlatformConfigOverride("system", "windows", c.windows);
    InitOsAndModelFacts();
    EXPECT_EQ(isModelM2, c.m2);
    EXPECT_EQ(isModelM5, c.m5);
    EXPECT_EQ(isModelM6, c.m6);
    EXPECT_EQ(isModelM7, c.m7);
    EXPECT_EQ(kestu::WideToUtf8(g_osClass), c.osClass);
  }
  kestu::PlatformConfigOverride("device", "model", "");
  kestu::PlatformConfigOverride("system", "windows", "Vista");
  InitOsAndModelFacts();
  EXPECT_EQ(g_modelName[0], u'\0');
}

TEST_F(DevicePlatform, PresenceMatchesInstanceIdPrefixes) {
  Declare({kCamera, kAtomTouchpad});
  const struct {
    const WCHAR* list;
    int present;
  } cases[] = {
      {kCameraDeviceId, 1},
      {u"usb\\vid_05e3&pid_0505&mi_0", 1},
      {u"USB\\VID_05E3&PID_0506&MI_0", 0},
      {u"USB\\VID_05E3&PID_0505&MI_00\\6&2B4E1B1&0&0000", 1},
      {u"USB\\VID_05E3&PID_0505&MI_00\\6&2B4E1B1&0&00000", 0},  // longer than the id
      {u"ACPI\\PNP0F31\\4&BB42AC&0|ACPI\\PNP0F31\\4&9BB277B&0", 0},
      {u"ACPI\\PNP0F30\\4&BB42AC&0|ACPI\\PNP0F30\\4&9BB277B&0", 1},
      {u"ACPI\\PNP0F31||HID\\", 0},  // an empty piece names no device
      {u"", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list ? kestu::WideToUtf8(c.list) : "(null)");
    EXPECT_EQ(IsDevicePresent(c.list), c.present);
  }
  InitCameraPresentAtStart();
  InitTouchpadFacts();
  EXPECT_EQ(g_cameraPresentAtStart, 1);
  EXPECT_EQ(g_hasTouchpadPnp0F30, 1);
  EXPECT_EQ(g_hasTouchpadPnp0F31, 0);
}

TEST_F(DevicePlatform, CameraPowerWithoutAController) {
  const struct {
    const char* what;
    bool cameraPresent;
    const char* touchpad;  // the controller library of this pointing device is missing
    int on, attempts;
    int result;
    ULONGLONG tookMs;
  } cases[] = {
      {"no attempts", false, "", 1, 0, 0, 0},
      {"already on", true, "", 1, 1, 1, 1},
      // Nothing is switched without a controller, so there is nothing to wait for: one look.
      {"off, nothing to switch", true, "", 0, 1, 1, 1},
      {"on, nothing to switch", false, "", 1, 1, 0, 1},
      {"two attempts, nothing to switch", false, "", 1, 2, 0, 1},
      {"on 2 counts as off", false, "", 2, 1, 0, 1},
      // A controller was meant to be called: the wait runs to its time-out.
      {"inpout32.dll missing", false, kInpoutTouchpad, 1, 1, 0, 5500},
      {"inpout32.dll missing, two attempts", false, kInpoutTouchpad, 1, 2, 0, 11000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> devices;
    if (c.cameraPresent) devices.push_back(kCamera);
    if (*c.touchpad) devices.push_back(c.touchpad);
    Declare(devices);
    InitTouchpadFacts();
    auto [result, took] = TimedPower(c.on, c.attempts, 0);
    EXPECT_EQ(result, c.result);
    // A wait ends on the first look at or past the time-out; each look costs 1 ms here.
    EXPECT_GE(took, c.tookMs);
    EXPECT_LE(took, c.tookMs + c.attempts);
  }
}

TEST_F(DevicePlatform, CameraPowerThroughAtomControl) {
  Declare({kAtomTouchpad});
  InitTouchpadFacts();
  kestu::PlatformConfigOverride("devices", "sim_camera", "off");
  kestu::PlatformConfigOverride("devices", "sim_camera_delay", "1500");
  kestu::SimulatedCameraReset();
  ASSERT_EQ(IsDevicePresent(kCameraDeviceId), 0);

  // The wait looks at the devices every tenth of a second (each look costs 1 ms here), so the camera is
  // seen within one such step of its arrival.
  constexpr ULONGLONG kSeenBy = 1500 + 101 + 1;
  auto [on, onTook] = TimedPower(1, 1, 0);
  EXPECT_EQ(on, 1);
  EXPECT_GE(onTook, 1500u);
  EXPECT_LE(onTook, kSeenBy);

  // Variant 1 addresses device 4, which this model's controller does not have: the camera stays on.
  auto [stillOn, variantTook] = TimedPower(0, 1, 1);
  EXPECT_EQ(stillOn, 1);
  EXPECT_GE(variantTook, 5500u);

  auto [off, offTook] = TimedPower(0, 1, 0);
  EXPECT_EQ(off, 0);
  EXPECT_LE(offTook, kSeenBy);
}

std::vector<UINT> g_dispatched;

LRESULT LoggingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER || (message >= 0x0200 && message <= 0x0209)) g_dispatched.push_back(message);
  return DefWindowProc(hWnd, message, wParam, lParam);
}

TEST_F(DevicePlatform, PumpDropsMouseInputAndKeepsTheQuitMessage) {
  WNDCLASS wc{};
  wc.lpfnWndProc = LoggingProc;
  wc.lpszClassName = u"PumpTestWindow";
  RegisterClass(&wc);
  HWND hWnd = CreateWindowEx(0, u"PumpTestWindow", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hWnd, nullptr);
  g_dispatched.clear();
  for (UINT message : {WM_USER + 1u, 0x0200u, 0x0201u, 0x0209u, WM_USER + 2u}) PostMessage(hWnd, message, 0, 0);

  ULONGLONG start = kestu::ClockNowMs();
  PumpPendingMessages();
  EXPECT_EQ(g_dispatched, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(kestu::ClockNowMs() - start, 5u);  // 1 ms after each message, none for empty passes

  PostQuitMessage(7);
  PumpPendingMessages();
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  DestroyWindow(hWnd);
}

int g_ticks = 0;

LRESULT QuittingTimerProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && ++g_ticks == 3) PostQuitMessage(0);
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// The power wait serves the window's timers while it waits, and the program's end (its quit message) ends
// the wait at once, with the quit message left for the program's loop.
TEST_F(DevicePlatform, PowerWaitServesTimersAndEndsWithTheProgram) {
  Declare({kInpoutTouchpad});
  InitTouchpadFacts();
  WNDCLASS wc{};
  wc.lpfnWndProc = QuittingTimerProc;
  wc.lpszClassName = u"WaitTestWindow";
  RegisterClass(&wc);
  HWND hWnd = CreateWindowEx(0, u"WaitTestWindow", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hWnd, nullptr);
  g_ticks = 0;
  SetTimer(hWnd, 1, 300, nullptr);
  auto [result, took] = TimedPower(1, 1, 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_ticks, 3);
  EXPECT_GE(took, 900u);
  EXPECT_LT(took, 1000u);
  MSG msg;
  EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  DestroyWindow(hWnd);
}

}  // namespace

namespace {

TEST(VolumeMaximum, ComesFromTheVolumeLibraryTruncated) {
  g_maxVolume = -1;
  ReadMaxVolume();
  EXPECT_EQ(g_maxVolume, 100);
}

}  // namespace
