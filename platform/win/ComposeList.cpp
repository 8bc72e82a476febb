/*
 * Lists the windows to compose and collects the screen area that has changed. AddScreenDamage and
 * AddDrawingDamage add to one shared region, the latter after removing what windows above hide,
 * and TakeScreenDamage hands the region over and empties it. A serial number goes up with each
 * addition, so a caller can notice new damage without taking the lock.
 */
#include "platform/win/ComposeList.h"

#include "platform/gdi/Region.h"
#include "platform/win/Styles.h"
#include "platform/win/WindowTable.h"

#include <atomic>
#include <mutex>

namespace kestu {
namespace {

std::mutex g_damageLock;  // guards g_damage
pixman_region32_t g_damage;
// Also read and set under g_damageLock.
bool g_damageReady = false;
std::atomic<unsigned long> g_damageSerial{0};

// The caller must hold g_damageLock; the first use initialises the region.
pixman_region32_t& DamageLocked() {
  if (!g_damageReady) {
    pixman_region32_init(&g_damage);
    g_damageReady = true;
  }
  return g_damage;
}

bool Composed(WindowTable& t, const WindowRecord* w) {
  return t.OnScreen(w) && w->m_pSurface && w->m_rect.right > w->m_rect.left && w->m_rect.bottom > w->m_rect.top;
}

// The layered settings count only while WS_EX_LAYERED is set; 0 makes the window count as opaque
// in AddDrawingDamage.
DWORD LayeredFlags(const WindowRecord* w) { return (w->m_dwExStyle & WS_EX_LAYERED) ? w->m_dwLayered : 0; }

void UnionLocked(const pixman_region32_t* area) {
  std::lock_guard<std::mutex> lock(g_damageLock);
  pixman_region32_t& d = DamageLocked();
  pixman_region32_union(&d, &d, const_cast<pixman_region32_t*>(area));
}

}  // namespace

// Initialises out itself, so the caller passes a raw region and must fini it. The window region is
// relative to the window's corner: for a window at (100,50), region (0,0)-(50,20) becomes
// (100,50)-(150,70), clipped to the window. A copy is moved, leaving the window's own region in
// place.
void WindowScreenShape(const RECT& rect, const pixman_region32_t* region, pixman_region32_t* out) {
  pixman_region32_init_rect(out, rect.left, rect.top, static_cast<unsigned>(rect.right - rect.left),
                            static_cast<unsigned>(rect.bottom - rect.top));
  if (!region) return;
  pixman_region32_t shape;
  pixman_region32_init(&shape);
  pixman_region32_copy(&shape, const_cast<pixman_region32_t*>(region));
  pixman_region32_translate(&shape, rect.left, rect.top);
  pixman_region32_intersect(out, out, &shape);
  pixman_region32_fini(&shape);
}

std::vector<ComposeItem> ComposeListBottomToTop() {
  WindowTable& t = WindowTable::Get();
  const auto& order = t.ZOrder();
  std::vector<ComposeItem> out;
  // ZOrder runs from the top down, so it is walked backwards.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    WindowRecord* w = *it;
    if (!Composed(t, w)) continue;
    ComposeItem item{};
    item.m_hWnd = w->m_hWnd;
    item.m_rect = w->m_rect;
    item.m_pSurface = w->m_pSurface;
    item.m_pRegion = w->m_hRegion ? RegionData(w->m_hRegion) : nullptr;
    item.m_dwLayered = LayeredFlags(w);
    item.m_alpha = w->m_alpha;
    // COLORREF keeps red in the low byte, the key pixel in the third: RGB(255,128,0), 0x0080FF,
    // becomes 0xFF8000.
    item.m_keyPixel = (static_cast<DWORD>(GetRValue(w->m_crKey)) << 16) | (GetGValue(w->m_crKey) << 8) | GetBValue(w->m_crKey);
    out.push_back(item);
  }
  return out;
}

// Copy and clear share one lock, so damage added meanwhile is kept for the next call. out must
// already be initialised; false means it came back empty.
bool TakeScreenDamage(pixman_region32_t* out) {
  std::lock_guard<std::mutex> lock(g_damageLock);
  pixman_region32_t& d = DamageLocked();
  pixman_region32_copy(out, &d);
  pixman_region32_clear(&d);
  return pixman_region32_not_empty(out);
}

void AddScreenDamage(const RECT& r) {
  // A negative width would turn into a huge unsigned one below.
  if (r.right <= r.left || r.bottom <= r.top) return;
  {
    std::lock_guard<std::mutex> lock(g_damageLock);
    pixman_region32_t& d = DamageLocked();
    pixman_region32_union_rect(&d, &d, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                               static_cast<unsigned>(r.bottom - r.top));
  }
  // Raised after the area is in, so whoever sees the new number does not look too early.
  g_damageSerial.fetch_add(1);
}

// r is in screen coordinates. Drawing in (0,0)-(100,100) under an opaque window at
// (50,0)-(200,100) damages only (0,0)-(50,100).
void AddDrawingDamage(HWND hWnd, const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  pixman_region32_t area;
  pixman_region32_init_rect(&area, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                            static_cast<unsigned>(r.bottom - r.top));
  WindowTable& t = WindowTable::Get();
  // Top first, down to the window that drew.
  for (const WindowRecord* above : t.ZOrder()) {
    if (above->m_hWnd == hWnd) break;
    // What lies under a layered window may show through, so it hides nothing here.
    if (!Composed(t, above) || LayeredFlags(above)) continue;
    pixman_region32_t shape;
    WindowScreenShape(above->m_rect, above->m_hRegion ? RegionData(above->m_hRegion) : nullptr, &shape);
    pixman_region32_subtract(&area, &area, &shape);
    pixman_region32_fini(&shape);
  }
  // Drawing that is wholly covered leaves region and serial unchanged.
  if (pixman_region32_not_empty(&area)) {
    UnionLocked(&area);
    g_damageSerial.fetch_add(1);
  }
  pixman_region32_fini(&area);
}

unsigned long ScreenDamageSerial() { return g_damageSerial.load(); }

}  // namespace kestu
