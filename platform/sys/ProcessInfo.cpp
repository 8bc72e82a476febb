/*
 * Takes the process id straight from getpid on each call.
 */
#include "platform/sys/ProcessInfo.h"

#include <unistd.h>

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
