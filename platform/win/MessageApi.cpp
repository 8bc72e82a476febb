// Posting, sending, fetching and dispatching messages; the default window procedure; timers.
#include "platform/win/Messages.h"

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/gdi/Shapes.h"
#include "platform/sys/Registry.h"
#include "platform/win/HostBackend.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/RemoteWindows.h"
#include "platform/win/TimerTable.h"
#include "platform/win/Window.h"
#include "platform/win/WindowInternal.h"
#include "platform/win/WindowTable.h"

#include <algorithm>
#include <future>
#include <memory>
#include <optional>

namespace {

constexpr DWORD kErrorInvalidWindowHandle = 1400;

kestu::WindowTable& Table() { return kestu::WindowTable::Get(); }

bool InRange(UINT message, UINT min, UINT max) { return (!min && !max) || (message >= min && message <= max); }

bool FindPaint(MSG* out, HWND filter) {
  for (kestu::WindowRecord* w : Table().ZOrder()) {
    if (filter && w->m_hWnd != filter) continue;
    if (!w->m_bVisible || !w->m_bCreated || !pixman_region32_not_empty(&w->m_update)) continue;
    *out = {w->m_hWnd, WM_PAINT, 0, 0, GetTickCount(), Table().m_cursorPos};
    return true;
  }
  return false;
}

// One pass over the queue in the fixed order: sent, posted, input, quit, paint, timers.
bool Fetch(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  kestu::MessageQueue& q = kestu::MessageQueue::Get();
  while (auto call = q.TakeCall()) (*call)();
  if (auto m = q.FindPosted(filter, min, max, remove)) {
    *out = *m;
    return true;
  }
  if (kestu::FetchInput(out, filter, min, max, remove)) return true;
  if (InRange(WM_QUIT, min, max))
    if (auto code = q.FindQuit(remove)) {
      *out = {nullptr, WM_QUIT, static_cast<WPARAM>(*code), 0, GetTickCount(), Table().m_cursorPos};
      return true;
    }
  if (InRange(WM_PAINT, min, max) && FindPaint(out, filter)) return true;
  ULONGLONG now = kestu::ClockNowMs();
  if (!filter) kestu::PowerTick(now);
  if (InRange(WM_TIMER, min, max))
    if (auto m = kestu::TimerTable::Get().TakeDue(filter, now, remove)) {
      *out = *m;
      out->pt = Table().m_cursorPos;
      return true;
    }
  return false;
}

// Whether GetMessage presents before handing out this message. A WM_PAINT about to be handled changes the
// screen: presenting before it shows the windows half painted, and a view switch that repaints many windows
// would be composed once per host frame instead of once. A loop that does nothing but paint still presents
// once it has painted for kPaintRunMs.
constexpr ULONGLONG kPaintRunMs = 100;
std::optional<ULONGLONG> g_paintingSince;  // first WM_PAINT of the current run of paints (UI thread)

bool PresentsBefore(UINT message) {
  if (message != WM_PAINT) {
    g_paintingSince.reset();
    return true;
  }
  const ULONGLONG now = kestu::ClockNowMs();
  if (!g_paintingSince) g_paintingSince = now;
  if (now - *g_paintingSince < kPaintRunMs) return false;
  g_paintingSince = now;
  return true;
}

// Blocks until something may have been queued, the next timer is due or the clock reaches limit.
void WaitForWork(std::optional<ULONGLONG> limit) {
  // A burst of registry or window changes ends here: each is written once, not once per change.
  kestu::RegistryFlush();
  kestu::PublishChangedWindows();
  const ULONGLONG now = kestu::ClockNowMs();
  std::optional<ULONGLONG> due = kestu::TimerTable::Get().NextDue();
  if (limit && (!due || *limit < *due)) due = limit;
  kestu::MessageQueue& q = kestu::MessageQueue::Get();
  if (kestu::ClockIsManual()) {
    // Waiting on the manual clock means time passes until the next timer is due.
    if (!due) {
      q.Wait(-1);
    } else if (*due > now) {
      kestu::ClockAdvance(*due - now);
    }
    return;
  }
  if (auto power = kestu::NextPowerTick(); power && (!due || *power < *due)) due = power;
  q.Wait(due ? static_cast<int>(std::min<ULONGLONG>(*due > now ? *due - now : 0, 60000)) : -1);
}

}  // namespace

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (kestu::IsRemoteWindow(hWnd)) return kestu::RemoteRequest(hWnd, kestu::RemoteOp::Post, message, wParam, lParam);
  if (hWnd && !Table().IsLive(hWnd)) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  kestu::MessageQueue::Get().Post({hWnd, message, wParam, lParam, GetTickCount(), {0, 0}});
  return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Table().IsLive(hWnd)) return 0;
  if (Table().IsUiThread()) return kestu::CallWindowProcOf(hWnd, message, wParam, lParam);
  // From another thread the procedure still runs on the user-interface thread, at its next fetch.
  auto result = std::make_shared<std::promise<LRESULT>>();
  std::future<LRESULT> done = result->get_future();
  kestu::MessageQueue::Get().PostCall(
      [=] { result->set_value(kestu::CallWindowProcOf(hWnd, message, wParam, lParam)); });
  return done.get();
}

