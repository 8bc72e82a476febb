// The control bar's playback half: starting and stopping files, play, pause and stop, and the seek row,
// which is in sight and can be tapped or dragged while media is open.
#include "frames/CWFrameControlBar.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "frames/CDlgNotice.h"
#include "frames/CWFrameCaption.h"
#include "frames/CWFrameMovie.h"
#include "frames/CkestuCamWnd.h"
#include "mediainfo/CDlgMediaInfo.h"
#include "platform/base/WideText.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "settings/CDlgSetting.h"
#include "toolkit/CRoundRgn.h"

#include <string>
#include <string_view>

namespace {

// Movie frame positions are in 100-ns units, so second 90 is position 900000000.
constexpr LONGLONG kUnitsPerSecond = 10000000;
// Must not exceed the length of m_szCurrentPath (261), because WideCopy is given this number as
// the room in that array.
constexpr size_t kPathCapacity = 261;

CEkFrameWnd* PlayListPanel() { return g_mainWindow ? g_mainWindow->GetFrames().pPlayList : nullptr; }

}  // namespace

int CWFrameControlBar::PlayFile(const WCHAR* pszPath, int iStartSeconds, int iAudioStream, int iContinue) {
  if (!g_movieFrame) return 0;
  // The caller's choice stands in for the resume setting during this start only.
  const int remembered = g_settings.GetResume();
  const int use = iContinue >= 0 ? iContinue : remembered;
  if (iContinue >= 0) g_settings.SetResume(iContinue);
  HWND hMovie = g_movieFrame->m_hWnd;
  // The path may be our own (ReplayAt), which stopping would empty.
  WCHAR path[kPathCapacity] = {};
  if (pszPath) kestu::WideCopy(path, kPathCapacity, pszPath);
  if (!pszPath || g_movieFrame->OpenMedia(hMovie, hMovie, path, iStartSeconds, iAudioStream, use) != 1) {
    StopPlayback(FALSE);
    if (pszPath) ShowCannotPlay(path);
    g_settings.SetResume(remembered);
    RefreshSettingsPanel();
    return 0;
  }
  kestu::WideCopy(m_szCurrentPath, kPathCapacity, path);
  if (g_captionFrame) g_captionFrame->SetCaption(nullptr, nullptr, 0, 0, 0);
  g_movieFrame->m_bShowsMedia = TRUE;
  g_movieFrame->Show(TRUE, 1, HWND_NOTOPMOST);
  if (g_captionFrame) g_captionFrame->Show(TRUE, 1, HWND_NOTOPMOST);
  CEkFrameWnd* panel = PlayListPanel();
  if (g_mainWindow && g_mainWindow->GetViewMode() == 0 && panel && g_playListPanel &&
      g_playListPanel->GetReopenFlag() == 1) {
    panel->Show(TRUE, 1, HWND_NOTOPMOST);
    g_mainWindow->RaiseOpenDialogs();
  }
  ShowSeekRow(TRUE);
  ShowMediaControls(TRUE);
  ShowPlayButton(FALSE);
  RedrawSeekRow();
  g_settings.SetResume(remembered);
  RefreshSettingsPanel();
  return 1;
}

// Passes 1 for iContinue because OpenMedia honours the start second only then; with 0 the file
// would begin at its start.
void CWFrameControlBar::ReplayAt(int iStartSeconds, int iAudioStream) {
  PlayFile(m_szCurrentPath, iStartSeconds, iAudioStream, 1);
}

