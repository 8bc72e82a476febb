// Update regions, WM_PAINT and device contexts on window surfaces.
#include "platform/win/Paint.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/win/ComposeList.h"
#include "platform/win/Window.h"

#include <algorithm>
#include "platform/win/WindowInternal.h"
#include "platform/win/WindowTable.h"

namespace {

kestu::WindowTable& Table() { return kestu::WindowTable::Get(); }

int ClientWidth(const kestu::WindowRecord* w) { return w->m_rect.right - w->m_rect.left; }
int ClientHeight(const kestu::WindowRecord* w) { return w->m_rect.bottom - w->m_rect.top; }

// Adds area, in client coordinates, to the update region after cutting it to the client area; a
// null area means all of it. In a 100 by 80 window, 90,70 to 120,100 adds only 90,70 to 100,80. If
// nothing is left after the cut, the erase flag stays as it was too.
void AddUpdate(kestu::WindowRecord* w, const pixman_region32_t* area, bool erase) {
  pixman_region32_t clipped;
  pixman_region32_init_rect(&clipped, 0, 0, static_cast<unsigned>(std::max(ClientWidth(w), 0)),
                            static_cast<unsigned>(std::max(ClientHeight(w), 0)));
  if (area) pixman_region32_intersect(&clipped, &clipped, area);
  if (pixman_region32_not_empty(&clipped)) {
    pixman_region32_union(&w->m_update, &w->m_update, &clipped);
    // Only ever set here: a later call with erase false does not cancel an erase already asked
    // for.
    if (erase) w->m_bEraseNeeded = true;
  }
  pixman_region32_fini(&clipped);
}

// The window region limits drawing: pixels outside it are never shown.
void ClipToWindowRegion(const kestu::WindowRecord* w, pixman_region32_t* clip) {
  if (const pixman_region32_t* shape = w->m_hRegion ? kestu::RegionData(w->m_hRegion) : nullptr)
    pixman_region32_intersect(clip, clip, const_cast<pixman_region32_t*>(shape));
}

// What a device context on the window drew becomes screen damage when it is released.
void DamageClientArea(const kestu::WindowRecord* w, const pixman_box32_t& box) {
  // Client coordinates become screen coordinates by adding the window's corner: for a window at
  // 200,100 the box 10,20 to 30,40 becomes 210,120 to 230,140.
  if (!Table().OnScreen(w)) return;
  RECT r = {w->m_rect.left + box.x1, w->m_rect.top + box.y1, w->m_rect.left + box.x2, w->m_rect.top + box.y2};
  kestu::AddDrawingDamage(w->m_hWnd, r);
}

}  // namespace

namespace kestu {

void InvalidateWhole(WindowRecord* w, bool erase) { AddUpdate(w, nullptr, erase); }

}  // namespace kestu

BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase) {
  if (!hWnd) {
    for (kestu::WindowRecord* w : Table().All()) kestu::InvalidateWhole(w, erase);
    return TRUE;
  }
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w) return FALSE;
  if (!rect) {
    kestu::InvalidateWhole(w, erase);
    return TRUE;
  }
  // An empty or inverted rectangle succeeds without effect; it must stop here, as a negative width
  // cast to unsigned would become huge.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  pixman_region32_t area;
  pixman_region32_init_rect(&area, rect->left, rect->top, static_cast<unsigned>(rect->right - rect->left),
                            static_cast<unsigned>(rect->bottom - rect->top));
  AddUpdate(w, &area, erase);
  pixman_region32_fini(&area);
  return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN region, BOOL erase) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w) return FALSE;
  AddUpdate(w, region ? kestu::RegionData(region) : nullptr, erase);
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* rect) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w) return FALSE;
  if (!rect) {
    pixman_region32_clear(&w->m_update);
    // A full validation also drops the pending erase; validating a part leaves the flag for what
    // remains.
    w->m_bEraseNeeded = false;
    return TRUE;
  }
  pixman_region32_t area;
  pixman_region32_init_rect(&area, rect->left, rect->top, static_cast<unsigned>(std::max(rect->right - rect->left, 0)),
                            static_cast<unsigned>(std::max(rect->bottom - rect->top, 0)));
  pixman_region32_subtract(&w->m_update, &w->m_update, &area);
  pixman_region32_fini(&area);
  return TRUE;
}

