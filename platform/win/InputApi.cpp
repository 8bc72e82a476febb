// Host input turned into window messages; the cursor.
#include "platform/win/Input.h"

#include "platform/base/Clock.h"
#include "platform/win/HostBackend.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowInternal.h"
#include "platform/win/WindowTable.h"

#include <array>
#include <atomic>

namespace {

// Input travels in two steps: the Input functions queue raw events with their time, and FetchInput
// later cooks them one by one into messages on the user-interface thread. Hit testing, capture,
// focus and key state are therefore judged at the fetch, not when the event arrived. One cooked
// message is held until a fetch removes it. The cursor shape and display counter also live here;
// the host is told when they change and reads them through CurrentCursor.
kestu::WindowTable& Table() { return kestu::WindowTable::Get(); }

struct SystemCursor {
  int m_id;  // IDC_* value
};
// A cursor handle is the address of its entry here, so the entries must stay in place while
// handles are in use.
SystemCursor g_cursors[] = {{32512}, {32513}, {32514}, {32515}, {32649}};

HCURSOR g_hCurrentCursor = reinterpret_cast<HCURSOR>(&g_cursors[0]);  // UI thread
int g_cursorCount = 0;                                                 // ShowCursor display counter, UI thread
std::array<std::atomic<bool>, 256> g_keyDown{};                        // keys held, as delivered
std::optional<MSG> g_cooked;  // input already hit-tested, waiting for a fetch that takes it (UI thread)

SystemCursor* CursorOf(HCURSOR h) {
  for (SystemCursor& c : g_cursors)
    if (reinterpret_cast<HCURSOR>(&c) == h) return &c;
  return nullptr;
}

void NotifyCursor() {
  if (kestu::HostBackend* host = kestu::CurrentHostBackend()) host->CursorChanged();
}

// The window under the point that accepts it: WM_NCHITTEST answering HTTRANSPARENT passes it on below.
HWND HitWindow(POINT pt, LRESULT* hit) {
  // Handles are collected first because a WM_NCHITTEST handler may reorder or destroy windows,
  // which would upset a walk over the live order.
  std::vector<HWND> candidates;
  for (kestu::WindowRecord* w : Table().ZOrder())
    if (kestu::TakesPoint(w, pt)) candidates.push_back(w->m_hWnd);
  for (HWND h : candidates) {
    if (!Table().Find(h)) continue;
    *hit = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (*hit != HTTRANSPARENT) return h;
  }
  return nullptr;
}

std::optional<MSG> CookMouse(const kestu::RawInput& in) {
  kestu::WindowTable& t = Table();
  // Position and button state are recorded before a target is sought, so they stay right when the
  // event yields no message.
  t.m_cursorPos = in.m_pt;
  UINT message = in.m_action == kestu::MouseAction::Down ? WM_LBUTTONDOWN
                 : in.m_action == kestu::MouseAction::Up ? WM_LBUTTONUP
                                                         : WM_MOUSEMOVE;
  if (in.m_action == kestu::MouseAction::Down) t.m_bButtonDown = true;
  if (in.m_action == kestu::MouseAction::Up) t.m_bButtonDown = false;
  // A capturing window gets the event directly, with no hit test, WM_SETCURSOR or activation, even
  // when the point lies outside it.
  HWND target = t.m_hCapture;
  if (!target) {
    LRESULT hit = HTNOWHERE;
    target = HitWindow(in.m_pt, &hit);
    if (!target) return std::nullopt;
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<int>(hit), message));
    // Only client hits become mouse messages; for other hit codes the window sees WM_SETCURSOR
    // alone. The handler may also have destroyed the target.
    if (hit != HTCLIENT || !t.Find(target)) return std::nullopt;
    if (message == WM_LBUTTONDOWN && t.m_hActive != target) {
      kestu::WindowRecord* w = t.Find(target);
      // A window with WS_EX_NOACTIVATE still receives the press, but is neither activated nor
      // raised.
      if (w && !(w->m_dwExStyle & WS_EX_NOACTIVATE)) kestu::ActivateWindow(target, WA_CLICKACTIVE, true);
      if (!t.Find(target)) return std::nullopt;
    }
  }
  kestu::WindowRecord* w = t.Find(target);
  if (!w) return std::nullopt;
  WPARAM keys = t.m_bButtonDown ? MK_LBUTTON : 0;
  // Screen point (120, 80) over a window placed at (100, 50) becomes (20, 30).
  LPARAM pos = MAKELPARAM(in.m_pt.x - w->m_rect.left, in.m_pt.y - w->m_rect.top);
  return MSG{target, message, keys, pos, in.m_time, in.m_pt};
}

