#include "toolkit/CEkFrameWnd.h"

#include "foundation/CEkScopedLock.h"
#include "foundation/FoundationGlobals.h"
#include "platform/gdi/Gdi.h"
#include "platform/base/Clock.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "toolkit/CEkEasyIcon.h"
#include "toolkit/ScreenUtil.h"

HWND g_hFocusFrame = nullptr;
int g_cursorHideCountdown = 0;
int g_cursorSkipHits = 0;

const WCHAR* CEkFrameWnd::s_pszOsClass = u"";
HWND CEkFrameWnd::s_hDefaultKeyTarget = nullptr;
HWND CEkFrameWnd::s_hMainWnd = nullptr;

namespace {

constexpr DWORD kDoubleTapMs = 700;
constexpr int kDoubleTapHalfBox = 20;
// Left equals right, so the half-open test in OnLButtonUp finds no point inside this box, not even
// (-100, -100).
constexpr RECT kNoBox = {-100, -100, -100, -100};

// Folds only a to z, so the result does not depend on the locale. A null on either side compares
// unequal, even to another null.
bool EqualsNoCaseAZ(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    WCHAR ca = *a, cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = static_cast<WCHAR>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<WCHAR>(cb - 'a' + 'A');
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

}  // namespace

void RestartCursorTimeout() {
  // The main window's housekeeping timer counts down to the hide; after a while with nothing to do it
  // ticks once a second, so the first move after that puts it back on its 250 ms.
  if (g_cursorHideCountdown == 0 && CEkFrameWnd::s_hMainWnd) SetTimer(CEkFrameWnd::s_hMainWnd, 2, 250, nullptr);
  g_cursorHideCountdown = -12;
  // Show the cursor: bring the display count back to 0 without letting it climb above, so that
  // one hide in the main window's cursor handler hides it again.
  int count = ShowCursor(TRUE);
  while (count < 0) count = ShowCursor(TRUE);
  if (count > 0) ShowCursor(FALSE);
}

LRESULT CEkFrameWindowProcFallback(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hWnd, message, wParam, lParam);
}

CEkFrameWnd::CEkFrameWnd() : m_pShown(nullptr), m_pPressed(nullptr) {}

CEkFrameWnd::~CEkFrameWnd() = default;

// The rows point to virtual members, so a frame that overrides OnPaint is reached through the
// standard row and needs no row of its own.
CEkFrameWnd::MessageTable CEkFrameWnd::StandardRows() {
  return MessageTable{
      {WM_CREATE, &CEkFrameWnd::OnCreate},
      {WM_DESTROY, &CEkFrameWnd::OnDestroy},
      {WM_CLOSE, &CEkFrameWnd::OnClose},
      {WM_SIZE, &CEkFrameWnd::OnSize},
      {WM_ERASEBKGND, &CEkFrameWnd::OnEraseBkgnd},
      {WM_PAINT, &CEkFrameWnd::OnPaint},
      {WM_TIMER, &CEkFrameWnd::OnTimer},
      {WM_NCHITTEST, &CEkFrameWnd::OnNcHitTest},
      {WM_LBUTTONDOWN, &CEkFrameWnd::OnLButtonDown},
      {WM_MOUSEMOVE, &CEkFrameWnd::OnMouseMove},
      {WM_LBUTTONUP, &CEkFrameWnd::OnLButtonUp},
      {WM_LBUTTONDBLCLK, &CEkFrameWnd::OnLButtonDblClk},
      {WM_KEYDOWN, &CEkFrameWnd::OnKeyDown},
      {WM_KEYUP, &CEkFrameWnd::OnKeyUp},
      {WM_SETFOCUS, &CEkFrameWnd::OnSetFocus},
      {WM_KILLFOCUS, &CEkFrameWnd::OnKillFocus},
  };
}

// Dispatch stops at the first match, so a row appended for a message that already has one is not
// reached until DropRow removes the earlier row.
void CEkFrameWnd::AddRow(MessageTable& table, UINT message, Handler handler) { table.push_back({message, handler}); }

void CEkFrameWnd::DropRow(MessageTable& table, UINT message) {
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->message == message) {
      table.erase(it);
      // The erase has invalidated the iterator, so the loop must end here; only the first row for
      // the message goes.
      return;
    }
  }
}

HWND CEkFrameWnd::CreateFrame(HINSTANCE hInstance, HWND hWndOwner) {
  const WCHAR* name = FrameClassName();
  WNDCLASS wc{};
  // CS_DBLCLKS is not requested, so the system itself sends no WM_LBUTTONDBLCLK; OnLButtonUp
  // recognises the double tap and posts that message.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = GetWindowProc();
  wc.hInstance = hInstance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  wc.lpszClassName = name;
  RegisterClass(&wc);
  // WM_CREATE is sent inside this call, so OnCreate has already run when it returns. The window
  // starts hidden and with no size; the caller must place and show it.
  HWND hWnd = CreateWindowEx(0, name, name, WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, hWndOwner, nullptr, hInstance,
                             nullptr);
  m_hWnd = hWnd;
  return hWnd;
}

