#pragma once
// The broadcast records that WM_DEVICECHANGE points to. A posted message may wait in the queue for a while
// and the window reads the record while it handles it, so records are never freed: each distinct record is
// made once and handed out again (a few per drive letter and device seen in a run).

#include "platform/base/WideText.h"
#include "platform/devices/DeviceNotification.h"

#include <string>

namespace kestu {

const DEV_BROADCAST_VOLUME* VolumeBroadcast(DWORD unitMask);
const DEV_BROADCAST_DEVICEINTERFACE* InterfaceBroadcast(const GUID& classGuid, const std::u16string& name);

}  // namespace kestu
