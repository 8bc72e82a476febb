#pragma once
// Every drawing object (region, bitmap, brush, pen, font, device context) is a GdiObject. Its address is
// the handle; a table of live objects lets each entry point reject stale and foreign handles.

#include "platform/base/Types.h"

namespace kestu {

enum class GdiKind { Region, Bitmap, Brush, Pen, Font, DC };

class GdiObject {
 public:
  explicit GdiObject(GdiKind kind) : m_kind(kind) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  GdiKind Kind() const { return m_kind; }

  GdiKind m_kind;             // which kind of object the handle names
  int m_nSelected = 0;        // device contexts that have it selected; a selected object is freed on deselection
  bool m_bDeletePending = false;  // DeleteObject came while selected: free when the last DC lets go
  bool m_bStock = false;      // stock objects ignore DeleteObject
};

// Adds a new object to the table and returns it as a handle.
void* RegisterObject(GdiObject* object);
// The live object behind a handle when it is of that kind; null for anything else.
GdiObject* LookupObject(const void* handle, GdiKind kind);
GdiObject* LookupAnyObject(const void* handle);
// Removes an object from the table and frees it, or marks it to be freed once no DC has it selected.
void RetireObject(GdiObject* object);
// Called by a DC when it deselects an object (or is deleted); frees a deletion that had to wait.
void ReleaseSelection(GdiObject* object);

template <typename T>
T* Lookup(const void* handle) {
  return static_cast<T*>(LookupObject(handle, T::kKind));
}

}  // namespace kestu

BOOL DeleteObject(HGDIOBJ object);
