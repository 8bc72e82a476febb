#pragma once
// The broadcast records that WM_DEVICECHANGE points to. A posted message may wait in the queue for a while
// and the window reads the record while it handles it, so records are never freed: each distinct record is
// made once and handed out again (a few per drive letter and device seen in a run).

#include "platform/devices/DeviceNotification.h"

#include <string>

namespace kestu {

const DEV_BROADCAST_VOLUME* VolumeBroadcast(DWORD unitMask);
const DEV_BROADCAST_DEVICEINTERFACE* InterfaceBroadcast(const GUID& classGuid, const std::u16string& name);
// "{53F56307-B6BF-11D0-94F2-00A0C91EFB8B}"
std::u16string GuidText(const GUID& guid);

}  // namespace kestu
