#include "frames/CWFrameControlBar.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/DevicePlatform.h"
#include "foundation/FoundationGlobals.h"
#include "frames/CWFrameMovie.h"
#include "frames/SkinWidgets.h"
#include "platform/base/FormatWide.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "toolkit/CRoundRgn.h"

namespace {

constexpr COLORREF kTimeTextColor = 0x3D4A46;
constexpr int kBoxWidth = 70;
constexpr int kActionBarWidth = 268;

CEkEasyIcon* AddIcon(CEkEasyWnd* parent, int id) {
  return AddWidget(parent, new CEkEasyIcon(LoadBitmap(g_hInstance, id)));
}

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
    : m_iThumbDrawn(-1), m_iSecondsShown(-1), m_iSeekTarget(-1), m_bSeekRowShown(FALSE), m_szCurrentPath{} {
  g_playbackFrames = this;
}

CWFrameControlBar::~CWFrameControlBar() {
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
  m_pPositionBox = AddIcon(root, 12000);
  m_pSeekBar = AddIcon(root, 12001);
  m_pSeekThumb = AddIcon(m_pSeekBar, 12101);
  m_pSeekThumb->Move(0, 0, 8, 16);
  m_pDurationBox = AddIcon(root, 12002);
  m_pPositionText = AddTimeText(m_pPositionBox);
  m_pDurationText = AddTimeText(m_pDurationBox);
  m_pMainBar = AddIcon(root, 12003);
  m_pActionBar = AddIcon(root, 12004);
  m_pModeGroup = AddWidget(m_pMainBar, new CEkEasyIcon());
  m_pPhotoMode = AddSkinButton(m_pModeGroup, 12026, true);
  m_pVideoMode = AddSkinButton(m_pModeGroup, 12029, true);
  m_pResolutionGroup = AddWidget(m_pMainBar, new CEkEasyIcon());
  for (int i = 0; i < 3; ++i) m_pResolution[i] = AddSkinButton(m_pResolutionGroup, 12017 + 3 * i, true);
  m_pShutter = AddSkinButton(m_pActionBar, 12032, false);
  m_pRecord = AddSkinButton(m_pActionBar, 12034, false);
  m_pRecordStop = AddSkinButton(m_pActionBar, 12036, false);
  m_pPlay = AddSkinButton(m_pActionBar, 12005, false);
  m_pPause = AddSkinButton(m_pActionBar, 12007, false);
  m_pStop = AddSkinButton(m_pActionBar, 12009, false);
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
  for (CEkEasyButton* place : {m_pShutter, m_pRecord, m_pRecordStop}) place->Move(180, 8, 40, 40);
  m_pPlay->Move(56, 9, 38, 38);
  m_pPause->Move(56, 9, 38, 38);
  m_pStop->Move(99, 9, 38, 38);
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
  } else {
    OnPlaybackClick(pressed, x);
  }
}

void CWFrameControlBar::SwitchMode(HWND hWnd, int mode) {
  if (g_settings.GetCameraSaveMode() == mode) return;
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
  if (g_movieFrame && g_movieFrame->GetCurrentResolution() != row) g_movieFrame->StartCamera(row);
}

void CWFrameControlBar::RestoreShutter() {
  if (!m_pRecordStop) return;
  m_pRecordStop->m_bShow = FALSE;
  ShowAndDraw(m_hWnd, g_settings.GetCameraSaveMode() == 1 ? m_pRecord : m_pShutter);
}

// ---- seek row ----

void CWFrameControlBar::FormatSeconds(WCHAR* out, int capacity, int seconds) {
  if (seconds < 0) seconds = 0;
  const int hours = seconds / 3600;
  const int rest = seconds % 3600;
  kestu::FormatWide(out, static_cast<size_t>(capacity), "%02d:%02d:%02d", hours, rest / 60, rest % 60);
}

void CWFrameControlBar::PaintExtras(HWND hWnd, HDC hDC) { DrawSeekRow(hWnd, hDC); }

void CWFrameControlBar::RedrawSeekRow() {
  if (!m_hWnd) return;
  if (HDC hDC = GetDC(m_hWnd)) {
    DrawSeekRow(m_hWnd, hDC);
    ReleaseDC(m_hWnd, hDC);
  }
}

void CWFrameControlBar::DrawSeekRow(HWND hWnd, HDC hDC) {
  if (!m_pSeekBar || m_pShown != m_pRoot.get()) return;
  const int position = g_movieFrame && g_movieFrame->m_iPositionSeconds > 0 ? g_movieFrame->m_iPositionSeconds : 0;
  const int duration = g_movieFrame && g_movieFrame->m_iDurationSeconds > 0 ? g_movieFrame->m_iDurationSeconds : 0;
  const int travel = m_pSeekBar->GetWidth() - m_pSeekThumb->GetWidth();
  int offset = 0;
  if (duration > 0 && travel > 0) {
    offset = static_cast<int>(static_cast<long long>(travel) * position / duration);
    if (offset > travel) offset = travel;
  }
  // The bar is drawn whole each time, so a thumb moving either way leaves no trace behind.
  m_pSeekThumb->m_bShow = FALSE;
  m_pSeekThumb->Move(offset, 0, m_pSeekThumb->GetWidth(), m_pSeekThumb->GetHeight());
  m_pSeekBar->Draw(hWnd, hDC);
  m_pSeekThumb->m_bShow = TRUE;
  m_pSeekThumb->Draw(hWnd, hDC);
  m_iThumbDrawn = offset;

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
  if (open != m_bSeekRowShown) ShowSeekRow(open);
  if (!open) return 0;
  // The movie player keeps the position in whole seconds; the row follows it when it moves.
  const LONGLONG position = g_movieFrame->GetPosition();
  g_movieFrame->m_iPositionSeconds = static_cast<int>(position / 10000000);
  const int seconds = g_movieFrame->m_iPositionSeconds;
  if (seconds != m_iSecondsShown) RedrawSeekRow();
  m_iSecondsShown = seconds;
  return 0;
}
