#include "platform/devices/SetupApi.h"

#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"
#include "platform/devices/DeviceEnumerator.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace kestu {
namespace {

struct DeviceInfoSet {
  std::vector<DeviceRecord> devices;  // snapshot taken when the set was made
};

std::mutex g_setsLock;  // guards g_sets
std::unordered_map<HDEVINFO, std::unique_ptr<DeviceInfoSet>> g_sets;

BOOL SetError(DWORD error) {
  SetLastError(error);
  return FALSE;
}

DeviceInfoSet* FindSet(HDEVINFO handle) {
  auto it = g_sets.find(handle);
  return it == g_sets.end() ? nullptr : it->second.get();
}

}  // namespace
}  // namespace kestu

HDEVINFO SetupDiGetClassDevs(const GUID* classGuid, LPCWSTR, HWND, DWORD flags) {
  if ((!(flags & DIGCF_ALLCLASSES) && !classGuid) || (flags & DIGCF_DEVICEINTERFACE)) {
    // Interface sets are not offered: nothing in the system asks for them.
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto set = std::make_unique<kestu::DeviceInfoSet>();
  for (kestu::DeviceRecord& record : kestu::EnumeratePresentDevices())
    if ((flags & DIGCF_ALLCLASSES) || record.classGuid == *classGuid) set->devices.push_back(std::move(record));

  // A scan takes time on a real machine; on the manual clock it costs a fixed step (at least 1 ms), so that
  // a presence wait that polls in a tight loop still reaches its time-out.
  if (kestu::ClockIsManual()) {
    long cost = kestu::PlatformConfigInt("devices", "enum_cost_ms", 1);
    kestu::ClockAdvance(static_cast<ULONGLONG>(cost > 1 ? cost : 1));
  }

  HDEVINFO handle = set.get();
  std::lock_guard<std::mutex> lock(kestu::g_setsLock);
  kestu::g_sets.emplace(handle, std::move(set));
  return handle;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, PSP_DEVINFO_DATA data) {
  std::lock_guard<std::mutex> lock(kestu::g_setsLock);
  kestu::DeviceInfoSet* set = kestu::FindSet(handle);
  if (!set) return kestu::SetError(ERROR_INVALID_HANDLE);
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return kestu::SetError(ERROR_INVALID_USER_BUFFER);
  if (index >= set->devices.size()) return kestu::SetError(ERROR_NO_MORE_ITEMS);
  data->ClassGuid = set->devices[index].classGuid;
  data->DevInst = index;
  data->Reserved = 0;
  return TRUE;
}

BOOL SetupDiGetDeviceInstanceId(HDEVINFO handle, PSP_DEVINFO_DATA data, LPWSTR buffer, DWORD bufferSize, DWORD* required) {
  std::lock_guard<std::mutex> lock(kestu::g_setsLock);
  kestu::DeviceInfoSet* set = kestu::FindSet(handle);
  if (!set) return kestu::SetError(ERROR_INVALID_HANDLE);
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->DevInst >= set->devices.size())
    return kestu::SetError(ERROR_INVALID_PARAMETER);
  const std::u16string& id = set->devices[data->DevInst].instanceId;
  DWORD needed = static_cast<DWORD>(id.size() + 1);
  if (required) *required = needed;
  if (!buffer || bufferSize < needed) return kestu::SetError(ERROR_INSUFFICIENT_BUFFER);
  id.copy(buffer, id.size());
  buffer[id.size()] = 0;
  return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO handle) {
  std::lock_guard<std::mutex> lock(kestu::g_setsLock);
  return kestu::g_sets.erase(handle) ? TRUE : kestu::SetError(ERROR_INVALID_HANDLE);
}
