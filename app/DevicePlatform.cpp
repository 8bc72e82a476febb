#include "app/DevicePlatform.h"

#include "app/ControllerLibrary.h"
#include "foundation/SystemQueries.h"
#include "platform/base/Clock.h"
#include "platform/base/TextCompare.h"
#include "platform/devices/DeviceModel.h"
#include "platform/devices/SetupApi.h"
#include "platform/win/Messages.h"

#include <string_view>

WCHAR g_modelName[MAX_PATH + 1] = {};
const WCHAR* g_osClass = u"XP";
int isModelM2 = 0;
int isModelM5 = 0;
int isModelM6 = 0;
int isModelM7 = 0;
int g_cameraPresentAtStart = 0;
int g_hasTouchpadPnp0F30 = 0;
int g_hasTouchpadPnp0F31 = 0;

namespace {

constexpr UINT kFirstMouseMessage = 0x0200;  // WM_MOUSEMOVE
constexpr UINT kLastMouseMessage = 0x0209;   // WM_MBUTTONDBLCLK
// Between two looks at the device list the wait serves messages; a look costs a walk over sysfs, so a tenth
// of a second between looks keeps the wait from taking a core while a device's arrival is still seen at once.
constexpr DWORD kPresenceScanMs = 100;

using AtomPowerProc = int (*)(int device);
using CameraPowerProc = unsigned char (*)(int on);

int ModelFlag(const WCHAR* modelName) { return kestu::EqualsNoCaseAZ(g_modelName, modelName) ? 1 : 0; }

// Does any present device's instance id begin with the prefix?
bool AnyDeviceStartsWith(HDEVINFO set, std::u16string_view prefix) {
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof(data);
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
    WCHAR id[MAX_PATH];
    if (!SetupDiGetDeviceInstanceId(set, &data, id, MAX_PATH, nullptr)) continue;
    std::u16string_view idText(id);
    if (idText.size() >= prefix.size() && kestu::EqualsNoCaseAZ(idText.substr(0, prefix.size()), prefix)) return true;
  }
  return false;
}

int AtomPower(int on, int device) {
  ControllerLibrary library(u"Atom_Control.dll", "_ATOM_Power_On");
  if (!library.IsLoaded()) return -1;
  auto call = reinterpret_cast<AtomPowerProc>(on == 1 ? library.GetKey() : library.Get("_ATOM_Power_Off"));
  return call ? call(device) : -1;
}

int InpoutCameraPower(int on) {
  ControllerLibrary library(u"inpout32.dll", "Set_PortVal");
  if (!library.IsLoaded()) return 0;
  auto call = reinterpret_cast<CameraPowerProc>(library.Get("Set_CameraPower"));
  return call ? call(on == 1 ? 1 : 0) : 0;
}

bool QuitPending() {
  MSG msg;
  return PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

// Serves messages until the tick count reaches the deadline, sleeping while there are none. False when the
// program is ending (its quit message is queued): nobody is waiting for the device any more.
bool ServeMessagesUntil(DWORD start, DWORD deadline) {
  for (;;) {
    PumpPendingMessages();
    if (QuitPending()) return false;
    const DWORD passed = GetTickCount() - start;
    if (passed >= deadline) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, deadline - passed, QS_ALLINPUT);
  }
}

}  // namespace

void InitOsAndModelFacts() {
  GetDeviceModelName(g_modelName, MAX_PATH + 1);
  WCHAR osName[MAX_PATH] = {};
  GetOsDisplayName(osName, nullptr, nullptr);
  if (kestu::EqualsNoCaseAZ(osName, u"Microsoft Windows 7"))
    g_osClass = u"Win7";
  else if (kestu::EqualsNoCaseAZ(osName, u"Microsoft Windows Vista"))
    g_osClass = u"Vista";
  else
    g_osClass = u"XP";
  isModelM2 = ModelFlag(u"kestu M2");
  isModelM5 = ModelFlag(u"kestu M5");
  isModelM6 = ModelFlag(u"kestu M6");
  isModelM7 = ModelFlag(u"kestu M7");
}

void InitCameraPresentAtStart() { g_cameraPresentAtStart = IsDevicePresent(kCameraDeviceId); }

void InitTouchpadFacts() {
  g_hasTouchpadPnp0F30 = IsDevicePresent(u"ACPI\\PNP0F30\\4&BB42AC&0|ACPI\\PNP0F30\\4&9BB277B&0");
  g_hasTouchpadPnp0F31 = IsDevicePresent(u"ACPI\\PNP0F31\\4&BB42AC&0|ACPI\\PNP0F31\\4&9BB277B&0");
}

int IsDevicePresent(const WCHAR* list) {
  if (!list || !*list) return 0;
  HDEVINFO set = SetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  if (set == INVALID_HANDLE_VALUE) return 0;
  std::u16string_view rest(list);
  bool found = false;
  while (!found) {
    size_t bar = rest.find(u'|');
    std::u16string_view prefix = rest.substr(0, bar);
    // An empty piece (two bars in a row) would match every device; it names nothing, so it is passed over.
    if (!prefix.empty()) found = AnyDeviceStartsWith(set, prefix);
    if (bar == std::u16string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  SetupDiDestroyDeviceInfoList(set);
  return found ? 1 : 0;
}

int WaitForDevicePresence(const WCHAR* list, int wanted, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  int result;
  for (;;) {
    result = IsDevicePresent(list);
    if (result == wanted) break;
    const DWORD passed = GetTickCount() - start;
    if (passed >= timeoutMs) break;
    const DWORD nextLook = timeoutMs - passed < kPresenceScanMs ? timeoutMs : passed + kPresenceScanMs;
    if (!ServeMessagesUntil(start, nextLook)) break;
  }
  return result;
}

void PumpPendingMessages() {
  for (int pass = 0; pass < 10; ++pass) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
    if (msg.message == WM_QUIT) {
      // Dispatching the quit message would lose it, and the message loop would never end: put it back for
      // the loop and stop pumping.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (msg.message < kFirstMouseMessage || msg.message > kLastMouseMessage) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    Sleep(1);
  }
}

int SetCameraPower(int on, DWORD timeoutMs, int attempts, int variant) {
  if (attempts < 1) return 0;
  int wanted = on == 1 ? 1 : 0;
  int device = variant == 1 ? 4 : 3;
  // Without a controller nothing is switched, so the camera cannot come or go because of this call: waiting
  // for it would only delay the start (and the exit) of a machine whose camera is a plain USB device.
  if (g_hasTouchpadPnp0F30 != 1 && g_hasTouchpadPnp0F31 != 1) return IsDevicePresent(kCameraDeviceId);
  int result = 0;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (g_hasTouchpadPnp0F30 == 1)
      AtomPower(wanted, device);
    else
      InpoutCameraPower(wanted);
    result = WaitForDevicePresence(kCameraDeviceId, wanted, timeoutMs);
    if (result == wanted) break;
  }
  return result;
}
