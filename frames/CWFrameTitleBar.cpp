#include "frames/CWFrameTitleBar.h"

#include "app/AppGlobals.h"
#include "app/DevicePlatform.h"
#include "app/PanelFocus.h"
#include "foundation/FoundationGlobals.h"
#include "frames/CWFrameMovie.h"
#include "frames/CkestuCamWnd.h"
#include "platform/base/Log.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "toolkit/SkinWidgets.h"

namespace {

constexpr COLORREF kVersionColor = 0x737373;
constexpr int kRightBackWidth = 115;
constexpr int kButtonSize = 48;
constexpr DWORD kCameraPowerWaitMs = 5500;

}  // namespace

void CWFrameTitleBar::Build(HWND hWnd) {
  CEkFrameWnd::Build(hWnd);
  CEkEasyWnd* root = m_pRoot.get();
  m_pLeftBack = AddSkinIcon(g_hInstance, root, 11000);
  m_pRightBack = AddSkinIcon(g_hInstance, root, 11001);
  m_pVersion = AddWidget(m_pLeftBack, new CEkEasyText(kVersionText, kVersionColor, g_language.FontFace, 12, 700, 0, 0, 0));
  m_pSettings = AddSkinButton(g_hInstance, m_pLeftBack, 11006, false);
  m_pMinimize = AddSkinButton(g_hInstance, m_pRightBack, 11002, false);
  m_pExit = AddSkinButton(g_hInstance, m_pRightBack, 11004, false);
}

void CWFrameTitleBar::Clear() {
  m_pLeftBack = m_pRightBack = nullptr;
  m_pVersion = nullptr;
  m_pSettings = m_pMinimize = m_pExit = nullptr;
  CEkFrameWnd::Clear();
}

void CWFrameTitleBar::Layout(int width, int height) {
  if (!m_pLeftBack) return;
  m_pLeftBack->Move(0, 0, width - kRightBackWidth, height);
  m_pRightBack->Move(width - kRightBackWidth, 0, kRightBackWidth, height);
  m_pVersion->Move(180, 22, 120, 30);
  m_pSettings->Move(width - kRightBackWidth - kButtonSize - 6, 6, kButtonSize, kButtonSize);
  m_pMinimize->Move(6, 6, kButtonSize, kButtonSize);
  m_pExit->Move(60, 6, kButtonSize, kButtonSize);
}

void CWFrameTitleBar::OnClick(HWND, UINT, int, int) {
  if (!m_pPressed) return;
  if (m_pPressed == m_pMinimize) {
    PostMessage(g_hMainWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (m_pPressed == m_pExit) {
    Exit();
  } else if (m_pPressed == m_pSettings) {
    ToggleSettings();
  }
}

void CWFrameTitleBar::Exit() {
  KLOG("app", "exit button");
  if (CkestuCamWnd* main = g_mainWindow)
    main->ReleaseForShutdown();
  else if (g_movieFrame)
    g_movieFrame->CloseMedia();
  // The camera goes back to the power it had when the program started. The wait ends early when a close
  // request comes in meanwhile; the shutdown below then finds the frames already released.
  SetCameraPower(g_cameraPresentAtStart, kCameraPowerWaitMs, 1, isModelM6);
  PostMessage(g_hMainWnd, WM_DESTROY, 0, 0);
}

void CWFrameTitleBar::ToggleSettings() {
  CEkFrameWnd* panel = g_mainWindow ? g_mainWindow->GetFrames().pSetting : nullptr;
  if (!panel || !panel->m_hWnd) return;
  if (panel->IsShown()) {
    panel->Show(FALSE, 1, HWND_NOTOPMOST);
    FocusAfterPanelClose();
    return;
  }
  // Activated, so that its keys (Esc among them) reach it.
  panel->Show(TRUE, 1, HWND_NOTOPMOST);
}

HWND CWFrameTitleBar::GetKeyTarget() {
  // This frame holding the focus must not send keys to itself: they would circle for ever.
  if (g_hFocusFrame && g_hFocusFrame != m_hWnd) return g_hFocusFrame;
  return s_hDefaultKeyTarget;
}
