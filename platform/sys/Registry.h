#pragma once
// The registry: a persistent hierarchical store kept in files under [paths] data. Key and value names are
// case-insensitive and keep their case. HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes, as on a
// machine where the classes are registered machine-wide. Every change is written at once, atomically; a change
// made by another process of the same user is read before the next access.

#include "platform/base/LastError.h"
#include "platform/base/Types.h"
#include "platform/sys/Files.h"

#include <cstdint>

using REGSAM = DWORD;
using LSTATUS = LONG;
using PHKEY = HKEY*;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// All return ERROR_SUCCESS or an error code (ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE, ERROR_MORE_DATA,
// ERROR_NO_MORE_ITEMS, ERROR_ACCESS_DENIED, ERROR_KEY_DELETED, ERROR_BAD_PATHNAME, ERROR_INVALID_PARAMETER).
// A null or empty subkey opens a new handle to the key itself. Writing values needs KEY_SET_VALUE. Keys nest
// at most 512 deep (ERROR_INVALID_PARAMETER past it); a change that would grow a store past its bound gives
// ERROR_NO_SYSTEM_RESOURCES. Changes reach the store files at RegFlushKey, when the message loop next has
// nothing to do, and when the process ends.
LSTATUS RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                       void* security, PHKEY result, DWORD* disposition);
LSTATUS RegCloseKey(HKEY key);
// A null data pointer asks for type and size; a buffer too small gives ERROR_MORE_DATA and the size needed.
// A null or empty name is the key's default value.
LSTATUS RegQueryValueEx(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LSTATUS RegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LSTATUS RegDeleteValue(HKEY key, LPCWSTR name);
// Deletes the subkey with everything below it; with a null subkey, everything below the key and its values.
LSTATUS RegDeleteTree(HKEY key, LPCWSTR subKey);
LSTATUS SHDeleteKey(HKEY key, LPCWSTR subKey);
// Deletes a subkey that has no subkeys of its own (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKey(HKEY key, LPCWSTR subKey);
// Subkeys in name order without regard to case; values in the order they were first set.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, DWORD* nameSize, DWORD* reserved, LPWSTR keyClass,
                     DWORD* classSize, FILETIME* lastWrite);
LSTATUS RegEnumValue(HKEY key, DWORD index, LPWSTR name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* dataSize);
// Writes the pending changes of the key's store now.
LSTATUS RegFlushKey(HKEY key);

namespace kestu {

// Closes every open key and forgets the store in memory, so the next access reads the files again (tests
// simulating a restart, and after [paths] data changed). Keys opened before are invalid afterwards.
void RegistryReload();
// Writes the pending changes of both stores (the message loop calls it when it goes idle).
void RegistryFlush();

}  // namespace kestu
