#include "frames/CkestuCamWnd.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/DevicePlatform.h"
#include "foundation/FoundationGlobals.h"
#include "frames/CDlgNotice.h"
#include "frames/CWFrameMovie.h"
#include "library/PlaybackLinks.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/TextCompare.h"
#include "platform/devices/VolumeDll.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "toolkit/CEkEasyIcon.h"
#include "toolkit/ScreenUtil.h"

#include <memory>

namespace {

constexpr int kTopBandHeight = 60;
constexpr int kControlBarHeight = 73;
constexpr int kConnectingBottomGap = 57;
constexpr COLORREF kTopBandBack = RGB(8, 36, 107);
constexpr int kDualIconSize = 48;
constexpr int kDualIconGap = 6;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Shows without activation or hides with activation flag 1, always not-topmost: the layout's rule.
void ShowFrame(CEkFrameWnd* frame, BOOL bShow) {
  if (frame) frame->Show(bShow, bShow ? 0 : 1, HWND_NOTOPMOST);
}

void SetScreenSaver(BOOL active) { SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, active, nullptr, SPIF_SENDCHANGE); }

}  // namespace

CkestuCamWnd::CkestuCamWnd(const Frames& frames)
    : m_frames(frames),
      m_pTopBand(nullptr),
      m_ptDrag{0, 0},
      m_iViewMode(0),
      m_iSavedViewMode(-1),
      m_rcMinimized{0, 0, 0, 0},
      m_rcNormal{0, 0, 0, 0},
      m_iPlayListReopen(0),
      m_bClosing(FALSE),
      m_bShutDown(FALSE),
      m_bCameraPending(FALSE) {}

CkestuCamWnd::~CkestuCamWnd() { Clear(); }

CEkFrameWnd::MessageTable CkestuCamWnd::MakeMessageTable() {
  // The frames' rows without the hit-test bookkeeping (the main window's cursor has its own handler), then
  // the main window's own.
  MessageTable table = StandardRows();
  DropRow(table, WM_NCHITTEST);
  AddRow(table, WM_SETCURSOR, static_cast<Handler>(&CkestuCamWnd::OnSetCursor));
  AddRow(table, WM_DISPLAYCHANGE, static_cast<Handler>(&CkestuCamWnd::OnDisplayChange));
  AddRow(table, WM_POWERBROADCAST, static_cast<Handler>(&CkestuCamWnd::OnPowerBroadcast));
  AddRow(table, WM_SYSCOMMAND, static_cast<Handler>(&CkestuCamWnd::OnSysCommand));
  AddRow(table, kMsgRestoreView, static_cast<Handler>(&CkestuCamWnd::OnRestoreView));
  AddRow(table, kMsgReturnToCamera, static_cast<Handler>(&CkestuCamWnd::OnReturnToCamera));
  return table;
}

// Treats the struct as an array that starts at its first pointer. Adding or moving a frame means
// changing Frames, kFrameCount and the owner table in CreateFrameWindows together.
CEkFrameWnd** CkestuCamWnd::FrameSlots() { return &m_frames.pMovie; }

// ---- creation and release ----

LRESULT CkestuCamWnd::OnCreate(HWND hWnd, UINT, WPARAM, LPARAM) {
  m_hWnd = hWnd;
  SetScreenSaver(FALSE);
  CEkFrameWnd** slots = FrameSlots();
  for (int i = 0; i < kFrameCount; ++i)
    if (slots[i]) slots[i]->m_bShow = FALSE;
  if (m_frames.pConnecting) m_frames.pConnecting->m_bShow = TRUE;
  SetPlayListReopen(0);
  m_bClosing = FALSE;
  m_bShutDown = FALSE;
  m_bCameraPending = FALSE;
  Build(hWnd);
  s_hMainWnd = hWnd;
  s_pszOsClass = g_osClass;
  CreateFrameWindows();
  s_hDefaultKeyTarget = m_frames.pMovie ? m_frames.pMovie->m_hWnd : nullptr;
  SetTimer(hWnd, 1, 1, nullptr);
  SetTimer(hWnd, 2, 250, nullptr);
  return 0;
}

