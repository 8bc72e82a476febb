// Icons are the program's bitmap resources, kept as bitmaps; the host shows the main window's class icon.
#include "platform/win/Input.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/win/Window.h"
#include "platform/win/WindowRecord.h"
#include "platform/win/WindowTable.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace {

struct IconObject {
  HBITMAP m_hBitmap;                 // the icon's picture, owned
  std::pair<HINSTANCE, int> m_key;  // the resource it was loaded from
};

std::mutex& IconLock() {
  static std::mutex lock;
  return lock;
}
// Every live icon, so that a stale or foreign handle is refused.
std::set<IconObject*>& Icons() {
  static std::set<IconObject*> icons;
  return icons;
}

// Resource icons are shared, as the system's are: loading one again gives the same handle, so a class
// registered again with a freshly loaded icon does not pile up copies.
std::map<std::pair<HINSTANCE, int>, IconObject*>& Loaded() {
  static auto* loaded = new std::map<std::pair<HINSTANCE, int>, IconObject*>;  // lives as long as the process
  return *loaded;
}

IconObject* IconOf(HICON icon) {
  auto* object = reinterpret_cast<IconObject*>(icon);
  return Icons().count(object) ? object : nullptr;
}

}  // namespace

HICON LoadIcon(HINSTANCE instance, int id) {
  const std::pair<HINSTANCE, int> key{instance, id};
  {
    std::lock_guard<std::mutex> lock(IconLock());
    if (auto it = Loaded().find(key); it != Loaded().end()) return reinterpret_cast<HICON>(it->second);
  }
  HBITMAP bitmap = LoadBitmap(instance, id);
  if (!bitmap) return nullptr;
  std::lock_guard<std::mutex> lock(IconLock());
  if (auto it = Loaded().find(key); it != Loaded().end()) {
    DeleteObject(bitmap);  // another thread loaded it meanwhile
    return reinterpret_cast<HICON>(it->second);
  }
  auto* object = new IconObject{bitmap, key};
  Icons().insert(object);
  Loaded()[key] = object;
  return reinterpret_cast<HICON>(object);
}

BOOL DestroyIcon(HICON icon) {
  std::unique_ptr<IconObject> object;
  {
    std::lock_guard<std::mutex> lock(IconLock());
    IconObject* found = IconOf(icon);
    if (!found) return FALSE;
    Icons().erase(found);
    Loaded().erase(found->m_key);
    object.reset(found);
  }
  DeleteObject(object->m_hBitmap);
  return TRUE;
}

namespace kestu {

pixman_image_t* IconImage(HICON icon) {
  std::lock_guard<std::mutex> lock(IconLock());
  IconObject* object = IconOf(icon);
  return object ? BitmapImage(object->m_hBitmap) : nullptr;
}

HICON ClassIconOf(HWND hWnd) {
  WindowRecord* record = WindowTable::Get().Find(hWnd);
  return record && record->m_pClass ? record->m_pClass->m_hIcon : nullptr;
}

}  // namespace kestu
