/*
 * Drives the emulated window services through Win32 calls and checks what they report back, from
 * screen layout to icons. Layout tests set [screen] keys, restart the headless host and then read
 * metrics, monitors and the tray window. The event tests change a setting, query a suspend or
 * raise a signal, and judge the result by the messages the fixture's window procedure logged or by
 * the state the host recorded. Configuration overrides and the fixture's log and hook are shared
 * state, so keys are set before the host starts and cleared afterwards.
 */
#include "WinFixture.h"

#include "platform/base/PlatformConfig.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/gdi/ResourceTable.h"
#include "tests/support/TestEnv.h"
#include "platform/win/Input.h"
#include "platform/win/Power.h"
#include "platform/win/Screen.h"

#include <algorithm>
#include <csignal>
#include <fstream>

namespace {

// Callback for EnumDisplayMonitors: data must carry the address of a std::vector<MONITORINFO>,
// which gains one entry per monitor. The structure's size is filled in first because
// GetMonitorInfo requires it, and returning TRUE keeps the enumeration going.
BOOL CollectMonitor(HMONITOR m, HDC, RECT*, LPARAM data) {
  MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
  GetMonitorInfo(m, &info);
  reinterpret_cast<std::vector<MONITORINFO>*>(data)->push_back(info);
  return TRUE;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

class ScreenTest : public WinFixture {
 protected:
  void TearDown() override {
    // Width and height are cleared too, though Configure never sets them: the surface size test
    // overrides them itself, and overrides outlast the fixture object.
    for (const char* key : {"width", "height", "second", "taskbar"}) kestu::PlatformConfigOverride("screen", key, "");
    WinFixture::TearDown();
  }
  // Applies [screen] keys and starts the window services afresh.
  void Configure(const char* second, const char* taskbar) {
    kestu::PlatformConfigOverride("screen", "second", second);
    kestu::PlatformConfigOverride("screen", "taskbar", taskbar);
    kestu::test::UseHeadlessHost();
  }
};

TEST_F(ScreenTest, MonitorsAndWorkAreaFromConfiguration) {
  struct Case {
    const char* second;
    const char* taskbar;
    size_t monitors;
    RECT work;
  };
  // The two keys use different layouts. second is x, y, width, height, so "800,0,1024,768" becomes
  // the rectangle 800,0,1824,768. taskbar is left, top, right, bottom, so "740,0,800,480" leaves a
  // work area ending at x = 740.
  std::vector<Case> cases = {
      {"", "", 1, {0, 0, 800, 480}},
      {"800,0,1024,768", "0,450,800,480", 2, {0, 0, 800, 450}},
      {"", "0,0,800,30", 1, {0, 30, 800, 480}},
      {"", "0,0,60,480", 1, {60, 0, 800, 480}},
      {"", "740,0,800,480", 1, {0, 0, 740, 480}},
  };
  for (const Case& c : cases) {
    Configure(c.second, c.taskbar);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    std::vector<MONITORINFO> seen;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&seen));
    // Fatal on a mismatch, because the checks below index into the list.
    ASSERT_EQ(seen.size(), c.monitors) << c.taskbar;
    EXPECT_EQ(seen[0].dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_TRUE(Same(seen[0].rcWork, c.work)) << c.taskbar;
    if (c.monitors == 2) {
      EXPECT_EQ(seen[1].dwFlags, 0u);
      EXPECT_TRUE(Same(seen[1].rcMonitor, RECT{800, 0, 1824, 768}));
    }
    HWND tray = FindWindow(u"Shell_TrayWnd", nullptr);
    EXPECT_EQ(tray != nullptr, *c.taskbar != 0);
    RECT r{};
    if (tray) {
      EXPECT_TRUE(GetWindowRect(tray, &r));
      // Holds either when the tray is hidden or when a hit test at its top left corner finds
      // something else.
      EXPECT_FALSE(IsWindowVisible(tray) && WindowFromPoint({r.left, r.top}) == tray) << "never takes input";
    }
  }
}

// Each screen surface holds every pixel, so a size whose surfaces would pass 256 MB is refused with one line.
TEST_F(ScreenTest, AScreenTooBigForItsSurfacesIsRefused) {
  struct Case {
    const char* width;
    const char* height;
    const char* second;
    RECT primary;
    size_t monitors;
    const char* said;  // the start of the one line on standard error, or empty for none
  };
  // The sizes work out at 8 bytes a pixel: 8192 x 4200 x 8 is 275,251,200 bytes, reported as 262
  // MB. A refused primary falls back to 800 x 480 while an acceptable second monitor is kept; a
  // refused second leaves the primary alone.
  const Case cases[] = {
      {"7680", "4320", "", {0, 0, 7680, 4320}, 1, ""},  // 253 MB: the largest common size still fits
      {"16384", "16384", "", {0, 0, 800, 480}, 1, "kestu: platform.ini [screen] 16384x16384 needs 2048 MB"},
      {"8192", "4200", "", {0, 0, 800, 480}, 1, "kestu: platform.ini [screen] 8192x4200 needs 262 MB"},
      {"16384", "16384", "800,0,800,480", {0, 0, 800, 480}, 2, "kestu: platform.ini [screen] 16384x16384"},
      {"800", "480", "800,0,1920,1080", {0, 0, 800, 480}, 2, ""},
      // Small monitors far apart still need a picture of everything between them.
      {"800", "480", "60000,60000,800,480", {0, 0, 800, 480}, 1,
       "kestu: platform.ini [screen] second = 60000,60000,800,480 needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + "x" + c.height + " " + c.second);
    kestu::PlatformConfigOverride("screen", "width", c.width);
    kestu::PlatformConfigOverride("screen", "height", c.height);
    // Capturing has to begin before Configure, since the refusal is printed while the services
    // start.
    testing::internal::CaptureStderr();
    Configure(c.second, "");
    std::vector<RECT> monitors = kestu::Monitors();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Same(monitors[0], c.primary));
    EXPECT_EQ(monitors.size(), c.monitors);
    if (*c.said) {
      // rfind from position 0 can match only at the very start, so this is a prefix test.
      EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

TEST_F(ScreenTest, ScreenChangesReachWindowsAndTheHost) {
  auto* host = new kestu::HeadlessHost();
  // Ownership moves to the installed backend; the raw pointer is kept only to read what the host
  // recorded.
  kestu::InstallHostBackend(std::unique_ptr<kestu::HostBackend>(host));
  HWND h = Make({0, 0, 10, 10}, 0);
  s_log.clear();
  SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE);
  BOOL active = TRUE;
  SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  EXPECT_FALSE(active);
  EXPECT_FALSE(host->m_bScreenSaver);
  keybd_event(0, 0, 0, 0);
  EXPECT_EQ(host->m_idleResets, 1);
  kestu::SetMonitors({{0, 0, 480, 800}});
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
  // Both changes are expected exactly once and in the order made: the screen saver setting, then
  // the new monitor size.
  EXPECT_EQ(Sequence(h, {WM_SETTINGCHANGE, WM_DISPLAYCHANGE}), (std::vector<UINT>{WM_SETTINGCHANGE, WM_DISPLAYCHANGE}));
  SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
  EXPECT_TRUE(host->m_bScreenSaver);
  kestu::SetMonitors({{0, 0, 800, 480}});
  // Minimising the main window minimises the host's window.
  SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(host->m_bMinimized);
  EXPECT_TRUE(IsIconic(h));
  SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(host->m_bMinimized);
  EXPECT_FALSE(IsIconic(h));
}

TEST_F(ScreenTest, SuspendIsRefusedWhileAWindowSaysSo) {
  HWND a = Make({0, 0, 10, 10}, 0);
  Make({0, 0, 10, 10}, 0);
  bool deny = false;
  // Only the first window ever refuses; the second falls through to DefWindowProc, so one refusal
  // is enough to deny the suspend.
  s_hook = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (h == a && m == WM_POWERBROADCAST && w == PBT_APMQUERYSUSPEND && deny) return BROADCAST_QUERY_DENY;
    return std::nullopt;
  };
  // True means denied, not permitted.
  EXPECT_FALSE(kestu::QuerySuspend());
  deny = true;
  EXPECT_TRUE(kestu::QuerySuspend());
  EXPECT_TRUE(kestu::SuspendDenied());
  deny = false;
  // A new query replaces the remembered answer, so the earlier refusal does not stick.
  EXPECT_FALSE(kestu::QuerySuspend());
  EXPECT_FALSE(kestu::SuspendDenied());
}

TEST_F(ScreenTest, TerminationClosesTheMainWindowAndTheScreenIsSaved) {
  kestu::PlatformConfigOverride("host", "type", "headless");
  kestu::StartHost();
  HWND main = Make({0, 0, 800, 480}, RGB(10, 20, 30));
  Make({0, 0, 10, 10}, 0, main);
  std::string png = kestu::test::TestRoot() + "/screen.png";
  ASSERT_TRUE(kestu::SaveScreenPng(png));
  std::ifstream in(png, std::ios::binary);
  // A PNG has an 8-byte signature, then a 4-byte length and the chunk type at offset 12. Width and
  // height follow as big-endian 32-bit numbers at 16 and 20; their low two bytes suffice here, 800
  // being 3 * 256 + 32.
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  EXPECT_EQ(std::string(head.begin() + 12, head.begin() + 16), "IHDR");
  EXPECT_EQ((head[18] << 8) | head[19], 800) << "width";
  EXPECT_EQ((head[22] << 8) | head[23], 480) << "height";

  // The loop below tests IsWindow before each GetMessage, because once the main window is
  // destroyed GetMessage could wait forever.
  raise(SIGTERM);
  // The close request arrives through the host's input: wait for it, as the program's loop would.
  MSG msg;
  while (IsWindow(main) && GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  EXPECT_EQ(Count(main, WM_CLOSE), 1);
  kestu::PlatformConfigOverride("host", "type", "");
}

TEST(IconTest, ClassIconComesFromTheBitmapResources) {
  kestu::test::UseHeadlessHost();
  // A 2 x 1 24-bit BMP registered as resource 7.
  static const unsigned char bmp[] = {
      'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                                  // file header
      40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,        // info header
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                  //
      0, 0, 255, 255, 0, 0, 0, 0};                                                      // red, blue, padding
  // The array is 62 bytes: 14 and 40 of headers, then one row of 2 x 3 bytes padded to 8, as BMP
  // rows end on a 4-byte boundary.
  static const kestu::ResourceEntry entry{7, bmp, sizeof(bmp)};
  kestu::RegisterResources(&entry, 1);
  EXPECT_EQ(LoadIcon(nullptr, 8), nullptr);
  HICON icon = LoadIcon(nullptr, 7);
  ASSERT_NE(icon, nullptr);
  pixman_image_t* image = kestu::IconImage(icon);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(pixman_image_get_width(image), 2);
  EXPECT_EQ(LoadIcon(nullptr, 7), icon) << "a resource icon is shared";

  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hIcon = icon;
  wc.lpszClassName = u"WithIcon";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND h = CreateWindowEx(0, u"WithIcon", u"t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(kestu::ClassIconOf(h), icon);
  DestroyWindow(h);

  EXPECT_TRUE(DestroyIcon(icon));
  // Destroying is not repeatable: the stale handle is rejected and no longer yields an image.
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_EQ(kestu::IconImage(icon), nullptr);
  HICON again = LoadIcon(nullptr, 7);  // loaded afresh once destroyed
  ASSERT_NE(kestu::IconImage(again), nullptr);
  EXPECT_TRUE(DestroyIcon(again));
}
