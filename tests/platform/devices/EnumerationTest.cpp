#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/devices/SetupApi.h"
#include "platform/devices/SimulatedCamera.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// A small sysfs tree: one file per attribute, as the kernel shows it.
class FakeSysfs {
 public:
  explicit FakeSysfs(const std::string& name) : m_root(kestu::test::TestRoot() + "/" + name) {
    fs::remove_all(m_root);
    fs::create_directories(m_root);
  }
  void Add(const std::string& folder, const std::map<std::string, std::string>& files) {
    fs::create_directories(m_root / folder);
    for (const auto& [file, text] : files) std::ofstream(m_root / folder / file) << text << "\n";
  }
  std::string Root() const { return m_root.string(); }

 private:
  fs::path m_root;
};

std::vector<std::string> InstanceIds(DWORD flags, const GUID* classGuid = nullptr) {
  std::vector<std::string> ids;
  HDEVINFO set = SetupDiGetClassDevs(classGuid, nullptr, nullptr, flags);
  EXPECT_NE(set, INVALID_HANDLE_VALUE);
  if (set == INVALID_HANDLE_VALUE) return ids;
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof(data);
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
    WCHAR id[MAX_PATH];
    EXPECT_TRUE(SetupDiGetDeviceInstanceId(set, &data, id, MAX_PATH, nullptr));
    ids.push_back(kestu::WideToUtf8(id));
  }
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  return ids;
}

class Enumeration : public ::testing::Test {
 protected:
  void SetUp() override {
    kestu::PlatformConfigOverride("devices", "simulated", "");
    kestu::PlatformConfigOverride("devices", "sim_camera", "none");
    kestu::PlatformConfigOverride("devices", "sysfs", m_sysfs.Root());
  }
  void TearDown() override {
    kestu::PlatformConfigOverride("devices", "sysfs", "/nonexistent");
  }
  FakeSysfs m_sysfs{"sysfs"};
};

