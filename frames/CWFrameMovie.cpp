/*
 * Routes the movie frame's window messages to its camera half and its playback half, which share
 * one window and the tree in m_pRoot. The camera advances by one-shot style steps: open, retry
 * while no camera answers, settle, then a frame step that sets its own timer again; playback is
 * watched on timer 2. Starting the camera or destroying the window closes both halves first.
 */
#include "frames/CWFrameMovie.h"

#include "app/AppGlobals.h"
#include "frames/CDlgConnecting.h"
#include "frames/CkestuCamWnd.h"
#include "mediainfo/CDlgMediaInfo.h"
#include "platform/media/DShow.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "playback/CEkDShowEVR.h"
#include "playback/CEkDShowVMR.h"
#include "playback/CEkSmi2.h"

// Both resolution rows start at -1 because 0 is a valid row, 320 x 240.
CWFrameMovie::CWFrameMovie()
    : m_iPositionSeconds(0),
      m_iDurationSeconds(0),
      m_bShowsMedia(FALSE),
      m_iCurrentResolution(-1),
      m_iRequestedResolution(-1),
      m_iPendingPhotos(0),
      m_iPendingRecording(0),
      m_pVmrPlayer(std::make_unique<CEkDShowVMR>()),
      m_pEvrPlayer(std::make_unique<CEkDShowEVR>()),
      m_pPlayer(nullptr),
      m_pSourceFilter(nullptr),
      m_pPreferred{},
      m_iPreferredCount(0),
      m_iAudioStream(0),
      m_hSubtitleFont(nullptr),
      m_iSubtitleFontSize(0),
      m_crSubtitleLast(0),
      m_iSubtitleClassLast(0),
      m_iSubtitleMargin(0),
      m_bSubtitleMarginSet(FALSE),
      m_bMemoryReturned(FALSE),
      m_szSubtitleText{},
      m_bOpening(FALSE),
      m_dwOpenStart(0),
      m_bAwaitingPicture(FALSE),
      m_pMusicName(nullptr),
      m_bMusicPicture(FALSE) {}

CWFrameMovie::~CWFrameMovie() { CloseMediaPlayback(); }

CEkFrameWnd::MessageTable CWFrameMovie::MakeMessageTable() {
  MessageTable table = StandardRows();
  AddRow(table, WM_GRAPHEVENT, static_cast<Handler>(&CWFrameMovie::OnGraphEvent));
  AddRow(table, kMsgNextAudioStream, static_cast<Handler>(&CWFrameMovie::OnNextAudioStream));
  AddRow(table, kMsgNextSubtitleClass, static_cast<Handler>(&CWFrameMovie::OnNextSubtitleClass));
  return table;
}

void CWFrameMovie::CloseMedia() {
  CloseCamera();
  CloseMediaPlayback();
}

// Closing comes before the base handler, while the window still exists for the KillTimer and
// InvalidateRect calls in CloseCamera.
LRESULT CWFrameMovie::OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CloseMedia();
  return CEkFrameWnd::OnDestroy(hWnd, message, wParam, lParam);
}

void CWFrameMovie::Build(HWND) {
  Clear();
  BuildMusicPicture();
  // Taken only after BuildMusicPicture, which replaces m_pRoot; a pointer read earlier would refer
  // to the old tree.
  m_pShown = m_pRoot.get();
}

void CWFrameMovie::OnClick(HWND, UINT, int, int) {
  if (CkestuCamWnd* main = g_mainWindow) main->StepViewMode();
}

LRESULT CWFrameMovie::OnSize(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CEkFrameWnd::OnSize(hWnd, message, wParam, lParam);
  if (!IsMediaOpen()) return 0;
  // The earlier state is kept so that a file the user had paused stays paused after the resize.
  const BOOL ran = PauseIfRunning();
  RECT rc{};
  GetClientRect(hWnd, &rc);
  m_pPlayer->SetVideoRect(rc);
  RefreshSubtitle(hWnd, nullptr, TRUE);
  if (ran) m_pPlayer->Run();
  return 0;
}

LRESULT CWFrameMovie::OnPaint(HWND hWnd, UINT, WPARAM, LPARAM) {
  // Black behind the picture: the camera preview is drawn by its own timer, not by painting.
  PAINTSTRUCT ps{};
  HDC hDC = BeginPaint(hWnd, &ps);
  // Tested before IsMediaOpen, because a song is open media too and would otherwise go to
  // RepaintVideo with no video to paint.
  if (hDC && m_pRoot && m_bMusicPicture) {
    RECT rc{};
    GetClientRect(hWnd, &rc);
    FillRect(hDC, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    m_pRoot->Draw(hWnd, hDC);
  } else if (hDC && m_pRoot && IsMediaOpen()) {
    m_pPlayer->RepaintVideo(hWnd, hDC);
  } else if (hDC && m_pRoot) {
    RECT rc{};
    GetClientRect(hWnd, &rc);
    FillRect(hDC, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  // Reached on every path, even without a DC, to close the BeginPaint call.
  EndPaint(hWnd, &ps);
  return 0;
}

LRESULT CWFrameMovie::OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case kTimerCameraOpen:
      OnCameraOpen(hWnd);
      return 0;
    case kTimerCameraSettle:
      OnCameraSettle(hWnd);
      return 0;
    case kTimerCameraFrame:
      OnCameraFrame(hWnd);
      return 0;
    case kTimerCameraRetry:
      OnCameraRetry(hWnd);
      return 0;
    // The id given to m_monitorTimer; it is handled here and does not reach the base class.
    case 2:
      OnPlaybackMonitor(hWnd);
      return 0;
    default:
      return CEkFrameWnd::OnTimer(hWnd, message, wParam, lParam);
  }
}

void CWFrameMovie::ShowConnecting(BOOL bShow) {
  if (CDlgConnecting* notice = CDlgConnecting::s_pThis) notice->Show(bShow, 1, HWND_NOTOPMOST);
}

void CWFrameMovie::RelayoutMainWindow() {
  // The main window lays its frames out on its own size message.
  if (!g_hMainWnd) return;
  RECT rc{};
  GetClientRect(g_hMainWnd, &rc);
  // Sent, not posted, so the frames are laid out before OnCameraSettle goes on. A 1024 x 600
  // client area travels as 1024 in the low word and 600 in the high word.
  SendMessage(g_hMainWnd, WM_SIZE, 0, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
}