std::optional<MSG> CookKey(const kestu::RawInput& in) {
  int vk = in.m_vk & 0xFF;
  // Stores the new state and fetches the previous one in one step, even when no window is there to
  // receive the key.
  bool wasDown = g_keyDown[static_cast<size_t>(vk)].exchange(in.m_bDown);
  HWND target = Table().m_hFocus ? Table().m_hFocus : Table().m_hActive;
  if (!target || !Table().Find(target)) return std::nullopt;
  // lParam: repeat count 1, previous key state in bit 30, transition state in bit 31.
  DWORD bits = 1u | (wasDown ? (1u << 30) : 0u) | (in.m_bDown ? 0u : (1u << 31));
  // A first press gives lParam 1, a repeated press 0x40000001, and the release of a held key
  // 0xC0000001.
  return MSG{target, in.m_bDown ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(bits), in.m_time,
             Table().m_cursorPos};
}

std::optional<MSG> Cook(const kestu::RawInput& in) {
  switch (in.m_kind) {
    case kestu::RawInput::Kind::Mouse: return CookMouse(in);
    case kestu::RawInput::Kind::Key: return CookKey(in);
    case kestu::RawInput::Kind::Close:
      // Posted rather than returned, so a later pass over the queue delivers it among the posted
      // messages.
      if (HWND main = kestu::MainWindow()) PostMessage(main, WM_CLOSE, 0, 0);
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

namespace kestu {

bool FetchInput(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  for (;;) {
    if (!g_cooked) {
      std::optional<RawInput> raw = MessageQueue::Get().TakeInput();
      if (!raw) return false;
      // An event that yields no message leaves this empty, and the loop goes on to the next raw
      // event.
      g_cooked = Cook(*raw);
      continue;
    }
    // The target may have been destroyed while the message was held.
    if (!Table().Find(g_cooked->hwnd)) {
      g_cooked.reset();
      continue;
    }
    // A message that fails the filter stays held and later input waits behind it, which keeps
    // input in order.
    if (filter && g_cooked->hwnd != filter) return false;
    if ((min || max) && (g_cooked->message < min || g_cooked->message > max)) return false;
    *out = *g_cooked;
    // A peek without removal leaves the message held, so the next fetch returns it without a
    // second hit test or WM_SETCURSOR.
    if (remove) g_cooked.reset();
    return true;
  }
}

void InputMouse(MouseAction action, int screenX, int screenY) {
  MessageQueue::Get().PushInput({RawInput::Kind::Mouse, action, {screenX, screenY}, 0, false, GetTickCount()});
}

void InputKey(int vk, bool down) {
  // The mouse action and point are fillers that CookKey does not read.
  MessageQueue::Get().PushInput({RawInput::Kind::Key, MouseAction::Move, {0, 0}, vk, down, GetTickCount()});
}

void InputClose() {
  MessageQueue::Get().PushInput({RawInput::Kind::Close, MouseAction::Move, {0, 0}, 0, false, GetTickCount()});
}

CursorState CurrentCursor() {
  SystemCursor* c = CursorOf(g_hCurrentCursor);
  return {c ? c->m_id : 0, g_cursorCount >= 0 && c != nullptr};
}

}  // namespace kestu

HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name) {
  if (instance) return nullptr;  // the program carries no cursor resources
  // The name is a numeric id carried in the pointer value; it is never read as a string.
  auto id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  for (SystemCursor& c : g_cursors)
    if (c.m_id == id) return reinterpret_cast<HCURSOR>(&c);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_hCurrentCursor;
  // Null is accepted and removes the shape; an unknown handle changes nothing.
  if (cursor && !CursorOf(cursor)) return old;
  g_hCurrentCursor = cursor;
  if (old != cursor) NotifyCursor();
  return old;
}

HCURSOR GetCursor() { return g_hCurrentCursor; }

// System cursors are shared: destroying one leaves it usable, as for the shared cursors of Windows.
BOOL DestroyCursor(HCURSOR cursor) { return CursorOf(cursor) ? TRUE : FALSE; }

int ShowCursor(BOOL show) {
  g_cursorCount += show ? 1 : -1;
  // Visibility flips only between 0 and -1, so going from -1 to -2 tells the host nothing.
  if (g_cursorCount == 0 || g_cursorCount == -1) NotifyCursor();
  return g_cursorCount;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = Table().m_cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Set at once so that GetCursorPos answers correctly before the queued move is fetched.
  Table().m_cursorPos = {x, y};
  if (kestu::HostBackend* host = kestu::CurrentHostBackend()) host->WarpCursor(x, y);
  kestu::InputMouse(kestu::MouseAction::Move, x, y);
  return TRUE;
}

void keybd_event(BYTE vk, BYTE /*scan*/, DWORD flags, std::uintptr_t /*extraInfo*/) {
  if (vk == 0) {
    if (kestu::HostBackend* host = kestu::CurrentHostBackend()) host->ResetIdleTimer();
    return;
  }
  // Injected keys take the same queue as host keys, so GetKeyState reflects them only after they
  // are fetched.
  kestu::InputKey(vk, !(flags & KEYEVENTF_KEYUP));
}

short GetKeyState(int vk) { return g_keyDown[static_cast<size_t>(vk & 0xFF)].load() ? static_cast<short>(0x8000) : 0; }

// Keys still waiting in the queue are not seen here either.
short GetAsyncKeyState(int vk) { return GetKeyState(vk); }
