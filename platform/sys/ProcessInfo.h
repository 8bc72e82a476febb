#pragma once
// The identity of the running process, as the system's debugging names use it.

#include "platform/base/Types.h"

DWORD GetCurrentProcessId();
