#pragma once
// The device's model name, as the machine's firmware would report it; here [device] model in platform.ini.

#include "platform/base/Types.h"

// Copies the model name (empty when unknown) into buffer, truncated to capacity - 1 characters and terminated;
// returns the characters copied.
UINT GetDeviceModelName(LPWSTR buffer, UINT capacity);