void CkestuCamWnd::CreateFrameWindows() {
  // Each window is owned by the one named here (index into the creation order; -1 the main window), so
  // the stacking is fixed: an owned window is always above its owner.
  static constexpr int kOwner[kFrameCount] = {-1, 0, 1, 2, 3, 4, 4, 6, 6, 6, 9, 10};
  CEkFrameWnd** slots = FrameSlots();
  for (int i = 0; i < kFrameCount; ++i) {
    if (!slots[i]) continue;
    CEkFrameWnd* owner = kOwner[i] < 0 ? nullptr : slots[kOwner[i]];
    slots[i]->CreateFrame(g_hInstance, owner ? owner->m_hWnd : m_hWnd);
  }
}

void CkestuCamWnd::Build(HWND) {
  Clear();
  m_pRoot = std::make_unique<CEkEasyIcon>();
  m_pShown = m_pRoot.get();
  m_pTopBand = static_cast<CEkEasyText*>(
      m_pRoot->AddChild(new CEkEasyText(u"", RGB(255, 255, 255), g_language.FontFace, 28, 400, 0, 0, 0)));
  m_pTopBand->m_crBack = kTopBandBack;
  m_pTopBand->m_bParentBack = 0;
}

void CkestuCamWnd::Clear() {
  m_pTopBand = nullptr;
  CEkFrameWnd::Clear();
}

void CkestuCamWnd::ReleaseForShutdown() {
  // Makes an OnStartupTick that is still inside its camera power wait return instead of opening
  // the camera.
  m_bClosing = TRUE;
  // The playing entry keeps its position: the play list reads it before the media is closed.
  if (g_playListPanel) g_playListPanel->StopAndRemember(FALSE, FALSE);
  if (g_movieFrame) g_movieFrame->CloseMedia();
  Clear();
}

LRESULT CkestuCamWnd::OnClose(HWND hWnd, UINT, WPARAM, LPARAM) {
  KLOG("app", "close request");
  ReleaseForShutdown();
  // Falls back to this window when g_hMainWnd was never stored (a window created outside the entry
  // point), so a close request still ends the program.
  PostMessage(g_hMainWnd ? g_hMainWnd : hWnd, WM_DESTROY, 0, 0);
  // Returning 0 without DefWindowProc keeps Windows from destroying the window itself; WM_DESTROY
  // is only posted, so this handler finishes before the shutdown runs.
  return 0;
}

LRESULT CkestuCamWnd::OnDestroy(HWND hWnd, UINT, WPARAM, LPARAM) {
  if (m_bShutDown) return 0;
  KLOG("app", "shutdown");
  m_bShutDown = TRUE;
  m_bClosing = TRUE;
  KillTimer(hWnd, 2);
  Clear();
  // Each frame's own release is its destroy handler (timer 2 stopped, tree released); the play list panel
  // writes its lists there and the movie frame closes its media.
  CEkFrameWnd* const order[] = {m_frames.pNotice, m_frames.pConnecting, m_frames.pDualIcon,  m_frames.pSetting,
                                m_frames.pMediaInfo,  m_frames.pFileBrowser, m_frames.pUserList,
                                m_frames.pPlayList,   m_frames.pTitleBar,  m_frames.pControlBar,
                                m_frames.pMovie};
  for (CEkFrameWnd* frame : order)
    if (frame && frame->m_hWnd) SendMessage(frame->m_hWnd, WM_DESTROY, 0, 0);
  SetScreenSaver(TRUE);
  PostQuitMessage(0);
  return 0;
}

// ---- layout and views ----