// Reports the bounding box of the update region, which may cover more than the region itself, and
// leaves the region pending. rect may be null when only the answer is wanted.
BOOL GetUpdateRect(HWND hWnd, RECT* rect, BOOL /*erase*/) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w) return FALSE;
  bool any = pixman_region32_not_empty(&w->m_update);
  if (rect) {
    const pixman_box32_t* b = pixman_region32_extents(&w->m_update);
    *rect = any ? RECT{b->x1, b->y1, b->x2, b->y2} : RECT{0, 0, 0, 0};
  }
  return any ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w) return FALSE;
  // The procedure runs before this returns and may destroy the window, so w is not used
  // afterwards.
  if (w->m_bVisible && pixman_region32_not_empty(&w->m_update)) SendMessage(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

// Turns the pending update region into the clip of a new device context and marks the window as up
// to date. rcPaint is the bounding box of the update region before the window region cuts it, so
// it can be larger than what can be drawn.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* paint) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w || !paint || !w->m_pSurface) return nullptr;
  pixman_region32_t clip;
  pixman_region32_init(&clip);
  pixman_region32_copy(&clip, &w->m_update);
  ClipToWindowRegion(w, &clip);
  const pixman_box32_t* box = pixman_region32_extents(&w->m_update);
  paint->rcPaint = pixman_region32_not_empty(&w->m_update) ? RECT{box->x1, box->y1, box->x2, box->y2} : RECT{0, 0, 0, 0};
  bool erase = w->m_bEraseNeeded;
  // Cleared only after clip and rcPaint have been taken, since box points into this region. It is
  // cleared before WM_ERASEBKGND is sent, so whatever that handler invalidates stays pending for
  // the next paint.
  pixman_region32_clear(&w->m_update);
  w->m_bEraseNeeded = false;
  HDC dc = kestu::CreateSurfaceDC(w->m_pSurface, &clip);
  pixman_region32_fini(&clip);
  paint->hdc = dc;
  paint->fErase = FALSE;
  paint->fRestore = paint->fIncUpdate = FALSE;
  // A nonzero answer means the procedure erased the background, so fErase is TRUE only when the
  // erase is left to the caller.
  if (erase && dc) paint->fErase = SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

// The update region was emptied in BeginPaint, so rcPaint is the record of what to show again and
// must reach this call unchanged. The device context is destroyed even if the window has gone in
// the meantime.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  kestu::DestroySurfaceDC(paint->hdc);
  if (kestu::WindowRecord* w = Table().Find(hWnd)) {
    const RECT& r = paint->rcPaint;
    DamageClientArea(w, pixman_box32_t{r.left, r.top, r.right, r.bottom});
  }
  return TRUE;
}

HDC GetDC(HWND hWnd) { return GetDCEx(hWnd, nullptr, 0); }

// Starts from the whole client area and leaves the update region alone, so a pending WM_PAINT
// still comes. For a region of 10,10 to 30,30, DCX_INTERSECTRGN leaves just that square and
// DCX_EXCLUDERGN all but it; with neither flag the region has no effect.
HDC GetDCEx(HWND hWnd, HRGN region, DWORD flags) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w || !w->m_pSurface) return nullptr;
  pixman_region32_t clip;
  pixman_region32_init_rect(&clip, 0, 0, static_cast<unsigned>(std::max(ClientWidth(w), 0)),
                            static_cast<unsigned>(std::max(ClientHeight(w), 0)));
  ClipToWindowRegion(w, &clip);
  pixman_region32_t* limit = region ? kestu::RegionData(region) : nullptr;
  if (limit && (flags & DCX_INTERSECTRGN)) pixman_region32_intersect(&clip, &clip, limit);
  if (limit && (flags & DCX_EXCLUDERGN)) pixman_region32_subtract(&clip, &clip, limit);
  HDC dc = kestu::CreateSurfaceDC(w->m_pSurface, &clip);
  pixman_region32_fini(&clip);
  return dc;
}

int ReleaseDC(HWND hWnd, HDC hdc) {
  if (!hdc) return 0;
  kestu::WindowRecord* w = Table().Find(hWnd);
  // The layer does not know what was drawn, so all the DC could reach is shown again: a window DC's drawable
  // area is fixed for its life, so its extents bound whatever it drew.
  pixman_box32_t box = w ? pixman_box32_t{0, 0, ClientWidth(w), ClientHeight(w)} : pixman_box32_t{};
  // The extents must be read before DestroySurfaceDC below ends the context.
  if (const kestu::DeviceContext* dc = kestu::LookupDC(hdc); dc && !dc->m_bMemory)
    box = *pixman_region32_extents(&dc->m_area);
  kestu::DestroySurfaceDC(hdc);
  if (w && box.x2 > box.x1 && box.y2 > box.y1) DamageClientArea(w, box);
  return 1;
}