LRESULT CEkFrameWnd::Dispatch(const MessageTable& table, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  for (const MessageRow& row : table) {
    if (row.message != message) continue;
    CEkScopedLock lock(g_uiLock);
    return (this->*row.handler)(hWnd, message, wParam, lParam);
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

LRESULT CEkFrameWnd::OnCreate(HWND hWnd, UINT, WPARAM, LPARAM) {
  m_hWnd = hWnd;
  // An alpha of 180 out of 255 is about 71% opaque. The 255 is the colour key: as a COLORREF it is
  // pure red, so pure red pixels become fully transparent.
  if (EqualsNoCaseAZ(s_pszOsClass, u"Win7")) SetWindowAlpha(hWnd, FrameAlpha(), 255);
  PrepareWindow(hWnd);
  Build(hWnd);
  // Timer 1 fires once, because OnTimer kills it at its first tick. Timer 2 repeats every 250 ms,
  // and the base OnTimer does nothing with it.
  SetTimer(hWnd, 1, 1, nullptr);
  if (UsesTimer2()) SetTimer(hWnd, 2, 250, nullptr);
  return 0;
}

LRESULT CEkFrameWnd::OnDestroy(HWND hWnd, UINT, WPARAM, LPARAM) {
  KillTimer(hWnd, 2);
  Clear();
  return 0;
}

LRESULT CEkFrameWnd::OnClose(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  // Frames never close themselves: the main window ends the program.
  if (HWND hMain = s_hMainWnd) PostMessage(hMain, message, wParam, lParam);
  return 0;
}

LRESULT CEkFrameWnd::OnSize(HWND hWnd, UINT, WPARAM, LPARAM) {
  RECT rc{};
  GetClientRect(hWnd, &rc);
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  if (m_pRoot) m_pRoot->Move(0, 0, width, height);
  // Runs even when there is no tree, so an override must allow for widgets that do not exist.
  Layout(width, height);
  return 0;
}

LRESULT CEkFrameWnd::OnEraseBkgnd(HWND, UINT, WPARAM, LPARAM) { return 0; }

// BeginPaint and EndPaint run even without a tree; otherwise the update region would stay invalid
// and WM_PAINT would keep coming. Black fill, tree and extras are drawn in that order, each over
// the last.
LRESULT CEkFrameWnd::OnPaint(HWND hWnd, UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps{};
  HDC hDC = BeginPaint(hWnd, &ps);
  if (hDC && m_pRoot) {
    if (FillsBlack()) {
      RECT rc{};
      GetClientRect(hWnd, &rc);
      FillRect(hDC, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    if (m_pShown) m_pShown->Draw(hWnd, hDC);
    PaintExtras(hWnd, hDC);
  }
  EndPaint(hWnd, &ps);
  return 0;
}

LRESULT CEkFrameWnd::OnTimer(HWND hWnd, UINT, WPARAM wParam, LPARAM) {
  if (wParam == 1) KillTimer(hWnd, 1);
  return 0;
}

// With g_cursorSkipHits at -2, two hit tests only count up to 0 and the third restarts the
// timeout. With 2, two hit tests each hide the cursor, lowering the display count twice, before
// activity counts again.
LRESULT CEkFrameWnd::OnNcHitTest(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProc(hWnd, message, wParam, lParam);
  if (g_cursorSkipHits < 0) {
    ++g_cursorSkipHits;
  } else if (g_cursorSkipHits == 0) {
    RestartCursorTimeout();
  } else {
    --g_cursorSkipHits;
    SetCursor(nullptr);
    ShowCursor(FALSE);
  }
  return result;
}

LRESULT CEkFrameWnd::OnLButtonDown(HWND hWnd, UINT, WPARAM, LPARAM lParam) {
  // Statics holds references, so writing to this local copy changes the class's own state.
  Statics st = GetStatics();
  if (st.mouseState == 1 || st.mouseState == 2) return 0;
  st.mouseState = 1;
  // Capture brings the release here even when the pointer has left the window; without it
  // mouseState could stay pressed.
  SetCapture(hWnd);
  if (m_pShown) m_pPressed = m_pShown->HitTest(hWnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), kEasyDown);
  return 0;
}

LRESULT CEkFrameWnd::OnMouseMove(HWND hWnd, UINT, WPARAM, LPARAM lParam) {
  Statics st = GetStatics();
  if (st.mouseState == 0) return 0;
  st.mouseState = 2;
  // The result is ignored: dragging over another widget does not change which one counts as
  // pressed.
  if (m_pPressed && m_pShown) m_pShown->HitTest(hWnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), kEasyMove);
  return 0;
}

LRESULT CEkFrameWnd::OnLButtonUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Statics st = GetStatics();
  if (st.mouseState == 0) return 0;
  st.mouseState = 0;
  ReleaseCapture();
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  const DWORD now = GetTickCount();
  // The first release has an elapsed time of 0, but the box is still empty, so it cannot pass as a
  // double tap.
  if (!st.upTickSet) {
    st.lastUpTick = now;
    st.upTickSet = TRUE;
  }
  const RECT& box = st.lastUpBox;
  const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
  // The unsigned difference survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000064 gives
  // 0x164, or 356 ms, which is still within the limit.
  if (static_cast<DWORD>(now - st.lastUpTick) < kDoubleTapMs && inBox) {
    st.lastUpTick = now;
    // Emptying the box makes a third quick tap start a new sequence instead of forming another
    // double tap.
    st.lastUpBox = kNoBox;
    PostMessage(hWnd, WM_LBUTTONDBLCLK, wParam, lParam);
    return 0;  // the pressed widget stays for the double-tap handler
  }
  st.lastUpBox = RECT{x - kDoubleTapHalfBox, y - kDoubleTapHalfBox, x + kDoubleTapHalfBox, y + kDoubleTapHalfBox};
  st.lastUpTick = now;
  if (m_pPressed) {
    RestartCursorTimeout();
    CEkEasyWnd* hit = m_pShown ? m_pShown->HitTest(hWnd, x, y, kEasyUp) : nullptr;
    // The message tells OnClick which tap it was: a double tap gives one call with WM_LBUTTONUP,
    // then one with WM_LBUTTONDBLCLK.
    if (hit == m_pPressed) OnClick(hWnd, message, x, y);
  }
  m_pPressed = nullptr;
  return 0;
}

LRESULT CEkFrameWnd::OnLButtonDblClk(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (m_pPressed && m_pShown) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    if (m_pShown->HitTest(hWnd, x, y, kEasyUp) == m_pPressed) OnClick(hWnd, message, x, y);
  }
  m_pPressed = nullptr;
  return 0;
}

