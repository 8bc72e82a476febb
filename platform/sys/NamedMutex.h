#pragma once
// Named mutexes seen by every process of the user: a lock file under [paths] runtime, held with flock for as
// long as a handle is open, so a process that dies frees it.

#include "platform/base/LastError.h"
#include "platform/base/Types.h"

// Returns a handle; GetLastError() is ERROR_ALREADY_EXISTS (183) when another handle (in this or another
// process) already held the name, ERROR_SUCCESS otherwise. Null and the last error on failure. Names are
// case-sensitive, as kernel object names are. CloseHandle releases.
HANDLE CreateMutex(void* security, BOOL initialOwner, LPCWSTR name);
