#include "platform/gdi/GdiObject.h"

#include <mutex>
#include <unordered_set>

namespace kestu {
namespace {

// Renderer threads may create bitmaps while the UI thread draws, so the table has its own lock.
std::mutex s_tableLock;
std::unordered_set<const void*>& Table() {
  static auto* table = new std::unordered_set<const void*>();
  return *table;
}

}  // namespace

void* RegisterObject(GdiObject* object) {
  std::lock_guard lock(s_tableLock);
  Table().insert(object);
  return object;
}

GdiObject* LookupAnyObject(const void* handle) {
  if (!handle) return nullptr;
  std::lock_guard lock(s_tableLock);
  if (!Table().count(handle)) return nullptr;
  return static_cast<GdiObject*>(const_cast<void*>(handle));
}

GdiObject* LookupObject(const void* handle, GdiKind kind) {
  GdiObject* object = LookupAnyObject(handle);
  return object && object->Kind() == kind ? object : nullptr;
}

void ReleaseSelection(GdiObject* object) {
  if (!object) return;
  if (--object->m_nSelected == 0 && object->m_bDeletePending) delete object;
}

void RetireObject(GdiObject* object) {
  {
    std::lock_guard lock(s_tableLock);
    Table().erase(object);
  }
  // The handle is dead from now on; the object lives on while a DC still draws with it.
  if (object->m_nSelected > 0)
    object->m_bDeletePending = true;
  else
    delete object;
}

}  // namespace kestu

BOOL DeleteObject(HGDIOBJ handle) {
  using namespace kestu;
  GdiObject* object = LookupAnyObject(handle);
  // Device contexts go through DeleteDC.
  if (!object || object->Kind() == GdiKind::DC) return FALSE;
  if (object->m_bStock) return TRUE;
  RetireObject(object);
  return TRUE;
}