TEST_F(Enumeration, SysfsDevicesGetWindowsInstanceIds) {
  m_sysfs.Add("bus/usb/devices/usb1", {{"version", " 2.00"}, {"idVendor", "1d6b"}, {"idProduct", "0002"}});
  // A composite camera: the device and one node per interface.
  m_sysfs.Add("bus/usb/devices/1-1", {{"idVendor", "05e3"}, {"idProduct", "0505"}, {"bNumInterfaces", " 2"}});
  m_sysfs.Add("bus/usb/devices/1-1:1.0", {{"bInterfaceNumber", "00"}, {"bInterfaceClass", "0e"}});
  m_sysfs.Add("bus/usb/devices/1-1:1.1", {{"bInterfaceNumber", "01"}, {"bInterfaceClass", "0e"}});
  // A single-interface device with a serial number: no interface node, the serial is the instance.
  m_sysfs.Add("bus/usb/devices/1-2", {{"idVendor", "046d"}, {"idProduct", "c52b"}, {"bNumInterfaces", " 1"}, {"serial", "ab12"}});
  m_sysfs.Add("bus/usb/devices/1-2:1.0", {{"bInterfaceNumber", "00"}, {"bInterfaceClass", "03"}});
  m_sysfs.Add("bus/acpi/devices/PNP0F13:00", {{"hid", "PNP0F13"}, {"path", "\\_SB_.PCI0.PS2M"}});
  m_sysfs.Add("bus/acpi/devices/PNP0C0A:00", {{"hid", "PNP0C0A"}, {"uid", "1"}, {"status", "31"}});
  m_sysfs.Add("bus/acpi/devices/PNP0303:00", {{"hid", "PNP0303"}, {"status", "0"}});  // not present
  m_sysfs.Add("bus/acpi/devices/LNXSYSTM:00", {{"hid", "LNXSYSTM"}});                  // Linux's own
  m_sysfs.Add("bus/acpi/devices/device:00", {{"path", "\\_SB_.PC00"}});                // no hardware id

  std::vector<std::string> ids = InstanceIds(DIGCF_PRESENT | DIGCF_ALLCLASSES);
  // Suffixes made from location hashes are checked for their form only.
  const std::vector<std::string> expected = {
      "USB\\VID_05E3&PID_0505\\5&*&0&1",
      "USB\\VID_05E3&PID_0505&MI_00\\6&*&0&0000",
      "USB\\VID_05E3&PID_0505&MI_01\\6&*&0&0001",
      "USB\\VID_046D&PID_C52B\\AB12",
      "USB\\ROOT_HUB20\\4&*&0&0",
      "ACPI\\PNP0C0A\\1",
      "ACPI\\PNP0F13\\4&*&0",
  };
  ASSERT_EQ(ids.size(), expected.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    size_t star = expected[i].find('*');
    if (star == std::string::npos) {
      EXPECT_EQ(ids[i], expected[i]);
      continue;
    }
    std::string head = expected[i].substr(0, star), tail = expected[i].substr(star + 1);
    ASSERT_GT(ids[i].size(), head.size() + tail.size());
    EXPECT_EQ(ids[i].substr(0, head.size()), head);
    EXPECT_EQ(ids[i].substr(ids[i].size() - tail.size()), tail);
    std::string hash = ids[i].substr(head.size(), ids[i].size() - head.size() - tail.size());
    EXPECT_EQ(hash.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  }
  // Ids are the same on every scan.
  EXPECT_EQ(InstanceIds(DIGCF_PRESENT | DIGCF_ALLCLASSES), ids);
  // A class set holds only that class.
  EXPECT_EQ(InstanceIds(DIGCF_PRESENT, &GUID_DEVCLASS_MOUSE), std::vector<std::string>{ids.back()});
}

TEST_F(Enumeration, DeclaredDevicesFollowTheMachinesOwn) {
  m_sysfs.Add("bus/acpi/devices/PNP0C0A:00", {{"hid", "PNP0C0A"}, {"uid", "1"}});
  kestu::PlatformConfigOverride("devices", "simulated", " ACPI\\PNP0F30\\4&BB42AC&0 ,, USB\\VID_1234&PID_5678\\X1");
  EXPECT_EQ(InstanceIds(DIGCF_PRESENT | DIGCF_ALLCLASSES),
            (std::vector<std::string>{"ACPI\\PNP0C0A\\1", "ACPI\\PNP0F30\\4&BB42AC&0", "USB\\VID_1234&PID_5678\\X1"}));
  EXPECT_EQ(InstanceIds(DIGCF_PRESENT, &GUID_DEVCLASS_MOUSE), std::vector<std::string>{"ACPI\\PNP0F30\\4&BB42AC&0"});
}

TEST_F(Enumeration, MissingSysfsGivesAnEmptySet) {
  kestu::PlatformConfigOverride("devices", "sysfs", m_sysfs.Root() + "/absent");
  EXPECT_TRUE(InstanceIds(DIGCF_PRESENT | DIGCF_ALLCLASSES).empty());
}

TEST_F(Enumeration, CallsCheckHandlesAndBuffers) {
  kestu::PlatformConfigOverride("devices", "simulated", "ACPI\\PNP0F31\\4&9BB277B&0");
  HDEVINFO set = SetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof(data) + 4;
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
  data.cbSize = sizeof(data);
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_EQ(data.ClassGuid, GUID_DEVCLASS_MOUSE);

  WCHAR small[8];
  DWORD required = 0;
  EXPECT_FALSE(SetupDiGetDeviceInstanceId(set, &data, small, 8, &required));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(required, 25u);  // the id and its terminator
  WCHAR exact[25];
  EXPECT_TRUE(SetupDiGetDeviceInstanceId(set, &data, exact, 25, nullptr));
  EXPECT_EQ(kestu::WideToUtf8(exact), "ACPI\\PNP0F31\\4&9BB277B&0");

  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  for (HDEVINFO bad : {set, static_cast<HDEVINFO>(nullptr), INVALID_HANDLE_VALUE}) {
    EXPECT_FALSE(SetupDiEnumDeviceInfo(bad, 0, &data));
    EXPECT_FALSE(SetupDiGetDeviceInstanceId(bad, &data, exact, 25, nullptr));
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(SetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
}

TEST_F(Enumeration, EachScanCostsTheConfiguredStepOnTheManualClock) {
  // Never nothing: a presence wait that polls without pause must still reach its time-out.
  const struct {
    const char* configured;
    ULONGLONG cost;
  } cases[] = {{"7", 7}, {"0", 1}, {"-5", 1}};
  for (const auto& c : cases) {
    kestu::PlatformConfigOverride("devices", "enum_cost_ms", c.configured);
    ULONGLONG before = kestu::ClockNowMs();
    InstanceIds(DIGCF_PRESENT | DIGCF_ALLCLASSES);
    EXPECT_EQ(kestu::ClockNowMs() - before, c.cost) << c.configured;
  }
  kestu::PlatformConfigOverride("devices", "enum_cost_ms", "1");
}

}  // namespace