LRESULT CEkFrameWnd::OnKeyDown(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  GetStatics().heldKey = static_cast<UINT>(wParam);
  if (HWND target = GetKeyTarget()) PostMessage(target, message, wParam, lParam);
  return 0;
}

LRESULT CEkFrameWnd::OnKeyUp(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  Statics st = GetStatics();
  // Only the latest key pressed is released to the target: after A down and B down, A's release is
  // dropped and B's is forwarded.
  if (st.heldKey != static_cast<UINT>(wParam)) return 0;
  st.heldKey = 0;
  if (HWND target = GetKeyTarget()) PostMessage(target, message, wParam, lParam);
  return 0;
}

LRESULT CEkFrameWnd::OnSetFocus(HWND hWnd, UINT, WPARAM, LPARAM) {
  g_hFocusFrame = hWnd;
  return 0;
}

// g_hFocusFrame is left alone, so it still names the last focused frame after the focus has gone
// elsewhere.
LRESULT CEkFrameWnd::OnKillFocus(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Clearing first lets Build run again on a live frame. An override needs the root made here before
// it can attach widgets.
void CEkFrameWnd::Build(HWND) {
  Clear();
  m_pRoot = std::make_unique<CEkEasyIcon>();
  m_pShown = m_pRoot.get();
}

// m_pShown and m_pPressed do not own their widgets and would dangle once the root is destroyed.
void CEkFrameWnd::Clear() {
  m_pRoot.reset();
  m_pShown = nullptr;
  m_pPressed = nullptr;
}

void CEkFrameWnd::Layout(int, int) {}

void CEkFrameWnd::OnClick(HWND, UINT, int, int) {}

void CEkFrameWnd::PrepareWindow(HWND) {}

void CEkFrameWnd::PaintExtras(HWND, HDC) {}

// When this gives null, OnKeyDown and OnKeyUp drop the key.
HWND CEkFrameWnd::GetKeyTarget() { return s_hDefaultKeyTarget; }

LRESULT CEkFrameWnd::PanelKeyDown(UINT message, WPARAM wParam, LPARAM lParam, const std::function<void()>& onTab) {
  GetStatics().heldKey = static_cast<UINT>(wParam);
  if (wParam == VK_TAB && onTab) {
    onTab();
    return 0;
  }
  switch (wParam) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_SPACE:
    case VK_F8:
      if (HWND target = GetKeyTarget()) PostMessage(target, message, wParam, lParam);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CEkFrameWnd::PanelKeyUp(UINT message, WPARAM wParam, LPARAM lParam, const std::function<void()>& onEscape) {
  UINT& held = GetStatics().heldKey;
  if (held != static_cast<UINT>(wParam)) return 0;
  held = 0;
  if (wParam == VK_SPACE || wParam == VK_F8) {
    // The movie frame acts on these at key-up, so it gets both halves of the press.
    if (HWND target = GetKeyTarget()) PostMessage(target, message, wParam, lParam);
  } else if (wParam == VK_ESCAPE && onEscape) {
    onEscape();
  }
  return 0;
}
