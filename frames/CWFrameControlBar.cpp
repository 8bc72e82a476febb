#include "frames/CWFrameControlBar.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/DevicePlatform.h"
#include "app/PanelFocus.h"
#include "foundation/FoundationGlobals.h"
#include "frames/CDlgNotice.h"
#include "frames/CWFrameMovie.h"
#include "frames/CkestuCamWnd.h"
#include "platform/base/FormatWide.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "toolkit/CRoundRgn.h"
#include "toolkit/SkinWidgets.h"

#include <algorithm>

namespace {

constexpr COLORREF kTimeTextColor = 0x3D4A46;
constexpr int kBoxWidth = 70;
constexpr int kActionBarWidth = 268;
constexpr int kKeySize = 38;
// The volume control: its picture's size and where its bars run (the art's own measures).
constexpr int kVolumeWidth = 190;
constexpr int kVolumeBarsLeft = 40;
constexpr int kVolumeBarsRight = kVolumeWidth - 10;
// Right of the resolution well (at 140, 134 wide, its rim 3 more) with a gap: where the main bar is free.
constexpr int kResolutionsEnd = 140 + 134 + 8;

CEkEasyText* AddTimeText(CEkEasyWnd* parent) {
  CEkEasyText* text = AddWidget(parent, new CEkEasyText(u"00:00:00", kTimeTextColor, g_language.FontFace, 10, 700, 0, 0, 0));
  text->m_nFormat = 5;
  text->m_bParentBack = 1;
  return text;
}

void ShowAndDraw(HWND hWnd, CEkEasyWnd* widget) {
  widget->Show(TRUE, 0, nullptr);
  if (hWnd) widget->Draw(hWnd, nullptr);
}

}  // namespace

CWFrameControlBar::CWFrameControlBar()
    : m_iThumbDrawn(-1),
      m_iSecondsShown(-1),
      m_iSeekTarget(-1),
      m_iVolumeTarget(-1),
      m_bSeekRowShown(FALSE),
      m_bMediaControls(FALSE),
      m_bVolumeFits(TRUE),
      m_bInfoFits(TRUE),
      m_szCurrentPath{} {
  g_playbackFrames = this;
}

CWFrameControlBar::~CWFrameControlBar() {
  // Cleared only if it still points here, so a bar created later keeps its registration.
  if (g_playbackFrames == this) g_playbackFrames = nullptr;
}

void CWFrameControlBar::PrepareWindow(HWND) {
  // Only the lower 57 rows are visible and take the pointer; the seek row above stays out of sight until
  // media is open.
  m_bSeekRowShown = TRUE;
  ShowSeekRow(FALSE);
}

