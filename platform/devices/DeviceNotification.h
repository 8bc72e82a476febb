#pragma once
// Device notifications: a window registered for a device interface class receives WM_DEVICECHANGE when a
// device of that class arrives or is removed, and every registered window hears of drive letters that
// appear (arrival, volume broadcast) and go (removal complete, volume broadcast, followed by the disk
// interface's removal). The layer's own thread watches the mount table and udev and posts the messages;
// their broadcast records stay valid for the whole run.

#include "platform/base/Types.h"

using HDEVNOTIFY = void*;

inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x0;
inline constexpr DWORD DEVICE_NOTIFY_ALL_INTERFACE_CLASSES = 0x4;

// WM_DEVICECHANGE events (wParam).
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;

// Broadcast types.
inline constexpr DWORD DBT_DEVTYP_VOLUME = 0x2;
inline constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 0x5;

// USB devices and disks.
inline constexpr GUID GUID_DEVINTERFACE_USB_DEVICE = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
inline constexpr GUID GUID_DEVINTERFACE_DISK = {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

struct DEV_BROADCAST_HDR {
  DWORD dbch_size;        // size of the whole record
  DWORD dbch_devicetype;  // DBT_DEVTYP_*
  DWORD dbch_reserved;
};

struct DEV_BROADCAST_VOLUME {
  DWORD dbcv_size;
  DWORD dbcv_devicetype;  // DBT_DEVTYP_VOLUME
  DWORD dbcv_reserved;
  DWORD dbcv_unitmask;    // bit n: drive 'A' + n
  WORD dbcv_flags;        // 0: a real volume (not media change, not network)
};

struct DEV_BROADCAST_DEVICEINTERFACE {
  DWORD dbcc_size;
  DWORD dbcc_devicetype;  // DBT_DEVTYP_DEVICEINTERFACE
  DWORD dbcc_reserved;
  GUID dbcc_classguid;    // the interface class
  WCHAR dbcc_name[1];     // the device's interface path, terminated (the record is as long as it needs)
};

// Registers the window for the class of filter (a DEV_BROADCAST_DEVICEINTERFACE), or for every class with
// DEVICE_NOTIFY_ALL_INTERFACE_CLASSES. Null with ERROR_INVALID_PARAMETER for a bad window, filter or flag.
HDEVNOTIFY RegisterDeviceNotification(HANDLE recipient, void* filter, DWORD flags);
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);
