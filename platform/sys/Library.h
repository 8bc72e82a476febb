#pragma once
// Dynamic libraries under their Windows names: "X.dll" is the shared library "libX.so" (any letter case),
// searched only in trusted places: the program's own folder, then the system library folders. Never the
// current folder, never a path given by the caller, never LD_LIBRARY_PATH. A library found there is loaded
// only when nobody but root and the user could have put it there (TrustedLibraryPath).

#include "platform/base/LastError.h"
#include "platform/base/Types.h"

#include <optional>
#include <string>

// Null with ERROR_MOD_NOT_FOUND when no trusted folder holds the library.
HMODULE LoadLibrary(LPCWSTR name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

namespace kestu {

// The Linux path a loaded library came from; empty for unknown modules.
std::string LoadedLibraryPath(HMODULE module);
// The file at path, after resolving links, with every folder above it, is owned by root or the user and
// writable by nobody else (a root-owned folder with the sticky bit, such as /tmp, may be writable by all:
// others cannot replace what lies in it); a link met on the way is root's or the user's, and so is the
// folder the name was found in. The resolved path, or none.
std::optional<std::string> TrustedLibraryPath(const std::string& path);

}  // namespace kestu
