#pragma once
// Device enumeration in the setup interface's form: a set of present devices and their instance ids.

#include "platform/base/LastError.h"
#include "platform/base/Types.h"

using HDEVINFO = void*;
using ULONG_PTR = std::uintptr_t;

struct SP_DEVINFO_DATA {
  DWORD cbSize;    // must be sizeof(SP_DEVINFO_DATA) on entry
  GUID ClassGuid;  // setup class of the device
  DWORD DevInst;   // position of the device in its set
  ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

inline constexpr DWORD DIGCF_DEFAULT = 0x00000001;
inline constexpr DWORD DIGCF_PRESENT = 0x00000002;
inline constexpr DWORD DIGCF_ALLCLASSES = 0x00000004;
inline constexpr DWORD DIGCF_PROFILE = 0x00000008;
inline constexpr DWORD DIGCF_DEVICEINTERFACE = 0x00000010;

inline constexpr DWORD ERROR_INVALID_USER_BUFFER = 1784;

// Setup classes the layer assigns to the devices it reports.
inline constexpr GUID GUID_DEVCLASS_USB = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_DEVCLASS_IMAGE = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};
inline constexpr GUID GUID_DEVCLASS_HIDCLASS = {0x745A17A0, 0x74D3, 0x11D0, {0xB6, 0xFE, 0x00, 0xA0, 0xC9, 0x0F, 0x57, 0xDA}};
inline constexpr GUID GUID_DEVCLASS_MEDIA = {0x4D36E96C, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
inline constexpr GUID GUID_DEVCLASS_KEYBOARD = {0x4D36E96B, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
inline constexpr GUID GUID_DEVCLASS_MOUSE = {0x4D36E96F, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
inline constexpr GUID GUID_DEVCLASS_SYSTEM = {0x4D36E97D, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// The device set of the given class (all classes with DIGCF_ALLCLASSES); INVALID_HANDLE_VALUE on failure.
// Only present devices are known to the layer, so DIGCF_PRESENT changes nothing.
HDEVINFO SetupDiGetClassDevs(const GUID* classGuid, LPCWSTR enumerator, HWND parent, DWORD flags);
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data);
// The instance id, e.g. USB\VID_05E3&PID_0505&MI_00\6&1A2B3C4D&0&0000; required gets its length with terminator.
BOOL SetupDiGetDeviceInstanceId(HDEVINFO set, PSP_DEVINFO_DATA data, LPWSTR buffer, DWORD bufferSize, DWORD* required);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
