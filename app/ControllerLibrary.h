#pragma once
// One of the device's embedded-controller libraries, loaded for a single call and unloaded when the object
// goes. It counts as loaded only when its first (key) function was found.

#include "platform/base/Types.h"

class ControllerLibrary {
 public:
  ControllerLibrary(const WCHAR* name, const char* keyFunction);
  ~ControllerLibrary();
  ControllerLibrary(const ControllerLibrary&) = delete;
  ControllerLibrary& operator=(const ControllerLibrary&) = delete;

  bool IsLoaded() const { return m_pKey != nullptr; }
  FARPROC GetKey() const { return m_pKey; }
  // Another function of the library by name; null when the library is not loaded or lacks it.
  FARPROC Get(const char* name) const;

 private:
  HMODULE m_hModule = nullptr;  // the library; null when it could not be loaded
  FARPROC m_pKey = nullptr;     // the key function; null when missing (the library then counts as not loaded)
};
