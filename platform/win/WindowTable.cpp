/*
 * Owns the process's window and class records and works out which window lies above which. Walks
 * along owner links go through Find, so a null or vanished owner simply ends the chain. Stacking
 * is a number on each record: Raise, Lower and PlaceBelow change it and mark the cached list
 * stale, and ZOrder rebuilds that list on its next call. A separate set of handles behind a mutex
 * lets IsLive answer on other threads.
 */
#include "platform/win/WindowTable.h"

#include "platform/base/TextCompare.h"
#include "platform/gdi/GdiObject.h"

#include <algorithm>
#include <atomic>

namespace kestu {

WindowRecord::WindowRecord() { pixman_region32_init(&m_update); }

WindowRecord::~WindowRecord() {
  pixman_region32_fini(&m_update);
  if (m_pSurface) pixman_image_unref(m_pSurface);
  if (m_hRegion) DeleteObject(m_hRegion);
}

// Hands out 0x10010, then 0x10014 and so on; the atomic step gives concurrent callers different
// values.
HWND NewWindowHandle() {
  static std::atomic<std::uintptr_t> s_next{0x10010};
  return reinterpret_cast<HWND>(s_next.fetch_add(4));
}

WindowTable& WindowTable::Get() {
  static WindowTable s_table;
  return s_table;
}

const WindowClassRecord* WindowTable::FindClass(std::u16string_view name) const {
  for (const auto& c : m_classes)
    if (EqualsNoCaseAZ(c->m_name, name)) return c.get();
  return nullptr;
}

// The count is taken after the push, so the first class gets 0xC001.
ATOM WindowTable::AddClass(std::unique_ptr<WindowClassRecord> record) {
  m_classes.push_back(std::move(record));
  return static_cast<ATOM>(0xC000 + m_classes.size());
}

WindowRecord* WindowTable::Add(std::unique_ptr<WindowRecord> record) {
  WindowRecord* w = record.get();
  m_windows[w->m_hWnd] = std::move(record);
  {
    std::lock_guard<std::mutex> lock(m_liveLock);
    m_live.insert(w->m_hWnd);
  }
  m_bZDirty = true;
  return w;
}

void WindowTable::Remove(HWND hWnd) {
  {
    // The handle leaves the live set first, so IsLive is already false while the record is being
    // destroyed.
    std::lock_guard<std::mutex> lock(m_liveLock);
    m_live.erase(hWnd);
  }
  m_windows.erase(hWnd);
  m_bZDirty = true;
}

WindowRecord* WindowTable::Find(HWND hWnd) const {
  if (!hWnd) return nullptr;
  auto it = m_windows.find(hWnd);
  return it == m_windows.end() ? nullptr : it->second.get();
}

bool WindowTable::IsLive(HWND hWnd) const {
  std::lock_guard<std::mutex> lock(m_liveLock);
  return m_live.count(hWnd) != 0;
}

std::vector<WindowRecord*> WindowTable::All() const {
  std::vector<WindowRecord*> out;
  for (const auto& [h, w] : m_windows) out.push_back(w.get());
  return out;
}

// Returns handles, not records, so a caller that destroys windows while walking the list can check
// each with Find. A null owner lists the unowned windows.
std::vector<HWND> WindowTable::OwnedBy(HWND owner) const {
  std::vector<HWND> out;
  for (const auto& [h, w] : m_windows)
    if (w->m_hOwner == owner) out.push_back(h);
  return out;
}

bool WindowTable::EffectiveTopmost(const WindowRecord* w) const {
  // An owned window shares its owner's band, so that it can always stay above it.
  for (int depth = 0; w && depth < 64; ++depth) {
    // One topmost window anywhere up the owner chain is enough; the depth limit ends a walk
    // through owners that form a loop.
    if (w->m_dwExStyle & 0x00000008u) return true;
    w = Find(w->m_hOwner);
  }
  return false;
}

bool WindowTable::OnScreen(const WindowRecord* w) const {
  if (!w->m_bVisible || w->m_bTaskbar) return false;
  // Minimising a window takes its owned windows off the screen with it.
  for (int depth = 0; w && depth < 64; ++depth) {
    if (w->m_bMinimized) return false;
    w = Find(w->m_hOwner);
  }
  return true;
}

void WindowTable::EmitSubtree(WindowRecord* w, bool topmostBand, std::vector<WindowRecord*>& out) {
  std::vector<WindowRecord*> owned;
  for (const auto& [h, c] : m_windows)
    if (c->m_hOwner == w->m_hWnd && EffectiveTopmost(c.get()) == topmostBand) owned.push_back(c.get());
  std::sort(owned.begin(), owned.end(), [](auto* a, auto* b) { return a->m_zStamp > b->m_zStamp; });
  // Owned windows go out before their owner because the list runs top first.
  for (WindowRecord* c : owned) EmitSubtree(c, topmostBand, out);
  out.push_back(w);
}

const std::vector<WindowRecord*>& WindowTable::ZOrder() {
  if (!m_bZDirty) return m_zorder;
  m_zorder.clear();
  for (bool band : {true, false}) {
    std::vector<WindowRecord*> roots;
    for (const auto& [h, w] : m_windows) {
      if (EffectiveTopmost(w.get()) != band) continue;
      WindowRecord* owner = Find(w->m_hOwner);
      // A topmost window whose owner is not topmost starts its own tree here, since EmitSubtree
      // skips it under that owner.
      if (!owner || EffectiveTopmost(owner) != band) roots.push_back(w.get());
    }
    std::sort(roots.begin(), roots.end(), [](auto* a, auto* b) { return a->m_zStamp > b->m_zStamp; });
    for (WindowRecord* r : roots) EmitSubtree(r, band, m_zorder);
  }
  m_bZDirty = false;
  return m_zorder;
}

void WindowTable::Raise(WindowRecord* w) {
  // The owner chain comes up with the window, oldest ancestor first, so the group keeps its own order.
  std::vector<WindowRecord*> chain;
  for (WindowRecord* p = w; p && chain.size() < 64; p = Find(p->m_hOwner)) chain.push_back(p);
  // With m_topStamp at 5, the owner gets 6 and its window 7.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->m_zStamp = ++m_topStamp;
  m_bZDirty = true;
}

void WindowTable::Lower(WindowRecord* w) {
  w->m_zStamp = --m_bottomStamp;
  m_bZDirty = true;
}

void WindowTable::PlaceBelow(WindowRecord* w, const WindowRecord* above) {
  if (above->m_hOwner != w->m_hOwner) return;  // only siblings can be ordered against each other
  // Without a lower sibling the midpoint is taken against a value below every stamp Lower has
  // given out.
  double next = m_bottomStamp - 1;
  for (const auto& [h, s] : m_windows)
    if (s.get() != w && s->m_hOwner == w->m_hOwner && s->m_zStamp < above->m_zStamp) next = std::max(next, s->m_zStamp);
  // With above at 8 and the next sibling down at 4, the window gets 6 and no other stamp has to
  // move.
  w->m_zStamp = (above->m_zStamp + next) / 2;
  m_bZDirty = true;
}

void WindowTable::Clear() {
  {
    std::lock_guard<std::mutex> lock(m_liveLock);
    m_live.clear();
  }
  // Records go before classes because m_pClass points into m_classes.
  m_windows.clear();
  m_classes.clear();
  m_zorder.clear();
  m_bZDirty = true;
  m_hFocus = m_hActive = m_hCapture = m_hMain = nullptr;
  m_bButtonDown = false;
  m_bHaveUiThread = false;
}

// Until NoteUiThread has run, every thread counts as the UI thread.
bool WindowTable::IsUiThread() const { return !m_bHaveUiThread || m_uiThread == std::this_thread::get_id(); }

void WindowTable::NoteUiThread() {
  if (m_bHaveUiThread) return;
  m_uiThread = std::this_thread::get_id();
  m_bHaveUiThread = true;
}

}  // namespace kestu