void CWFrameControlBar::Build(HWND hWnd) {
  CEkFrameWnd::Build(hWnd);
  CEkEasyWnd* root = m_pRoot.get();
  m_pPositionBox = AddSkinIcon(g_hInstance, root, 12000);
  m_pSeekBar = AddSkinIcon(g_hInstance, root, 12001);
  m_pSeekThumb = AddSkinIcon(g_hInstance, m_pSeekBar, 12101);
  m_pSeekThumb->Move(0, 0, 8, 16);
  m_pDurationBox = AddSkinIcon(g_hInstance, root, 12002);
  m_pPositionText = AddTimeText(m_pPositionBox);
  m_pDurationText = AddTimeText(m_pDurationBox);
  m_pMainBar = AddSkinIcon(g_hInstance, root, 12003);
  m_pActionBar = AddSkinIcon(g_hInstance, root, 12004);
  m_pModeGroup = AddWidget(m_pMainBar, new CEkEasyIcon());
  m_pPhotoMode = AddSkinButton(g_hInstance, m_pModeGroup, 12026, true);
  m_pVideoMode = AddSkinButton(g_hInstance, m_pModeGroup, 12029, true);
  m_pResolutionGroup = AddWidget(m_pMainBar, new CEkEasyIcon());
  for (int i = 0; i < 3; ++i) m_pResolution[i] = AddSkinButton(g_hInstance, m_pResolutionGroup, 12017 + 3 * i, true);
  m_pShutter = AddSkinButton(g_hInstance, m_pActionBar, 12032, false);
  m_pRecord = AddSkinButton(g_hInstance, m_pActionBar, 12034, false);
  m_pRecordStop = AddSkinButton(g_hInstance, m_pActionBar, 12036, false);
  m_pPlay = AddSkinButton(g_hInstance, m_pActionBar, 12005, false);
  m_pPause = AddSkinButton(g_hInstance, m_pActionBar, 12007, false);
  m_pStop = AddSkinButton(g_hInstance, m_pActionBar, 12009, false);
  m_pPlayList = AddSkinButton(g_hInstance, m_pActionBar, 12040, false);
  m_pPrevious = AddSkinButton(g_hInstance, m_pModeGroup, 12042, false);
  m_pNext = AddSkinButton(g_hInstance, m_pModeGroup, 12044, false);
  m_pVolume = AddSkinIcon(g_hInstance, m_pMainBar, 12048);
  m_pVolumeLevel = AddSkinIcon(g_hInstance, m_pVolume, 12049);
  m_pMediaInfo = AddSkinButton(g_hInstance, m_pMainBar, 12046, false);
  m_pRecordStop->m_bShow = FALSE;

  if (isModelM2) {
    // Only the middle resolution is offered there; the others keep their selection state unseen.
    m_pResolution[0]->m_bShow = FALSE;
    m_pResolution[2]->m_bShow = FALSE;
  }
  const bool video = g_settings.GetCameraSaveMode() == 1;
  (video ? m_pVideoMode : m_pPhotoMode)->Select(nullptr);
  m_pRecord->m_bShow = video;
  m_pShutter->m_bShow = !video;
  const int row = g_settings.GetCameraResolution();
  m_pResolution[row == 1 || row == 2 ? row : 0]->Select(nullptr);
  m_pPlay->m_bShow = FALSE;
  m_pPause->m_bShow = FALSE;
  m_pStop->m_bShow = FALSE;
  m_bMediaControls = FALSE;
  ShowPlayerKeys();
  m_iThumbDrawn = -1;
  m_iSecondsShown = -1;
}

void CWFrameControlBar::Clear() {
  m_pPositionBox = m_pSeekBar = m_pSeekThumb = m_pDurationBox = nullptr;
  m_pPositionText = m_pDurationText = nullptr;
  m_pMainBar = m_pActionBar = m_pModeGroup = m_pResolutionGroup = nullptr;
  m_pPhotoMode = m_pVideoMode = nullptr;
  m_pResolution[0] = m_pResolution[1] = m_pResolution[2] = nullptr;
  m_pShutter = m_pRecord = m_pRecordStop = m_pPlay = m_pPause = m_pStop = nullptr;
  m_pPlayList = m_pPrevious = m_pNext = m_pMediaInfo = nullptr;
  m_pVolume = m_pVolumeLevel = nullptr;
  CEkFrameWnd::Clear();
}

void CWFrameControlBar::Layout(int width, int height) {
  if (!m_pMainBar) return;
  m_pPositionBox->Move(0, 0, kBoxWidth, kControlBarSeekRowHeight);
  m_pSeekBar->Move(kBoxWidth, 0, width - 2 * kBoxWidth, kControlBarSeekRowHeight);
  m_pDurationBox->Move(width - kBoxWidth, 0, kBoxWidth, kControlBarSeekRowHeight);
  m_pPositionText->Move(0, 0, kBoxWidth, kControlBarSeekRowHeight);
  m_pDurationText->Move(0, 0, kBoxWidth, kControlBarSeekRowHeight);
  m_pMainBar->Move(0, kControlBarSeekRowHeight, width - kActionBarWidth, height - kControlBarSeekRowHeight);
  m_pActionBar->Move(width - kActionBarWidth, kControlBarSeekRowHeight, kActionBarWidth,
                     height - kControlBarSeekRowHeight);
  m_pModeGroup->Move(48, 0, 76, 38);
  m_pPhotoMode->Move(0, 9, 38, 38);
  m_pVideoMode->Move(38, 9, 38, 38);
  m_pResolutionGroup->Move(140, 0, 134, 38);
  for (int i = 0; i < 3; ++i) m_pResolution[i]->Move(43 * i, 9, 38, 38);
  // Stop takes the shutter's socket: the camera's keys are hidden while a file plays.
  for (CEkEasyButton* place : {m_pShutter, m_pRecord, m_pRecordStop, m_pStop}) place->Move(180, 8, 40, 40);
  m_pPlay->Move(56, 9, kKeySize, kKeySize);
  m_pPause->Move(56, 9, kKeySize, kKeySize);
  m_pPlayList->Move(99, 9, kKeySize, kKeySize);
  m_pPrevious->Move(0, 9, kKeySize, kKeySize);
  m_pNext->Move(kKeySize, 9, kKeySize, kKeySize);
  const int mainWidth = width - kActionBarWidth;
  const int infoLeft = mainWidth - 12 - kKeySize;
  const int volumeLeft = infoLeft - 8 - kVolumeWidth;
  m_pMediaInfo->Move(infoLeft, 9, kKeySize, kKeySize);
  m_pVolume->Move(volumeLeft, 9, kVolumeWidth, kKeySize);
  // A bar too narrow for them (a screen turned upright) leaves them out rather than over the resolutions.
  m_bInfoFits = infoLeft >= kResolutionsEnd;
  m_bVolumeFits = volumeLeft >= kResolutionsEnd;
  ShowPlayerKeys();
  // The thumb keeps its offset; the next seek-row drawing places it again.
  m_iThumbDrawn = -1;
}

