#pragma once
// A registry key held by one object: opened or created under a root key, closed when the object goes.

#include "platform/base/Types.h"
#include "platform/sys/Registry.h"

class CEkRegistry {
 public:
  CEkRegistry() = default;
  virtual ~CEkRegistry();
  CEkRegistry(const CEkRegistry&) = delete;
  CEkRegistry& operator=(const CEkRegistry&) = delete;

  // Opens an existing key; an empty path or a failure leaves no key. 1 on success, else 0.
  int Open(HKEY hRoot, const WCHAR* subKey);
  // Opens the key, creating it (and the keys above it) when missing. 1 on success, else 0.
  int Create(HKEY hRoot, const WCHAR* subKey);
  // 1 when a key was held (and is now closed), 0 when none was.
  int Close();

  // Reads a value of the expected type into buffer, which holds bufferSize bytes; an empty name is the
  // key's default value. 0 when no key is held, the value is missing, of another type or larger than the
  // buffer. Text values are terminated when the buffer has room.
  int QueryValue(const WCHAR* name, void* buffer, DWORD expectedType, DWORD bufferSize);
  // Replaces a value. REG_SZ: data is wide text. REG_BINARY: data is hexadecimal wide text, written as the
  // bytes it spells. REG_DWORD: data points to a DWORD. 1 on success; 0 for other types.
  int SetValue(const WCHAR* name, const void* data, DWORD type);
  int SetDword(const WCHAR* name, DWORD value);
  int DeleteValue(const WCHAR* name);

  // Deletes a key with all its subkeys; 1 on success. An empty path is refused, so a root is never wiped.
  static int DeleteTree(HKEY hRoot, const WCHAR* subKey);

 private:
  int Acquire(HKEY hRoot, const WCHAR* subKey, bool create);

  HKEY m_hKey = nullptr;   // the open key; null when none is held
  BOOL m_bOwned = FALSE;   // 1 when this object opened the key and must close it
};
