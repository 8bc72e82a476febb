#pragma once
// What the program knows about, and does to, the device it runs on: the model, the Windows family, whether
// the camera's USB device is present, and the camera's power through the embedded-controller libraries.
//
// The facts are computed once before the entry point runs, by the process-wide objects in this order:
// InitOsAndModelFacts first, InitCameraPresentAtStart and InitTouchpadFacts after the frame objects.

#include "platform/base/Types.h"

// Instance-id prefix of the camera's first USB interface.
inline constexpr WCHAR kCameraDeviceId[] = u"USB\\VID_05E3&PID_0505&MI_0";

extern WCHAR g_modelName[MAX_PATH + 1];  // the device model as the platform reports it; empty when unknown
extern const WCHAR* g_osClass;           // "Win7", "Vista" or "XP"
extern int isModelM2;                    // 1 on the "kestu M2"
extern int isModelM5;                    // 1 on the "kestu M5"
extern int isModelM6;                    // 1 on the "kestu M6"
extern int isModelM7;                    // 1 on the "kestu M7"
extern int g_cameraPresentAtStart;       // the camera's USB device was present when the program started
extern int g_hasTouchpadPnp0F30;         // pointing device of the models powered through "Atom_Control.dll"
extern int g_hasTouchpadPnp0F31;         // pointing device of the models powered through "inpout32.dll"

// The model name, g_osClass and the model flags.
void InitOsAndModelFacts();
void InitCameraPresentAtStart();
void InitTouchpadFacts();

// 1 when a present device's instance id begins with one of the '|'-separated prefixes (letter case of A to Z
// ignored), else 0. An absent or empty list, or a failed enumeration, gives 0.
int IsDevicePresent(const WCHAR* list);
// Checks the presence until it equals wanted or timeoutMs has passed, pumping messages in between; returns
// the last result. The presence is checked at least once.
int WaitForDevicePresence(const WCHAR* list, int wanted, DWORD timeoutMs);
// Runs up to ten queued messages of the thread; mouse messages are dropped so that no tap starts another
// operation during a device wait.
void PumpPendingMessages();
// Switches the camera's power (on = 1) through the controller library the device has and waits for its USB
// device to follow; variant 1 addresses the camera as device 4. Returns the last presence result, 0 when
// attempts is below 1.
int SetCameraPower(int on, DWORD timeoutMs, int attempts, int variant);
