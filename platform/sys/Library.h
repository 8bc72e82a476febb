#pragma once
// Dynamic libraries under their Windows names: "X.dll" is the shared library "libX.so" (any letter case),
// searched only in trusted places: the program's own folder, then the system library folders. Never the
// current folder, never a path given by the caller, never LD_LIBRARY_PATH.

#include "platform/base/LastError.h"
#include "platform/base/Types.h"

#include <string>

// Null with ERROR_MOD_NOT_FOUND when no trusted folder holds the library.
HMODULE LoadLibrary(LPCWSTR name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

namespace kestu {

// The Linux path a loaded library came from; empty for unknown modules.
std::string LoadedLibraryPath(HMODULE module);

}  // namespace kestu
