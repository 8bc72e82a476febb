#pragma once
// Kernel objects behind HANDLE values: files, named mutexes and whatever other services register.
// Handles are table entries, so every entry point can check them; CloseHandle destroys the object.

#include "platform/base/Types.h"

#include <memory>

namespace kestu {

class CKernelObject {
 public:
  virtual ~CKernelObject() = default;
  // False for objects that CloseHandle must not close (search handles go through FindClose).
  virtual bool ClosedByCloseHandle() const { return true; }
};

// Registers the object and returns its new handle (never null, never INVALID_HANDLE_VALUE).
HANDLE RegisterKernelObject(std::shared_ptr<CKernelObject> object);
// The object behind a handle, or null (and ERROR_INVALID_HANDLE) for an unknown handle.
std::shared_ptr<CKernelObject> LookupKernelObject(HANDLE handle);
template <typename T>
std::shared_ptr<T> LookupKernelObjectAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupKernelObject(handle));
}
// Removes the handle; the object dies when the last user lets go of it.
bool UnregisterKernelObject(HANDLE handle);

}  // namespace kestu

BOOL CloseHandle(HANDLE handle);
