#include "app/ControllerLibrary.h"

#include "platform/sys/Library.h"

ControllerLibrary::ControllerLibrary(const WCHAR* name, const char* keyFunction) {
  // The layer's library search is the standard one and already covers the system library folders; it takes
  // no paths, so the folders the device's installer used are reached through it as well.
  m_hModule = LoadLibrary(name);
  if (!m_hModule) return;
  m_pKey = GetProcAddress(m_hModule, keyFunction);
  if (!m_pKey) {
    FreeLibrary(m_hModule);
    m_hModule = nullptr;
  }
}

ControllerLibrary::~ControllerLibrary() {
  if (m_hModule) FreeLibrary(m_hModule);
}

FARPROC ControllerLibrary::Get(const char* name) const { return m_hModule ? GetProcAddress(m_hModule, name) : nullptr; }
