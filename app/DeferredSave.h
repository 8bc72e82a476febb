#pragma once
// Writes a store a short while after it changed, once for a whole burst of changes: the first change arms a
// one-shot timer of the layer's clock and later ones ride along with it, so the store reaches the disk at
// most kDelayMs after its first unsaved change however often it changes. A handheld loses its power without
// warning; what the user changed must not wait for a clean exit.

#include "platform/base/Types.h"

#include <cstdint>
#include <functional>

class CDeferredSave {
 public:
  static constexpr UINT kDelayMs = 2000;

  explicit CDeferredSave(std::function<void()> write) : m_write(std::move(write)) {}
  ~CDeferredSave() { Cancel(); }
  CDeferredSave(const CDeferredSave&) = delete;
  CDeferredSave& operator=(const CDeferredSave&) = delete;

  // Only an enabled save arms its timer: the program enables its stores, a store used on its own (a tool, a
  // test of its files) writes when told to. Disabling drops a pending write.
  void Enable(BOOL enabled);
  BOOL IsEnabled() const { return m_bEnabled; }
  // Something changed: the write happens by the deadline of the first change not yet written.
  void Changed();
  // Forgets a pending write (the caller is about to write everything itself).
  void Cancel();
  BOOL IsPending() const { return m_bPending; }

 private:
  static void Fire(HWND, UINT, std::uintptr_t id, DWORD);
  void Arm(UINT delayMs);

  std::function<void()> m_write;  // writes the store
  BOOL m_bEnabled = FALSE;        // the timer may be armed
  BOOL m_bPending = FALSE;        // a change waits for its write
  ULONGLONG m_ullDue = 0;         // when the pending write is due, on the layer's clock
  std::uintptr_t m_timer = 0;     // the thread timer of the pending write, 0 = none
};
