/*
 * Holds one registry key and reads, writes or deletes its values. Opening and creating share one
 * path that first closes the key held before, so after a failure the object is empty and value
 * calls return 0. Reads learn the type and size before copying; writes remove the old value and
 * then store the new one according to its type.
 */
#include "foundation/CEkRegistry.h"

#include "foundation/GuidText.h"

#include <vector>

CEkRegistry::~CEkRegistry() { Close(); }

int CEkRegistry::Acquire(HKEY hRoot, const WCHAR* subKey, bool create) {
  Close();
  if (!subKey || !subKey[0]) return 0;
  HKEY hKey = nullptr;
  LSTATUS status = create ? RegCreateKeyEx(hRoot, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                           nullptr, &hKey, nullptr)
                          : RegOpenKeyEx(hRoot, subKey, 0, KEY_ALL_ACCESS, &hKey);
  if (status != ERROR_SUCCESS) return 0;
  // The member is set only after success, so a non-null m_hKey means a key is held.
  m_hKey = hKey;
  m_bOwned = TRUE;
  return 1;
}

int CEkRegistry::Open(HKEY hRoot, const WCHAR* subKey) { return Acquire(hRoot, subKey, false); }

int CEkRegistry::Create(HKEY hRoot, const WCHAR* subKey) { return Acquire(hRoot, subKey, true); }

int CEkRegistry::Close() {
  if (!m_hKey) return 0;
  if (m_bOwned) RegCloseKey(m_hKey);
  // Clearing the handle lets the destructor run after an explicit Close without closing the key
  // twice.
  m_hKey = nullptr;
  m_bOwned = FALSE;
  return 1;
}

int CEkRegistry::QueryValue(const WCHAR* name, void* buffer, DWORD expectedType, DWORD bufferSize) {
  if (!m_hKey || !buffer) return 0;
  const WCHAR* valueName = name ? name : u"";
  DWORD type = REG_NONE;
  DWORD size = 260;
  // With a null data pointer this call fetches only the type and size, so a mismatch is found
  // before the caller's buffer is touched.
  if (RegQueryValueEx(m_hKey, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != expectedType)
    return 0;
  if (size > bufferSize) return 0;
  if (RegQueryValueEx(m_hKey, valueName, nullptr, &type, static_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return 0;
  // A stored text may lack its terminator; callers read the buffer as zero-terminated text.
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && size + sizeof(WCHAR) <= bufferSize) {
    // An odd size is rounded down to a whole character: 7 bytes put the terminator at 6 and 7.
    // Text of 10 bytes in a 12-byte buffer gets it at 10 and 11; text that fills the buffer is
    // left as stored.
    BYTE* end = static_cast<BYTE*>(buffer) + (size & ~1u);
    end[0] = 0;
    end[1] = 0;
  }
  return 1;
}

int CEkRegistry::SetValue(const WCHAR* name, const void* data, DWORD type) {
  // Runs before the checks below, so null data or an unsupported type still removes the old value
  // and returns 0.
  DeleteValue(name);
  if (!m_hKey || !data) return 0;
  const WCHAR* valueName = name ? name : u"";
  LSTATUS status;
  switch (type) {
    case REG_SZ: {
      const WCHAR* text = static_cast<const WCHAR*>(data);
      DWORD length = 0;
      while (text[length]) ++length;
      // The size is in bytes and includes the terminator: 5 characters give 12.
      status = RegSetValueEx(m_hKey, valueName, 0, REG_SZ, static_cast<const BYTE*>(data), length * 2 + 2);
      break;
    }
    case REG_BINARY: {
      std::vector<BYTE> bytes = HexTextToBytes(static_cast<const WCHAR*>(data));
      status = RegSetValueEx(m_hKey, valueName, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
      break;
    }
    case REG_DWORD:
      status = RegSetValueEx(m_hKey, valueName, 0, REG_DWORD, static_cast<const BYTE*>(data), sizeof(DWORD));
      break;
    default:
      return 0;
  }
  return status == ERROR_SUCCESS ? 1 : 0;
}

// The address of the parameter is enough, as the value is written before SetValue returns.
int CEkRegistry::SetDword(const WCHAR* name, DWORD value) { return SetValue(name, &value, REG_DWORD); }

int CEkRegistry::DeleteValue(const WCHAR* name) {
  if (!m_hKey) return 0;
  return RegDeleteValue(m_hKey, name ? name : u"") == ERROR_SUCCESS ? 1 : 0;
}

int CEkRegistry::DeleteTree(HKEY hRoot, const WCHAR* subKey) {
  if (!subKey || !subKey[0]) return 0;
  // The layer always offers the recursive delete, so no library has to be loaded to find it.
  return RegDeleteTree(hRoot, subKey) == ERROR_SUCCESS ? 1 : 0;
}
