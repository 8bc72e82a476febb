#include "platform/devices/DeviceModel.h"

#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"

UINT GetDeviceModelName(LPWSTR buffer, UINT capacity) {
  if (!buffer || capacity == 0) return 0;
  std::string value = kestu::PlatformConfigString("device", "model");
  // Quotes keep blanks at either end, which the file format would otherwise trim.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  std::u16string name = kestu::Utf8ToWide(value);
  return static_cast<UINT>(kestu::WideCopy(buffer, capacity, name));
}
