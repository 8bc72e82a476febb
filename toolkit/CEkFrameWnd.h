#pragma once
// The pattern every frame and panel follows: a borderless top-level window painted from a widget
// tree, a per-class table of (message, handler) rows, the press/move/release state machine with
// touch-friendly double taps, key forwarding, and every handler serialised under g_uiLock.
//
// A frame derives from CEkFrame<CMyFrame>, which gives the class its own statics and window
// procedure; the shared behaviour lives here once.

#include "platform/win/Window.h"
#include "toolkit/CEkEasyWnd.h"

#include <functional>
#include <memory>
#include <vector>

// The window of the frame that last received the keyboard focus.
extern HWND g_hFocusFrame;
// Cursor auto-hide: negative after a touch (restarted), counted down by the main window's timer.
extern int g_cursorHideCountdown;
// Hit-test messages still to ignore (<0) or to treat as non-user (>0) before counting activity again.
extern int g_cursorSkipHits;
void RestartCursorTimeout();

class CEkFrameWnd : public CEkEasyWnd {
 public:
  using Handler = LRESULT (CEkFrameWnd::*)(HWND, UINT, WPARAM, LPARAM);
  struct MessageRow {
    UINT message;     // message id
    Handler handler;  // member to call; the frame's own members need a static_cast to Handler
  };
  using MessageTable = std::vector<MessageRow>;

  // The 16 rows every frame starts from, in their fixed order.
  static MessageTable StandardRows();
  static void AddRow(MessageTable& table, UINT message, Handler handler);
  static void DropRow(MessageTable& table, UINT message);

  // Registers the frame's window class (name = title) and creates its window owned by hWndOwner.
  HWND CreateFrame(HINSTANCE hInstance, HWND hWndOwner);
  virtual const WCHAR* FrameClassName() const = 0;

  // The operating-system class ("XP", "Vista", "Win7") the application computed at start; frames are
  // translucent on "Win7". Set once by the application before the frames are created.
  static const WCHAR* s_pszOsClass;
  // Where keys go by default (the movie frame window); set by the main window.
  static HWND s_hDefaultKeyTarget;
  // The main window, which receives every frame's WM_CLOSE; set by the main window at creation.
  static HWND s_hMainWnd;

  std::unique_ptr<CEkEasyWnd> m_pRoot;  // root of the content tree (a container icon); null before Build
  CEkEasyWnd* m_pShown;                 // the root that is drawn and hit-tested; equal to m_pRoot
  CEkEasyWnd* m_pPressed;               // widget hit by the last press; null when none

  // Handlers of the standard rows. Each runs under g_uiLock (taken by Dispatch).
  virtual LRESULT OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnClose(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnSize(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnEraseBkgnd(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnPaint(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnNcHitTest(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnLButtonDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnMouseMove(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnLButtonUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnLButtonDblClk(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnKeyDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnKeyUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnSetFocus(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnKillFocus(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // The per-class statics, reached through references so the logic exists once.
  struct Statics {
    int& mouseState;   // 0 idle, 1 pressed, 2 moved while pressed
    DWORD& lastUpTick; // tick of the last counted release
    BOOL& upTickSet;   // whether a release has been counted yet
    RECT& lastUpBox;   // 40 x 40 box around the last counted release
    UINT& heldKey;     // last forwarded key-down; 0 when none
  };

  CEkFrameWnd();
  ~CEkFrameWnd() override;

  virtual Statics GetStatics() = 0;
  virtual WNDPROC GetWindowProc() const = 0;
  LRESULT Dispatch(const MessageTable& table, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Build creates m_pRoot and the widgets; Clear destroys the tree and forgets the widget pointers.
  virtual void Build(HWND hWnd);
  virtual void Clear();
  // Places the widgets for a client area of width x height (the root is already moved).
  virtual void Layout(int width, int height);
  virtual void OnClick(HWND hWnd, UINT message, int x, int y);
  // Frame-specific creation steps between translucency and Build (a window region, for example).
  virtual void PrepareWindow(HWND hWnd);
  // The 250 ms timer 2, for frames that follow something on it (each wakes the process when it ticks).
  virtual BOOL UsesTimer2() const { return FALSE; }
  virtual BOOL FillsBlack() const { return FALSE; }
  virtual void PaintExtras(HWND hWnd, HDC hDC);
  virtual HWND GetKeyTarget();
  virtual BYTE FrameAlpha() const { return 180; }
  // The keys of a small panel over the movie area, for its OnKeyDown and OnKeyUp. The key-down is remembered;
  // Left, Right, Space and F8 go on to the key target (Space and F8 at key-up as well, where the movie frame
  // acts on them); Tab calls onTab at its key-down (going on to the key target when onTab is empty) and Esc
  // calls onEscape at its key-up, only after a key-down of the same key.
  LRESULT PanelKeyDown(UINT message, WPARAM wParam, LPARAM lParam, const std::function<void()>& onTab);
  LRESULT PanelKeyUp(UINT message, WPARAM wParam, LPARAM lParam, const std::function<void()>& onEscape);
};

template <class T>
class CEkFrame : public CEkFrameWnd {
 public:
  static inline T* s_pThis = nullptr;
  static inline int s_mouseState = 0;
  static inline DWORD s_lastUpTick = 0;
  static inline BOOL s_upTickSet = FALSE;
  static inline RECT s_lastUpBox = {-100, -100, -100, -100};
  static inline UINT s_heldKey = 0;

  // The class's window procedure: a plain function reaching the one instance through s_pThis.
  static LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The class's table, built once from T::MakeMessageTable (standard rows unless T hides it).
  static const MessageTable& Table() {
    static const MessageTable table = T::MakeMessageTable();
    return table;
  }
  static MessageTable MakeMessageTable() { return StandardRows(); }

 protected:
  // The instance registers itself while it is being built (and leaves while it is torn down); the cast only
  // computes the address of the enclosing frame, so the sanitizer's dynamic-type check does not apply.
  __attribute__((no_sanitize("vptr"))) CEkFrame() { s_pThis = static_cast<T*>(this); }
  __attribute__((no_sanitize("vptr"))) ~CEkFrame() override {
    if (s_pThis == static_cast<T*>(this)) s_pThis = nullptr;
  }
  Statics GetStatics() override { return Statics{s_mouseState, s_lastUpTick, s_upTickSet, s_lastUpBox, s_heldKey}; }
  WNDPROC GetWindowProc() const override { return &CEkFrame<T>::WindowProc; }
};

LRESULT CEkFrameWindowProcFallback(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

template <class T>
LRESULT CEkFrame<T>::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!s_pThis) return CEkFrameWindowProcFallback(hWnd, message, wParam, lParam);
  return s_pThis->Dispatch(Table(), hWnd, message, wParam, lParam);
}