BOOL GetMessage(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax) {
  if (!msg || (hWnd && !Table().Find(hWnd))) {
    SetLastError(kErrorInvalidWindowHandle);
    return -1;
  }
  Table().NoteUiThread();
  kestu::MessageQueue& q = kestu::MessageQueue::Get();
  for (;;) {
    kestu::UpdateCoveredSurfaces();
    if (Fetch(msg, hWnd, filterMin, filterMax, true)) {
      // A loop that never runs dry still shows its changes; the host keeps to its own rate.
      if (PresentsBefore(msg->message))
        if (kestu::HostBackend* host = kestu::CurrentHostBackend()) host->Idle();
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    if (kestu::HostBackend* host = kestu::CurrentHostBackend()) {
      host->PollEvents();
      if (Fetch(msg, hWnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
      g_paintingSince.reset();
      host->Idle();
    }
    if (q.HasWork()) continue;
    WaitForWork(std::nullopt);
  }
}

BOOL PeekMessage(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg || (hWnd && !Table().Find(hWnd))) return FALSE;
  Table().NoteUiThread();
  kestu::UpdateCoveredSurfaces();
  bool remove = (removeFlags & PM_REMOVE) != 0;
  if (Fetch(msg, hWnd, filterMin, filterMax, remove)) return TRUE;
  if (kestu::HostBackend* host = kestu::CurrentHostBackend()) {
    host->PollEvents();
    if (Fetch(msg, hWnd, filterMin, filterMax, remove)) return TRUE;
    host->Idle();
  }
  // Nothing to do is the end of a burst here too: the waits that pump with PeekMessage (camera power and
  // open) last seconds, and the registry should not stay unwritten and locked that long.
  kestu::RegistryFlush();
  kestu::PublishChangedWindows();
  return FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
  if (count != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::optional<ULONGLONG> deadline;
  if (milliseconds != INFINITE) deadline = kestu::ClockNowMs() + milliseconds;
  MSG msg;
  for (;;) {
    if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return WAIT_OBJECT_0;
    if (deadline && kestu::ClockNowMs() >= *deadline) return WAIT_TIMEOUT;
    WaitForWork(deadline);
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  int vk = static_cast<int>(msg->wParam);
  WCHAR ch = 0;
  if (vk >= 'A' && vk <= 'Z')
    ch = static_cast<WCHAR>((GetKeyState(VK_SHIFT) & 0x8000) ? vk : vk - 'A' + 'a');
  else if (vk >= '0' && vk <= '9')
    ch = static_cast<WCHAR>(vk);
  else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB || vk == VK_BACK)
    ch = static_cast<WCHAR>(vk);
  if (!ch) return FALSE;
  PostMessage(msg->hwnd, WM_CHAR, ch, msg->lParam);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!Table().Find(msg->hwnd)) return 0;
  LRESULT result = kestu::CallWindowProcOf(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A procedure that never validates its window would otherwise get WM_PAINT for ever.
  if (msg->message == WM_PAINT)
    if (Table().Find(msg->hwnd)) ValidateRect(msg->hwnd, nullptr);
  return result;
}

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && w->m_pClass->m_hCursor) {
        SetCursor(w->m_pClass->m_hCursor);
        return TRUE;
      }
      return FALSE;
    case WM_ERASEBKGND: {
      HBRUSH brush = w->m_pClass->m_hbrBackground;
      if (!brush || !wParam) return 0;
      RECT client;
      GetClientRect(hWnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !w->m_bMinimized) SetFocus(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
        case SC_CLOSE: SendMessage(hWnd, WM_CLOSE, 0, 0); break;
        default: break;
      }
      return 0;
    case WM_POWERBROADCAST: return TRUE;
    default: return 0;
  }
}

void PostQuitMessage(int exitCode) { kestu::MessageQueue::Get().Quit(exitCode); }

std::uintptr_t SetTimer(HWND hWnd, std::uintptr_t id, UINT elapseMs, TIMERPROC proc) {
  if (hWnd && !Table().Find(hWnd)) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  std::uintptr_t result = kestu::TimerTable::Get().Set(hWnd, id, elapseMs, proc);
  return (hWnd && result == 0) ? 1 : result;
}

BOOL KillTimer(HWND hWnd, std::uintptr_t id) { return kestu::TimerTable::Get().Kill(hWnd, id) ? TRUE : FALSE; }