void CWFrameControlBar::StopPlayback(BOOL bKeepVideo) {
  if (!bKeepVideo && g_movieFrame) {
    g_movieFrame->m_bShowsMedia = FALSE;
    if (g_captionFrame) g_captionFrame->Show(FALSE, 1, HWND_NOTOPMOST);
    g_movieFrame->Show(FALSE, 1, HWND_NOTOPMOST);
  }
  if (g_captionFrame) g_captionFrame->SetCaption(nullptr, nullptr, 0, 0, 0);
  if (g_movieFrame) g_movieFrame->CloseMedia();
  m_szCurrentPath[0] = 0;
  if (m_hWnd && m_pPlay) {
    m_pPlay->m_bShow = TRUE;
    m_pPause->m_bShow = FALSE;
    InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  ShowSeekRow(FALSE);
  ShowMediaControls(FALSE);
  if (g_mainWindow) g_mainWindow->Relayout();
  RefreshSettingsPanel();
  if (g_mediaInfo) g_mediaInfo->ResetInfo();
  // The movie area is the camera's again, unless the caller keeps it for the next file.
  if (!bKeepVideo && g_mainWindow) g_mainWindow->ReturnToCameraLater();
}

void CWFrameControlBar::ShowCannotPlay(const WCHAR* pszPath) {
  if (!pszPath || !pszPath[0]) return;
  std::u16string_view path(pszPath);
  const size_t slash = path.find_last_of(u'\\');
  std::u16string text(u"Cannot play ");
  text += slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  ShowNotice(text.c_str(), kFailureNoticeMs);
}

void CWFrameControlBar::ShowNotice(const WCHAR* pszText, DWORD dwMs) {
  if (g_notice) g_notice->ShowText(pszText, dwMs);
}

void CWFrameControlBar::ShowPlayListPanel() {
  CEkFrameWnd* panel = PlayListPanel();
  if (!panel || !g_mainWindow) return;
  // The panel lives in the normal view; the full view would hide it at its next layout.
  if (g_mainWindow->GetViewMode() != 0) g_mainWindow->StepViewMode();
  if (g_playListPanel) g_playListPanel->SetReopenFlag(1);
  panel->Show(TRUE, 1, HWND_NOTOPMOST);
  g_mainWindow->Relayout();
}

void CWFrameControlBar::ShowPlayButton(BOOL bPlay) {
  if (!m_pPlay) return;
  m_pPlay->m_bShow = bPlay;
  m_pPause->m_bShow = !bPlay;
  if (m_hWnd) (bPlay ? m_pPlay : m_pPause)->Draw(m_hWnd, nullptr);
}

// TogglePause gives 1 for running, 0 for paused and -1 without media. Only 1 brings up the pause
// button, so the play button also shows when nothing is open.
int CWFrameControlBar::TogglePlayPause() {
  const int state = g_movieFrame ? g_movieFrame->TogglePause() : -1;
  ShowPlayButton(state != 1);
  return state == -1 ? 0 : 1;
}

void CWFrameControlBar::OnPlaybackClick(CEkEasyWnd* pressed, int x) {
  if (pressed == m_pPlay) {
    if (TogglePlayPause() != 0 || !g_playListPanel) return;
    if (g_playListPanel->PlayEntry(-1, -1) == 1) {
      if (g_mainWindow) g_mainWindow->StepViewMode();
      if (g_movieFrame && g_movieFrame->m_hWnd) InvalidateRect(g_movieFrame->m_hWnd, nullptr, TRUE);
    } else if (!IsMediaOpen()) {
      // Nothing to play from here: the list is where the user chooses something.
      ShowPlayListPanel();
    }
  } else if (pressed == m_pPause) {
    TogglePlayPause();
  } else if (pressed == m_pStop) {
    if (g_playListPanel) g_playListPanel->StopAndRemember(FALSE, TRUE);
  } else if (IsSeekRowWidget(pressed)) {
    SeekTo(x);
  }
}

bool CWFrameControlBar::IsSeekRowWidget(const CEkEasyWnd* pWidget) const {
  // The time boxes count as the bar's ends, so a tap anywhere on the row seeks (to the start or the end).
  return pWidget && (pWidget == m_pSeekBar || pWidget == m_pSeekThumb || pWidget == m_pPositionBox ||
                     pWidget == m_pPositionText || pWidget == m_pDurationBox || pWidget == m_pDurationText);
}

// ---- seeking ----

int CWFrameControlBar::SeekTarget(int x, int iDuration) const {
  if (!m_pSeekBar) return 0;
  // Half a thumb is kept free at each end, so the ends of the scale are where the thumb's centre
  // can reach. A bar from 100 to 500 with a thumb of 20 gives start 110 and end 490; in a file of
  // 3800 seconds, x 300 goes to 190 * 3800 / 380 = 1900.
  const int thumb = m_pSeekThumb->GetWidth();
  const RECT& bar = m_pSeekBar->m_rcLocal;
  const int start = bar.left + thumb / 2;
  const int end = bar.right - thumb + thumb / 2;
  if (iDuration < 1 || x <= start) return 0;
  if (x >= end) return iDuration;
  // The product is formed in 64 bits, since pixels times seconds could pass the int range. The two
  // returns above leave start < x < end, so the divisor is positive even for a very narrow bar.
  return static_cast<int>(static_cast<long long>(x - start) * iDuration / (end - start));
}

void CWFrameControlBar::SeekTo(int x) {
  // Without a known length no place on the row stands for a time (the start is not what was tapped).
  if (!g_movieFrame || !g_movieFrame->IsMediaOpen() || g_movieFrame->m_iDurationSeconds < 1) return;
  const int target = SeekTarget(x, g_movieFrame->m_iDurationSeconds);
  // Scrubbing asks for the same second many times over; one seek per second is enough.
  if (target == m_iSeekTarget) return;
  m_iSeekTarget = target;
  const BOOL ran = g_movieFrame->IsRunning();
  if (ran) g_movieFrame->Pause();
  g_movieFrame->SetPosition(static_cast<LONGLONG>(target) * kUnitsPerSecond);
  g_movieFrame->m_iPositionSeconds = target;
  if (ran) g_movieFrame->Run();
  RedrawSeekRow();
}

LRESULT CWFrameControlBar::OnLButtonDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Each press seeks afresh, even to the second the previous one went to.
  m_iSeekTarget = -1;
  m_iVolumeTarget = -1;
  return CEkFrameWnd::OnLButtonDown(hWnd, message, wParam, lParam);
}

