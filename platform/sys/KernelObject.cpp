#include "platform/sys/KernelObject.h"

#include "platform/base/LastError.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace kestu {
namespace {

std::mutex g_tableLock;  // guards g_table and g_nextHandle
std::map<std::uintptr_t, std::shared_ptr<CKernelObject>> g_table;
// Handle values count up in steps of 4 like Windows handles and are never reused within a run, so a stale
// handle cannot reach a newer object.
std::uintptr_t g_nextHandle = 0x1000;

}  // namespace

HANDLE RegisterKernelObject(std::shared_ptr<CKernelObject> object) {
  if (!object) return nullptr;
  std::lock_guard<std::mutex> lock(g_tableLock);
  std::uintptr_t value = g_nextHandle;
  g_nextHandle += 4;
  g_table.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<CKernelObject> LookupKernelObject(HANDLE handle) {
  {
    std::lock_guard<std::mutex> lock(g_tableLock);
    if (auto it = g_table.find(reinterpret_cast<std::uintptr_t>(handle)); it != g_table.end()) return it->second;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

bool UnregisterKernelObject(HANDLE handle) {
  std::shared_ptr<CKernelObject> dying;  // destroyed outside the lock: a destructor may call back in
  std::lock_guard<std::mutex> lock(g_tableLock);
  auto it = g_table.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == g_table.end()) return false;
  dying = std::move(it->second);
  g_table.erase(it);
  return true;
}

}  // namespace kestu

BOOL CloseHandle(HANDLE handle) {
  auto object = kestu::LookupKernelObject(handle);
  if (!object || !object->ClosedByCloseHandle()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  kestu::UnregisterKernelObject(handle);
  return TRUE;
}
