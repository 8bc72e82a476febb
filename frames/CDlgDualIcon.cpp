/*
 * Runs a small rounded button with a bitmap face. Creation shapes the window, builds the icon and
 * starts a timer; a click steps the main window's view mode. Keys go on to the movie frame, a
 * release only when its press was seen here.
 */
#include "frames/CDlgDualIcon.h"

#include "app/AppGlobals.h"
#include "frames/CWFrameMovie.h"
#include "frames/CkestuCamWnd.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Window.h"
#include "toolkit/CRoundRgn.h"

LRESULT CDlgDualIcon::OnCreate(HWND hWnd, UINT, WPARAM, LPARAM) {
  // Unlike the other frames the icon stays opaque on every system: it sits over whatever the primary screen
  // shows and must be found at a glance.
  m_hWnd = hWnd;
  PrepareWindow(hWnd);
  Build(hWnd);
  SetTimer(hWnd, 1, 1, nullptr);
  return 0;
}

void CDlgDualIcon::PrepareWindow(HWND hWnd) {
  static constexpr int kInsets[] = {6, 4, 3, 2, 1, 0};
  CRoundRgn builder;
  HRGN hRgn = builder.Create(0, 0, kDualIconSize, kDualIconSize, 6, kInsets);
  // After a successful call the system owns the region, so it is not deleted here. Without a
  // region the window stays square.
  if (hRgn) SetWindowRgn(hWnd, hRgn, TRUE);
}

void CDlgDualIcon::Build(HWND) {
  Clear();
  m_pRoot = std::make_unique<CEkEasyIcon>(LoadBitmap(g_hInstance, 17000));
  m_pShown = m_pRoot.get();
}

void CDlgDualIcon::OnClick(HWND, UINT, int, int) {
  // Without a main window the tap does nothing.
  if (CkestuCamWnd* main = g_mainWindow) main->StepViewMode();
}

LRESULT CDlgDualIcon::OnKeyDown(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  s_heldKey = static_cast<UINT>(wParam);
  CWFrameMovie::PassPlaybackKey(message, wParam, lParam);
  return 0;
}

LRESULT CDlgDualIcon::OnKeyUp(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (s_heldKey != static_cast<UINT>(wParam)) return 0;
  // Cleared before passing on, so a second release of the same key is not relayed.
  s_heldKey = 0;
  CWFrameMovie::PassPlaybackKey(message, wParam, lParam);
  return 0;
}
