#include "platform/base/LastError.h"
#include "platform/base/PlatformConfig.h"
#include "platform/devices/DeviceNotification.h"
#include "platform/sys/Drives.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestu::test {
namespace {

LRESULT Quiet(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// Drives come and go by rewriting the mount table file the layer reads instead of the kernel's.
class DeviceNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = TestRoot() + "/mounts";
    std::filesystem::create_directories(folder);
    m_table = folder + "/mountinfo";
    Mount("");
    PlatformConfigOverride("drives", "mounts", "on");
    PlatformConfigOverride("drives", "mount_table", m_table);
    ResetDrives();
    WNDCLASS wc{};
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = u"DeviceNotificationTest";
    RegisterClass(&wc);
  }
  void TearDown() override {
    PlatformConfigOverride("drives", "mounts", "off");
    PlatformConfigOverride("drives", "mount_table", "");
    ResetDrives();
  }

  // Writes the table in place, or beside it and renamed over it as tools that replace files do.
  void Mount(const std::string& volumes, bool rename = false) {
    const std::string target = rename ? m_table + ".new" : m_table;
    std::ofstream(target) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n" << volumes;
    if (rename) std::filesystem::rename(target, m_table);
  }

  static HWND Window() {
    return CreateWindowEx(0, u"DeviceNotificationTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }

  static HDEVNOTIFY RegisterFor(HWND hWnd, const GUID& classGuid) {
    DEV_BROADCAST_DEVICEINTERFACE filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = classGuid;
    return RegisterDeviceNotification(hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  }

  struct Seen {
    HWND hWnd;
    WPARAM event;
    DWORD type;
    DWORD unitMask;  // volumes
    bool disk;       // interfaces: of the disk class
  };
  // Waits for the next posted message; the watcher thread posts them as it sees the table change.
  static Seen Next() {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
      if (msg.message != WM_DEVICECHANGE) continue;
      const auto* hdr = reinterpret_cast<const DEV_BROADCAST_HDR*>(msg.lParam);
      Seen seen{msg.hwnd, msg.wParam, hdr->dbch_devicetype, 0, false};
      if (hdr->dbch_devicetype == DBT_DEVTYP_VOLUME)
        seen.unitMask = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(hdr)->dbcv_unitmask;
      else
        seen.disk = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(hdr)->dbcc_classguid == GUID_DEVINTERFACE_DISK;
      return seen;
    }
    return {};
  }

  std::string m_table;
};

TEST_F(DeviceNotificationTest, ADriveArrivingAndLeavingReachesTheRegisteredWindows) {
  HWND browser = Window();
  HWND other = Window();
  HDEVNOTIFY usb = RegisterFor(browser, GUID_DEVINTERFACE_USB_DEVICE);
  HDEVNOTIFY disk = RegisterFor(browser, GUID_DEVINTERFACE_DISK);
  HDEVNOTIFY otherUsb = RegisterFor(other, GUID_DEVINTERFACE_USB_DEVICE);
  ASSERT_TRUE(usb && disk && otherUsb);
  const DWORD before = GetLogicalDrives();

  Mount("30 1 8:17 / /media/user/STICK rw - vfat /dev/sdb1 rw\n");
  const struct {
    HWND hWnd;
    WPARAM event;
    DWORD type;
  } arrival[] = {{browser, DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE},
                 {browser, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME},
                 {other, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME}},
    removal[] = {{browser, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME},
                 {other, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME},
                 {browser, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE}};
  DWORD added = 0;
  for (const auto& expected : arrival) {
    const Seen seen = Next();
    EXPECT_EQ(seen.hWnd, expected.hWnd);
    EXPECT_EQ(seen.event, expected.event);
    ASSERT_EQ(seen.type, expected.type);
    if (seen.type == DBT_DEVTYP_VOLUME) {
      added = seen.unitMask;
    } else {
      EXPECT_TRUE(seen.disk);
    }
  }
  EXPECT_EQ(added, GetLogicalDrives() & ~before);
  EXPECT_EQ(added & (added - 1), 0u);  // one letter
  EXPECT_EQ(LinuxToWindowsPath("/media/user/STICK").value_or(u"?")[0], u'A' + __builtin_ctz(added));

  Mount("", true);
  for (const auto& expected : removal) {
    const Seen seen = Next();
    EXPECT_EQ(seen.hWnd, expected.hWnd);
    EXPECT_EQ(seen.event, expected.event);
    ASSERT_EQ(seen.type, expected.type);
    if (seen.type == DBT_DEVTYP_VOLUME) {
      EXPECT_EQ(seen.unitMask, added);
    }
  }
  EXPECT_EQ(GetLogicalDrives(), before);

  for (HDEVNOTIFY handle : {usb, disk, otherUsb}) EXPECT_TRUE(UnregisterDeviceNotification(handle));
  EXPECT_FALSE(UnregisterDeviceNotification(usb));
  DestroyWindow(browser);
  DestroyWindow(other);
}

TEST_F(DeviceNotificationTest, BadRegistrationsAreRefused) {
  HWND hWnd = Window();
  DEV_BROADCAST_VOLUME volume{sizeof(DEV_BROADCAST_VOLUME), DBT_DEVTYP_VOLUME, 0, 0, 0};
  EXPECT_EQ(RegisterDeviceNotification(hWnd, nullptr, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
  EXPECT_EQ(RegisterDeviceNotification(hWnd, &volume, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
  EXPECT_EQ(RegisterFor(nullptr, GUID_DEVINTERFACE_DISK), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HDEVNOTIFY all = RegisterDeviceNotification(hWnd, nullptr, DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(UnregisterDeviceNotification(all));
  EXPECT_FALSE(UnregisterDeviceNotification(nullptr));
  DestroyWindow(hWnd);
}

}  // namespace
}  // namespace kestu::test