LRESULT CkestuCamWnd::OnSize(HWND hWnd, UINT, WPARAM, LPARAM) {
  RECT rcClient{};
  GetClientRect(hWnd, &rcClient);
  if (m_pRoot) m_pRoot->Move(rcClient.left, rcClient.top, rcClient.right - rcClient.left, rcClient.bottom - rcClient.top);
  if (m_pTopBand) m_pTopBand->Move(0, 0, rcClient.right, kTopBandHeight);
  RECT rcWindow{};
  // The widgets above use client coordinates, but the frames are separate top-level windows and
  // need the screen rectangle.
  GetWindowRect(hWnd, &rcWindow);
  LayoutFrames(rcWindow);
  return 0;
}

void CkestuCamWnd::LayoutFrames(const RECT& w) {
  const Frames& f = m_frames;
  const bool normal = m_iViewMode == 0;
  auto setRect = [](CEkFrameWnd* frame, LONG l, LONG t, LONG r, LONG b) {
    if (frame) frame->SetRect(RECT{l, t, r, b});
  };
  if (normal) {
    setRect(f.pTitleBar, w.left, w.top, w.right, w.top + kTopBandHeight);
    setRect(f.pControlBar, w.left, w.bottom - kControlBarHeight, w.right, w.bottom);
  }
  setRect(f.pMovie, w.left, w.top, w.right, w.bottom);
  setRect(f.pCaption, w.left, w.top, w.right, normal ? w.bottom - kControlBarHeight : w.bottom);
  for (CEkFrameWnd* panel : {f.pPlayList, f.pUserList, f.pFileBrowser})
    setRect(panel, w.left, w.top + kTopBandHeight, w.right, w.bottom);
  for (CEkFrameWnd* panel : {f.pMediaInfo, f.pSetting})
    setRect(panel, w.left, w.top + kTopBandHeight, w.right, w.bottom - kControlBarHeight);
  setRect(f.pConnecting, w.left, w.top + kTopBandHeight, w.right, w.bottom - kConnectingBottomGap);
  {
    // Centred in the part of the movie area the bars leave free.
    const LONG top = normal ? w.top + kTopBandHeight : w.top;
    const LONG bottom = normal ? w.bottom - kControlBarHeight : w.bottom;
    const LONG left = (w.left + w.right) / 2 - kNoticeWidth / 2;
    const LONG y = (top + bottom) / 2 - kNoticeHeight / 2;
    setRect(f.pNotice, left, y, left + kNoticeWidth, y + kNoticeHeight);
  }

  const BOOL connectingShown = f.pConnecting && f.pConnecting->IsShown();
  auto shown = [](CEkFrameWnd* frame) { return frame && frame->IsShown(); };
  if (normal) {
    ShowFrame(f.pTitleBar, TRUE);
    CEkFrameWnd* keep = nullptr;  // the one panel (or bar) the first matching rule shows
    CEkFrameWnd* const hideAll[] = {f.pControlBar, f.pFileBrowser, f.pUserList, f.pPlayList, f.pMediaInfo, f.pSetting};
    if (shown(f.pFileBrowser)) {
      keep = f.pFileBrowser;
    } else if (shown(f.pUserList)) {
      keep = f.pUserList;
    } else if (PlayListReopen() != 1) {
      keep = f.pControlBar;
    } else {
      keep = f.pPlayList;
    }
    for (CEkFrameWnd* frame : hideAll) {
      if (frame == keep) continue;
      // With the control bar or the play list back, the media info and settings panels stay as they are: the
      // list comes back at every change of file, under a panel the user opened over it.
      if ((keep == f.pControlBar || keep == f.pPlayList) && (frame == f.pMediaInfo || frame == f.pSetting)) continue;
      ShowFrame(frame, FALSE);
    }
    ShowFrame(keep, TRUE);
    // A playing file keeps the frame as well: opening it closed the camera.
    if (f.pMovie) f.pMovie->Show(CameraResolution() >= 0 || MovieShowsMedia(), 1, HWND_NOTOPMOST);
    RaiseOpenDialogs();
  } else {
    for (CEkFrameWnd* frame : {f.pTitleBar, f.pControlBar, f.pMediaInfo, f.pSetting, f.pFileBrowser, f.pUserList,
                               f.pPlayList})
      ShowFrame(frame, FALSE);
    if (f.pMovie) f.pMovie->Show(TRUE, 1, HWND_NOTOPMOST);
  }
  ShowFrame(f.pCaption, HasSubtitleFile());
  if (f.pConnecting) f.pConnecting->Show(connectingShown, 0, HWND_NOTOPMOST);
  if (f.pNotice && f.pNotice->IsShown()) f.pNotice->Show(TRUE, 0, HWND_NOTOPMOST);
}

