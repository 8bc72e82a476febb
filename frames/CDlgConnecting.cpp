/*
 * Fills a frame with one centred text and relays its keys to the movie frame. A key press is
 * remembered in s_heldKey, and a release counts only when it matches. Releasing Esc also hides the
 * notice and hands the focus to another of the program's windows.
 */
#include "frames/CDlgConnecting.h"

#include "foundation/FoundationGlobals.h"
#include "frames/CWFrameMovie.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

namespace {

HWND ShownWindowOfClass(const WCHAR* className) {
  HWND hWnd = FindWindow(className, nullptr);
  return hWnd && IsWindowVisible(hWnd) ? hWnd : nullptr;
}

}  // namespace

void CDlgConnecting::Build(HWND) {
  Clear();
  auto text = std::make_unique<CEkEasyText>(kConnectingText, RGB(255, 255, 255), g_language.FontFace, 20, 700, 0, 0, 0);
  text->m_nFormat = 5;
  text->m_bParentBack = 0;
  text->m_crBack = RGB(0, 0, 0);
  // Taken before the move below, which leaves the local pointer empty.
  m_pText = text.get();
  m_pRoot = std::move(text);
  m_pShown = m_pRoot.get();
}

void CDlgConnecting::Clear() {
  // Dropped before the base class clears the tree, so that Layout does not reach a widget that is
  // gone.
  m_pText = nullptr;
  CEkFrameWnd::Clear();
}

void CDlgConnecting::Layout(int width, int height) {
  // Half of 550 by 340 is taken off the centre: a client area of 800 by 600 puts the text at 125,
  // 130.
  if (m_pText) m_pText->Move(width / 2 - 275, height / 2 - 170, 550, 340);
}

LRESULT CDlgConnecting::OnKeyDown(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  s_heldKey = static_cast<UINT>(wParam);
  CWFrameMovie::PassPlaybackKey(message, wParam, lParam);
  return 0;
}

LRESULT CDlgConnecting::OnKeyUp(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  // A release whose press went to another window is ignored.
  if (s_heldKey != static_cast<UINT>(wParam)) return 0;
  s_heldKey = 0;
  CWFrameMovie::PassPlaybackKey(message, wParam, lParam);
  if (wParam != VK_ESCAPE) return 0;
  Show(FALSE, 1, HWND_NOTOPMOST);
  HWND hFocus = ShownWindowOfClass(u"DlgFileBrowser");
  if (!hFocus) hFocus = ShownWindowOfClass(u"DlgPlayList");
  if (!hFocus) hFocus = ShownWindowOfClass(u"WFrameMovie");
  // The last choice is taken without asking whether it is visible.
  if (!hFocus) hFocus = FindWindow(u"WFrameControlBar", nullptr);
  if (hFocus) SetFocus(hFocus);
  return 0;
}
