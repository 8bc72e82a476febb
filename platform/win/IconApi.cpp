// Icons are the program's bitmap resources, kept as bitmaps; the host shows the main window's class icon.
#include "platform/win/Input.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/win/Window.h"
#include "platform/win/WindowRecord.h"
#include "platform/win/WindowTable.h"

#include <memory>
#include <mutex>
#include <set>

namespace {

struct IconObject {
  HBITMAP m_hBitmap;  // the icon's picture, owned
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

IconObject* IconOf(HICON icon) {
  auto* object = reinterpret_cast<IconObject*>(icon);
  return Icons().count(object) ? object : nullptr;
}

}  // namespace

HICON LoadIcon(HINSTANCE instance, int id) {
  HBITMAP bitmap = LoadBitmap(instance, id);
  if (!bitmap) return nullptr;
  auto* object = new IconObject{bitmap};
  std::lock_guard<std::mutex> lock(IconLock());
  Icons().insert(object);
  return reinterpret_cast<HICON>(object);
}

BOOL DestroyIcon(HICON icon) {
  std::unique_ptr<IconObject> object;
  {
    std::lock_guard<std::mutex> lock(IconLock());
    IconObject* found = IconOf(icon);
    if (!found) return FALSE;
    Icons().erase(found);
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