void CWFrameControlBar::OnClick(HWND hWnd, UINT, int x, int) {
  CEkEasyWnd* pressed = m_pPressed;
  if (!pressed) return;
  if (pressed == m_pPhotoMode) {
    SwitchMode(hWnd, 0);
  } else if (pressed == m_pVideoMode) {
    SwitchMode(hWnd, 1);
  } else if (pressed == m_pResolution[0] || pressed == m_pResolution[1] || pressed == m_pResolution[2]) {
    ChooseResolution(pressed == m_pResolution[0] ? 0 : pressed == m_pResolution[1] ? 1 : 2);
  } else if (pressed == m_pShutter) {
    m_pShutter->m_bShow = FALSE;
    ShowAndDraw(hWnd, m_pRecordStop);
    if (g_movieFrame) g_movieFrame->TakePhoto();
  } else if (pressed == m_pRecord) {
    m_pRecord->m_bShow = FALSE;
    ShowAndDraw(hWnd, m_pRecordStop);
    if (g_movieFrame) g_movieFrame->StartRecording();
  } else if (pressed == m_pRecordStop && g_settings.GetCameraSaveMode() == 0) {
    // In photo mode the stop button only stands in the shutter's place while photographs are pending (photo mode
    // ends any clip): a tap there is one more shutter tap, not a cancel that would lose it.
    if (g_movieFrame) g_movieFrame->TakePhoto();
  } else if (pressed == m_pRecordStop) {
    RestoreShutter();
    if (g_movieFrame) g_movieFrame->StopRecording();
  } else if (pressed == m_pPlayList) {
    TogglePlayList();
  } else if (pressed == m_pPrevious || pressed == m_pNext) {
    if (g_playListPanel) g_playListPanel->StepEntry(pressed == m_pNext ? 1 : -1);
  } else if (pressed == m_pMediaInfo) {
    ToggleMediaInfo();
  } else if (pressed == m_pVolume || pressed == m_pVolumeLevel) {
    SetVolumeFromTap(x);
  } else {
    OnPlaybackClick(pressed, x);
  }
}

void CWFrameControlBar::SwitchMode(HWND hWnd, int mode) {
  // Tapping the current mode again changes nothing, so a running clip goes on.
  if (g_settings.GetCameraSaveMode() == mode) return;
  // Stored before StopRecording below, because RestoreShutter picks its button from this setting.
  g_settings.SetCameraSaveMode(mode);
  CEkEasyButton* button = mode == 1 ? m_pVideoMode : m_pPhotoMode;
  CEkEasyButton* place = mode == 1 ? m_pRecord : m_pShutter;
  button->Select(nullptr);
  m_pShutter->m_bShow = m_pRecord->m_bShow = m_pRecordStop->m_bShow = FALSE;
  place->m_bShow = TRUE;
  button->Draw(hWnd, nullptr);
  place->Draw(hWnd, nullptr);
  // Photo mode ends a clip; video mode only exchanges the buttons.
  if (mode == 0 && g_movieFrame) g_movieFrame->StopRecording();
}

void CWFrameControlBar::ChooseResolution(int row) {
  g_settings.SetCameraResolution(row);
  if (!g_movieFrame) return;
  if (g_movieFrame->IsMediaOpen()) {
    // The file stops through the play list, which keeps its place, so nothing of it stays on the bar.
    if (g_playListPanel)
      g_playListPanel->StopAndRemember(FALSE, FALSE);
    else
      StopPlayback(FALSE);
  }
  if (g_movieFrame->GetCurrentResolution() != row) g_movieFrame->StartCamera(row);
}

