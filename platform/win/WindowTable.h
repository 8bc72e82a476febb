#pragma once
// All windows and classes of the process, the z-order, and the window-related global state.
// Used on the user-interface thread, except IsLive which any thread may call.

#include "platform/win/WindowRecord.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kestu {

class WindowTable {
 public:
  static WindowTable& Get();

  const WindowClassRecord* FindClass(std::u16string_view name) const;
  ATOM AddClass(std::unique_ptr<WindowClassRecord> record);

  WindowRecord* Add(std::unique_ptr<WindowRecord> record);
  void Remove(HWND hWnd);
  // The live record, or null for an unknown or destroyed handle.
  WindowRecord* Find(HWND hWnd) const;
  bool IsLive(HWND hWnd) const;
  std::vector<WindowRecord*> All() const;
  std::vector<HWND> OwnedBy(HWND owner) const;

  // Top first: the topmost band, then the rest; inside a band each window above its owner.
  const std::vector<WindowRecord*>& ZOrder();
  bool EffectiveTopmost(const WindowRecord* w) const;
  bool OnScreen(const WindowRecord* w) const;
  void Raise(WindowRecord* w);
  void Lower(WindowRecord* w);
  void PlaceBelow(WindowRecord* w, const WindowRecord* above);
  void ZChanged() { m_bZDirty = true; }

  void Clear();
  bool IsUiThread() const;
  void NoteUiThread();

  HWND m_hFocus = nullptr;     // keyboard focus
  HWND m_hActive = nullptr;    // active (foreground) window
  HWND m_hCapture = nullptr;   // mouse capture
  HWND m_hMain = nullptr;      // receives WM_CLOSE when the host closes
  POINT m_cursorPos = {0, 0};  // last pointer position, screen coordinates
  bool m_bButtonDown = false;  // left button held

 private:
  WindowTable() = default;
  void EmitSubtree(WindowRecord* w, bool topmostBand, std::vector<WindowRecord*>& out);

  std::map<HWND, std::unique_ptr<WindowRecord>> m_windows;
  std::vector<std::unique_ptr<WindowClassRecord>> m_classes;
  std::vector<WindowRecord*> m_zorder;
  bool m_bZDirty = true;
  double m_topStamp = 0;
  double m_bottomStamp = 0;
  std::thread::id m_uiThread;
  bool m_bHaveUiThread = false;
  mutable std::mutex m_liveLock;   // guards m_live
  std::set<HWND> m_live;
};

// Handle values for windows; never reused in a run. Proxies for windows of other processes share the numbering.
HWND NewWindowHandle();

}  // namespace kestu