void CkestuCamWnd::RaiseOpenDialogs() {
  for (CEkFrameWnd* dialog : {m_frames.pMediaInfo, m_frames.pSetting})
    if (dialog && dialog->IsShown()) dialog->Show(TRUE, 0, HWND_NOTOPMOST);
}

// Needed after a pure move, for which Windows sends no WM_SIZE although the frames must follow the
// window.
void CkestuCamWnd::Relayout() {
  if (!m_hWnd) return;
  RECT rc{};
  GetClientRect(m_hWnd, &rc);
  SendMessage(m_hWnd, WM_SIZE, 0, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
}

void CkestuCamWnd::StepViewMode() {
  RECT rcWindow{};
  GetWindowRect(m_hWnd, &rcWindow);
  const bool dual = HasSecondMonitor();
  RECT rcTarget{};
  if (dual)
    GetSecondMonitorRect(&rcTarget);
  else
    GetScreenRect(&rcTarget);
  const BOOL playListShown = m_frames.pPlayList && m_frames.pPlayList->IsShown();
  BOOL iconShown;
  if (IsSmallScreen()) {
    if (m_iViewMode == 0) m_rcNormal = rcWindow;
    m_iViewMode = (m_iViewMode + 1) % 2;
    if (m_iViewMode == 0) {
      Place(m_rcNormal, 1, 1, HWND_TOPMOST);
    } else {
      SetPlayListReopen(playListShown);
      m_rcNormal = rcWindow;
      Place(rcTarget, 1, 1, HWND_TOPMOST);
    }
    iconShown = dual && m_iViewMode == 1;
  } else {
    if (m_iViewMode < 2) m_rcNormal = rcWindow;
    m_iViewMode = m_iViewMode != 0 ? 0 : 3;
    if (m_iViewMode == 0)
      Place(m_rcNormal, 1, 1, HWND_NOTOPMOST);
    else
      Place(rcTarget, 1, 1, HWND_TOPMOST);
    iconShown = dual && m_iViewMode >= 3;
  }
  if (m_frames.pDualIcon) m_frames.pDualIcon->Show(iconShown, 1, HWND_NOTOPMOST);
  // The housekeeping tick puts a shown icon in its corner; it may be on its slow ticks.
  if (iconShown && m_hWnd) m_housekeeping.Wake(m_hWnd);
  Relayout();
  if (g_movieFrame) g_movieFrame->ViewChanged();
}

void CkestuCamWnd::MoveBy(int dx, int dy) {
  RECT rc{};
  GetWindowRect(m_hWnd, &rc);
  rc.left += dx;
  rc.right += dx;
  rc.top += dy;
  rc.bottom += dy;
  // Without this an open play list whose flag is not 1 would be replaced by the control bar in the
  // layout that follows.
  SetPlayListReopen(m_frames.pPlayList && m_frames.pPlayList->IsShown());
  Place(rc, 1, 0, HWND_NOTOPMOST);
  Relayout();
}

// ---- painting and input ----

LRESULT CkestuCamWnd::OnPaint(HWND hWnd, UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps{};
  HDC hDC = BeginPaint(hWnd, &ps);
  if (hDC) {
    if (m_pShown) m_pShown->Draw(hWnd, hDC);
    RECT rc{};
    GetClientRect(hWnd, &rc);
    rc.top = kTopBandHeight;
    if (rc.bottom > rc.top) FillRect(hDC, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  EndPaint(hWnd, &ps);
  return 0;
}

LRESULT CkestuCamWnd::OnLButtonDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Screen coordinates are needed, because client coordinates would shift as the drag moves the
  // window under the cursor.
  GetCursorPos(&m_ptDrag);
  return CEkFrameWnd::OnLButtonDown(hWnd, message, wParam, lParam);
}

LRESULT CkestuCamWnd::OnMouseMove(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CEkFrameWnd::OnMouseMove(hWnd, message, wParam, lParam);
  if (s_mouseState != 0 && m_pPressed && m_pPressed == m_pTopBand) {
    POINT pt{};
    GetCursorPos(&pt);
    if (pt.x != m_ptDrag.x || pt.y != m_ptDrag.y) {
      const int dx = pt.x - m_ptDrag.x;
      const int dy = pt.y - m_ptDrag.y;
      // The reference point follows the cursor, so a drag from x 500 to 512 to 515 moves the
      // window by 12 and then by 3.
      m_ptDrag = pt;
      MoveBy(dx, dy);
    }
  }
  return result;
}

void CkestuCamWnd::OnClick(HWND hWnd, UINT, int, int y) {
  RECT rc{};
  GetClientRect(hWnd, &rc);
  if (y > rc.top + kTopBandHeight && y < rc.bottom - kControlBarHeight) StepViewMode();
}

LRESULT CkestuCamWnd::OnSetCursor(HWND, UINT, WPARAM, LPARAM) {
  if (g_cursorHideCountdown == 0) {
    SetCursor(nullptr);
    ShowCursor(FALSE);
    return 0;
  }
  DestroyLastCursor();
  s_hCursor = LoadCursor(nullptr, IDC_ARROW);
  SetCursor(s_hCursor);
  ShowCursor(TRUE);
  return 1;
}

void CkestuCamWnd::DestroyLastCursor() {
  if (s_hCursor) DestroyCursor(s_hCursor);
  s_hCursor = nullptr;
}

LRESULT CkestuCamWnd::OnDisplayChange(HWND hWnd, UINT, WPARAM, LPARAM) {
  // The housekeeping tick follows the new screen; it may be on its slow ticks.
  m_housekeeping.Wake(hWnd);
  return 0;
}

LRESULT CkestuCamWnd::OnPowerBroadcast(HWND, UINT, WPARAM wParam, LPARAM) {
  if (wParam == PBT_APMQUERYSUSPEND && IsMediaOpen()) return BROADCAST_QUERY_DENY;
  return 0;
}

LRESULT CkestuCamWnd::OnSysCommand(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // StepViewMode from a forced mode 0 puts the window into the full view before it is minimised.
  // The step can overwrite the reopen flag and m_rcNormal, so both are saved around it, while the
  // mode and rectangle to return to go into the members OnRestoreView reads.
  if (wParam == SC_MINIMIZE && kestu::EqualsNoCaseAZ(g_osClass, u"XP")) {
    const int reopen = PlayListReopen();
    const RECT normal = m_rcNormal;
    m_iSavedViewMode = m_iViewMode;
    m_rcMinimized = m_rcAbs;
    m_iViewMode = 0;
    StepViewMode();
    SetPlayListReopen(reopen);
    m_rcNormal = normal;
  } else if (wParam == SC_RESTORE) {
    KLOG("app", "restore requested");
    // Posted, so DefWindowProc below restores the window before the view is rebuilt.
    PostMessage(hWnd, kMsgRestoreView, 0, 0);
  }
  const LRESULT result = DefWindowProc(hWnd, message, wParam, lParam);
  if (wParam == SC_MINIMIZE && IsIconic(hWnd)) KLOG("app", "minimised");
  return result;
}

LRESULT CkestuCamWnd::OnRestoreView(HWND, UINT, WPARAM, LPARAM) {
  if (m_iSavedViewMode >= 0) {
    const int reopen = PlayListReopen();
    const RECT normal = m_rcNormal;
    // StepViewMode advances by one, so it is started one step early: on a small screen a saved 1
    // becomes 0 and steps back to 1, and a saved 0 becomes -1 and steps to 0.
    m_iViewMode = m_iSavedViewMode - 1;
    m_rcNormal = m_rcMinimized;
    StepViewMode();
    SetPlayListReopen(reopen);
    m_rcNormal = normal;
  }
  m_iSavedViewMode = -1;
  return 0;
}

// ---- timers ----

LRESULT CkestuCamWnd::OnTimer(HWND hWnd, UINT, WPARAM wParam, LPARAM) {
  if (wParam == 1)
    OnStartupTick(hWnd);
  else if (wParam == 2)
    OnHousekeepingTick(hWnd);
  return 0;
}

void CkestuCamWnd::OnStartupTick(HWND hWnd) {
  KillTimer(hWnd, 1);
  if (PlayListReopen() == 1 && m_frames.pPlayList) m_frames.pPlayList->Show(1, 1, HWND_NOTOPMOST);
  SetCameraPower(1, 5500, 1, isModelM6);
  if (isModelM2 || isModelM6 || isModelM7 || isModelM5) Sleep(2000);
  // The power wait pumps messages: a close request that came in meanwhile has already shut the frames
  // down, and a camera opened now would outlive the program's own shutdown.
  if (m_bClosing) return;
  if (g_movieFrame && g_movieFrame->IsMediaOpen()) {
    // The user started a file during the wait. Starting the camera now would close it under them without
    // keeping its place, so the file wins; the preview comes back with a resolution button, as after any
    // playback. Nothing will come to take the notice away, so it goes now.
    if (m_frames.pConnecting) m_frames.pConnecting->Show(FALSE, 1, HWND_NOTOPMOST);
    m_bCameraPending = TRUE;
    return;
  }
  if (g_movieFrame) g_movieFrame->StartCamera(g_settings.GetCameraResolution());
}

void CkestuCamWnd::ReturnToCameraLater() {
  if (m_bClosing || !m_hWnd) return;
  m_bCameraPending = TRUE;
  // Posted, so that a caller that stops one file to start the next has done so before it is looked at.
  PostMessage(m_hWnd, kMsgReturnToCamera, 0, 0);
}

LRESULT CkestuCamWnd::OnReturnToCamera(HWND, UINT, WPARAM, LPARAM) {
  ReturnToCameraIfFree();
  return 0;
}

void CkestuCamWnd::ReturnToCameraIfFree() {
  if (!m_bCameraPending || m_bClosing || !g_movieFrame) return;
  if (g_movieFrame->IsMediaOpen()) return;
  // A list panel over the screen would be hidden under the connecting notice; the camera waits for it.
  for (CEkFrameWnd* panel : {m_frames.pPlayList, m_frames.pUserList, m_frames.pFileBrowser})
    if (panel && panel->IsShown()) return;
  m_bCameraPending = FALSE;
  // The user chose a resolution meanwhile: that start is under way already.
  if (g_movieFrame->GetRequestedResolution() >= 0 || g_movieFrame->GetCurrentResolution() >= 0) return;
  g_movieFrame->StartCamera(g_settings.GetCameraResolution());
}

void CkestuCamWnd::OnHousekeepingTick(HWND hWnd) {
  ReturnToCameraIfFree();
  BOOL busy = g_cursorHideCountdown != 0;
  const int screenWidth = s_screenWidth, screenHeight = s_screenHeight;
  if (CEkFrameWnd* icon = m_frames.pDualIcon; icon && icon->IsShown()) {
    RECT work{};
    GetWorkAreaRect(&work);
    const RECT target{work.right - kDualIconSize, work.bottom - kDualIconSize, work.right - kDualIconGap,
                      work.bottom - kDualIconGap};
    RECT current{};
    GetWindowRect(icon->m_hWnd, &current);
    if (!SameRect(current, target)) {
      icon->Place(target, 1, 0, HWND_NOTOPMOST);
      busy = TRUE;
    }
  }
  FollowScreenChange();
  busy = busy || screenWidth != s_screenWidth || screenHeight != s_screenHeight;
  if (g_cursorHideCountdown < 0) {
    g_cursorHideCountdown = -g_cursorHideCountdown;
    PostMessage(hWnd, WM_SETCURSOR, 0, 0);
  }
  if (g_cursorHideCountdown > 0 && --g_cursorHideCountdown == 0) PostMessage(hWnd, WM_SETCURSOR, 0, 0);
  const float level = GetMasterVolume();
  const int volume = static_cast<int>(level);
  if (!s_volumeSeen) {
    s_volumeSeen = TRUE;
    s_masterVolume = volume;
  } else if (volume != s_masterVolume) {
    s_masterVolume = volume;
    SetMasterVolume(static_cast<float>(volume));
    busy = TRUE;
  }
  m_housekeeping.Ticked(hWnd, busy);
}

void CkestuCamWnd::FollowScreenChange() {
  const int w = GetSystemMetrics(SM_CXSCREEN);
  const int h = GetSystemMetrics(SM_CYSCREEN);
  if (s_screenWidth < 0) {
    s_screenWidth = w;
    s_screenHeight = h;
    return;
  }
  if (w == s_screenWidth && h == s_screenHeight) return;
  // Only media that was running is paused and resumed, so a file the user had paused stays paused.
  const BOOL paused = PauseMediaForScreenChange();
  const bool landscape = w > h;
  const LONG normalWidth = m_rcNormal.right - m_rcNormal.left;
  const LONG normalHeight = m_rcNormal.bottom - m_rcNormal.top;
  // Swaps the axes when the remembered shape no longer fits the orientation: (100,50)-(900,650),
  // 800 by 600, becomes (50,100)-(650,900), 600 by 800, on a portrait screen. Equal sides change
  // nothing.
  if ((landscape && normalHeight > normalWidth) || (!landscape && normalWidth > normalHeight))
    m_rcNormal = RECT{m_rcNormal.top, m_rcNormal.left, m_rcNormal.bottom, m_rcNormal.right};
  const bool small = IsSmallScreen();
  if ((small && m_iViewMode >= 1) || (!small && m_iViewMode >= 3)) {
    RECT target{};
    if (HasSecondMonitor())
      GetSecondMonitorRect(&target);
    else
      GetScreenRect(&target);
    Place(target, 1, 0, HWND_TOPMOST);
  }
  Relayout();
  if (paused) ResumeMedia();
  s_screenWidth = w;
  s_screenHeight = h;
}

// ---- what other frames answer ----

BOOL CkestuCamWnd::IsMediaOpen() const { return g_movieFrame && g_movieFrame->IsMediaOpen(); }
BOOL CkestuCamWnd::PauseMediaForScreenChange() {
  if (!g_movieFrame || !g_movieFrame->IsRunning()) return FALSE;
  g_movieFrame->Pause();
  if (m_frames.pCaption) m_frames.pCaption->Show(FALSE, 1, HWND_NOTOPMOST);
  return TRUE;
}

void CkestuCamWnd::ResumeMedia() {
  if (g_movieFrame) g_movieFrame->Run();
}

BOOL CkestuCamWnd::HasSubtitleFile() const { return g_movieFrame && g_movieFrame->IsMediaOpen() && g_movieFrame->HasSubtitles(); }

BOOL CkestuCamWnd::MovieShowsMedia() const { return g_movieFrame && g_movieFrame->m_bShowsMedia; }

int CkestuCamWnd::PlayListReopen() const { return g_playListPanel ? g_playListPanel->GetReopenFlag() : m_iPlayListReopen; }

// The member is written as well, so PlayListReopen still has the latest value set here once the
// panel is gone.
void CkestuCamWnd::SetPlayListReopen(int iReopen) {
  m_iPlayListReopen = iReopen;
  if (g_playListPanel) g_playListPanel->SetReopenFlag(iReopen);
}
int CkestuCamWnd::CameraResolution() const { return g_movieFrame ? g_movieFrame->GetCurrentResolution() : -1; }