// ---- the player's keys ----

void CWFrameControlBar::ShowMediaControls(BOOL bOpen) {
  if (!m_pPlayList || bOpen == m_bMediaControls) return;
  m_bMediaControls = bOpen;
  // A photograph or clip cannot be taken without the camera, which a file closes.
  m_pPhotoMode->m_bShow = m_pVideoMode->m_bShow = !bOpen;
  m_pShutter->m_bShow = m_pRecord->m_bShow = m_pRecordStop->m_bShow = FALSE;
  if (!bOpen) (g_settings.GetCameraSaveMode() == 1 ? m_pRecord : m_pShutter)->m_bShow = TRUE;
  ShowPlayerKeys();
  if (!bOpen) {
    // Its facts are of a file that is gone.
    CEkFrameWnd* info = g_mainWindow ? g_mainWindow->GetFrames().pMediaInfo : nullptr;
    if (info && info->IsShown()) info->Show(FALSE, 0, HWND_NOTOPMOST);
  }
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CWFrameControlBar::ShowPlayerKeys() {
  if (!m_pPlayList) return;
  const BOOL open = m_bMediaControls;
  m_pPrevious->m_bShow = m_pNext->m_bShow = m_pStop->m_bShow = open;
  m_pVolume->m_bShow = open && m_bVolumeFits;
  m_pMediaInfo->m_bShow = open && m_bInfoFits;
  PlaceVolumeLevel();
}

void CWFrameControlBar::PlaceVolumeLevel() {
  if (!m_pVolumeLevel) return;
  const int level = static_cast<int>(g_settings.GetVolume());
  int lit = 0;
  if (g_maxVolume > 0 && level > 0)
    lit = kVolumeBarsLeft + static_cast<int>(static_cast<long long>(kVolumeBarsRight - kVolumeBarsLeft) *
                                             std::min(level, g_maxVolume) / g_maxVolume);
  m_pVolumeLevel->Move(0, 0, lit, m_pVolume->GetHeight());
  m_pVolumeLevel->m_bShow = lit > 0;
}

int CWFrameControlBar::VolumeAt(int x) const {
  if (!m_pVolume || g_maxVolume <= 0) return 0;
  const int from = m_pVolume->m_rcAbs.left + kVolumeBarsLeft;
  const int span = kVolumeBarsRight - kVolumeBarsLeft;
  if (x <= from) return 0;
  if (x >= from + span) return g_maxVolume;
  // Rounded to the nearest level, so the end of the bars reaches the maximum.
  return static_cast<int>((static_cast<long long>(x - from) * g_maxVolume + span / 2) / span);
}

void CWFrameControlBar::SetVolumeFromTap(int x) {
  if (!g_movieFrame) return;
  const int level = VolumeAt(x);
  // A drag asks for the same level many times over; one change per level is enough.
  if (level == m_iVolumeTarget) return;
  m_iVolumeTarget = level;
  g_movieFrame->SetSoftVolume(static_cast<DWORD>(level));
  ShowVolume();
}

void CWFrameControlBar::ShowVolume() {
  PlaceVolumeLevel();
  if (m_hWnd && m_pVolume && m_pVolume->IsShown()) m_pVolume->Draw(m_hWnd, nullptr);
  if (g_notice) g_notice->ShowVolume(static_cast<int>(g_settings.GetVolume()), g_maxVolume);
}

void CWFrameControlBar::TogglePlayList() {
  if (g_movieFrame) g_movieFrame->TogglePlayListPanel();
}

void CWFrameControlBar::ToggleMediaInfo() {
  CEkFrameWnd* info = g_mainWindow ? g_mainWindow->GetFrames().pMediaInfo : nullptr;
  if (!info || !info->m_hWnd) return;
  if (info->IsShown()) {
    info->Show(FALSE, 1, HWND_NOTOPMOST);
    FocusAfterPanelClose();
  } else {
    info->Show(TRUE, 1, HWND_NOTOPMOST);
  }
}

void CWFrameControlBar::RestoreShutter() {
  // Does nothing before Build or after Clear, when there are no buttons to exchange.
  if (!m_pRecordStop) return;
  m_pRecordStop->m_bShow = FALSE;
  ShowAndDraw(m_hWnd, g_settings.GetCameraSaveMode() == 1 ? m_pRecord : m_pShutter);
}

// ---- seek row ----

void CWFrameControlBar::FormatSeconds(WCHAR* out, int capacity, int seconds) {
  if (seconds < 0) seconds = 0;
  const int hours = seconds / 3600;
  const int rest = seconds % 3600;
  // For example 3725 seconds leave 1 hour and a rest of 125, shown as 01:02:05. Hours above 99
  // simply take more digits.
  kestu::FormatWide(out, static_cast<size_t>(capacity), "%02d:%02d:%02d", hours, rest / 60, rest % 60);
}

void CWFrameControlBar::PaintExtras(HWND hWnd, HDC hDC) { DrawSeekRow(hWnd, hDC); }

void CWFrameControlBar::RedrawSeekRow() {
  if (!m_hWnd) return;
  if (HDC hDC = GetDC(m_hWnd)) {
    // Draws straight to the window instead of invalidating it, so the rest of the bar is not
    // repainted.
    DrawSeekRow(m_hWnd, hDC);
    ReleaseDC(m_hWnd, hDC);
  }
}

void CWFrameControlBar::DrawSeekRow(HWND hWnd, HDC hDC) {
  // Draws only while the bar's own tree is the one shown, or the row would paint over other
  // content.
  if (!m_pSeekBar || m_pShown != m_pRoot.get()) return;
  const int position = g_movieFrame && g_movieFrame->m_iPositionSeconds > 0 ? g_movieFrame->m_iPositionSeconds : 0;
  const int duration = g_movieFrame && g_movieFrame->m_iDurationSeconds > 0 ? g_movieFrame->m_iDurationSeconds : 0;
  const int travel = m_pSeekBar->GetWidth() - m_pSeekThumb->GetWidth();
  int offset = 0;
  if (duration > 0 && travel > 0) {
    // Multiplied in 64 bits before dividing, to keep the fraction without overflow: a travel of
    // 652 at 30 of 120 seconds gives 163.
    offset = static_cast<int>(static_cast<long long>(travel) * position / duration);
    // A position past the duration leaves the thumb at the right end.
    if (offset > travel) offset = travel;
  }
  // The bar is drawn whole each time, so a thumb moving either way leaves no trace behind.
  m_pSeekThumb->m_bShow = FALSE;
  m_pSeekThumb->Move(offset, 0, m_pSeekThumb->GetWidth(), m_pSeekThumb->GetHeight());
  m_pSeekBar->Draw(hWnd, hDC);
  // The thumb is a child of the bar, hidden while the bar is drawn and then drawn on top at its
  // new offset.
  m_pSeekThumb->m_bShow = TRUE;
  m_pSeekThumb->Draw(hWnd, hDC);
  m_iThumbDrawn = offset;

  // Even the largest int gives 12 characters and the terminator, which fits.
  WCHAR text[16];
  FormatSeconds(text, 16, position);
  m_pPositionText->SetText(text);
  FormatSeconds(text, 16, duration);
  m_pDurationText->SetText(text);
  m_pPositionBox->Draw(hWnd, hDC);
  m_pDurationBox->Draw(hWnd, hDC);
}

LRESULT CWFrameControlBar::OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (wParam != 2) return CEkFrameWnd::OnTimer(hWnd, message, wParam, lParam);
  // The seek row is in sight exactly while media is open (the camera closes the media when it starts).
  const BOOL open = g_movieFrame && g_movieFrame->IsMediaOpen();
  const BOOL toggled = open != m_bSeekRowShown;
  if (toggled) ShowSeekRow(open);
  ShowMediaControls(open);
  if (!open) {
    m_seekRowTimer.Ticked(hWnd, toggled);
    return 0;
  }
  // The movie player keeps the position in whole seconds; the row follows it when it moves.
  const LONGLONG position = g_movieFrame->GetPosition();
  g_movieFrame->m_iPositionSeconds = static_cast<int>(position / 10000000);
  const int seconds = g_movieFrame->m_iPositionSeconds;
  const BOOL moved = seconds != m_iSecondsShown;
  if (moved) RedrawSeekRow();
  m_iSecondsShown = seconds;
  m_seekRowTimer.Ticked(hWnd, toggled || moved || g_movieFrame->IsRunning());
  return 0;
}