LRESULT CWFrameControlBar::OnMouseMove(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CEkFrameWnd::OnMouseMove(hWnd, message, wParam, lParam);
  if (s_mouseState != 0 && IsSeekRowWidget(m_pPressed)) SeekTo(GET_X_LPARAM(lParam));
  if (s_mouseState != 0 && m_pPressed && (m_pPressed == m_pVolume || m_pPressed == m_pVolumeLevel))
    SetVolumeFromTap(GET_X_LPARAM(lParam));
  return 0;
}

void CWFrameControlBar::ShowSeekRow(BOOL bShow) {
  if (bShow == m_bSeekRowShown) return;
  // Recorded even without a window, so IsSeekRowShown follows the last request.
  m_bSeekRowShown = bShow;
  m_iSeekTarget = -1;
  if (!m_hWnd) return;
  // Hidden, the region starts at 16 and is 73 - 16 = 57 high; shown, it starts at 0 with the full
  // 73.
  const int top = bShow ? 0 : kControlBarSeekRowHeight;
  CRoundRgn builder;
  HRGN hRgn = builder.Create(0, top, GetSystemMetrics(SM_CXSCREEN), kControlBarHeight - top, 0, nullptr);
  // After a successful call the system owns the region, so it must not be deleted or reused here.
  if (hRgn) SetWindowRgn(m_hWnd, hRgn, TRUE);
  if (bShow) InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- what the play list panel reaches through this bar ----

BOOL CWFrameControlBar::IsMediaOpen() { return g_movieFrame && g_movieFrame->IsMediaOpen(); }

LONGLONG CWFrameControlBar::GetPosition() { return g_movieFrame ? g_movieFrame->GetPosition() : 0; }

void CWFrameControlBar::StepViewMode() {
  if (!g_mainWindow) return;
  g_mainWindow->StepViewMode();
  if (g_hMainWnd) InvalidateRect(g_hMainWnd, nullptr, TRUE);
}

void CWFrameControlBar::ShowControlBar() { Show(TRUE, 0, HWND_NOTOPMOST); }

HWND CWFrameControlBar::GetMovieWindow() { return g_movieFrame ? g_movieFrame->m_hWnd : nullptr; }

void CWFrameControlBar::NextAudioStream(int iDirection) {
  if (g_movieFrame) g_movieFrame->NextAudioStream(iDirection);
}
