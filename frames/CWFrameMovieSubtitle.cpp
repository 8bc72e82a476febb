// The movie frame's subtitles: the text of the moment, drawn over the picture by the mixing renderer on "XP"
// and shown in the caption frame on the other systems.
#include "frames/CWFrameMovie.h"

#include "app/AppSettings.h"
#include "app/DevicePlatform.h"
#include "frames/CWFrameCaption.h"
#include "platform/base/TextCompare.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Styles.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "playback/CEkDShow2.h"
#include "playback/CEkSmi2.h"
#include "toolkit/ScreenUtil.h"

namespace {

constexpr LONGLONG kUnitsPerSecond = 10000000;
constexpr LONGLONG kUnitsPerMs = 10000;

// Subtitle size setting (1 to 6) to points.
constexpr int kSubtitlePoints[] = {24, 36, 50, 66, 74, 94};

int SubtitlePoints(int size) {
  if (size < 1) size = 1;
  if (size > 6) size = 6;
  return kSubtitlePoints[size - 1];
}

bool IsBlank(const WCHAR* text) {
  for (; *text; ++text) {
    if (*text != u' ') return false;
  }
  return true;
}

// The null key event keeps the system from counting playback or the live preview as idle time.
void KeepAwake() { keybd_event(0, 0, 0, 0); }

bool IsXp() { return kestu::EqualsNoCaseAZ(g_osClass, u"XP"); }

}  // namespace

int CWFrameMovie::UpdateSubtitleText() {
  int changed = 0;
  const int size = g_settings.GetSubtitleSize();
  if (size != m_iSubtitleFontSize || !m_hSubtitleFont) {
    if (m_hSubtitleFont) DeleteObject(m_hSubtitleFont);
    const WCHAR* face = IsMediaOpen() && m_pSubtitles ? m_pSubtitles->GetClassFont() : u"";
    m_hSubtitleFont = CreatePointFont(face ? face : u"", SubtitlePoints(size), 700, 0, 0, 1);
    m_iSubtitleFontSize = size;
    changed = 1;
  }
  const COLORREF color = g_settings.GetSubtitleColorRef();
  if (color != m_crSubtitleLast) {
    m_crSubtitleLast = color;
    changed = 1;
  }
  if (!IsMediaOpen() || !m_pSubtitles) {
    m_iSubtitleClassLast = 0;
    m_szSubtitleText[0] = 0;
    return changed;
  }
  const int cls = m_pSubtitles->GetCurrentClass();
  if (cls != m_iSubtitleClassLast) {
    m_iSubtitleClassLast = cls;
    changed = 1;
  }
  if (cls == 0) {
    m_szSubtitleText[0] = 0;
    return changed;
  }
  const LONGLONG position = m_pPlayer->GetPosition();
  if (position == 0 || position / kUnitsPerSecond == m_iDurationSeconds) {
    // Before the start and at the very end no subtitle stands.
    m_szSubtitleText[0] = 0;
    return 1;
  }
  const int ms = g_settings.GetSyncOffset() + static_cast<int>(position / kUnitsPerMs);
  if (m_pSubtitles->GetText(ms, m_szSubtitleText, kSubtitleTextCapacity)) changed = 1;
  return changed;
}

void CWFrameMovie::RefreshSubtitle(HWND hWnd, HDC hDC, BOOL bForce) {
  if (!IsMediaOpen()) {
    if (m_iCurrentResolution >= 0) KeepAwake();
    return;
  }
  if (!m_pSubtitles) {
    KeepAwake();
    return;
  }
  RECT rcMovie{}, rcCaption{};
  GetClientRect(hWnd, &rcMovie);
  HWND hCaption = g_captionFrame ? g_captionFrame->m_hWnd : nullptr;
  if (hCaption) GetClientRect(hCaption, &rcCaption);
  const int margin = hCaption ? rcMovie.bottom - rcCaption.bottom : 0;
  bool draw = false;
  if (margin != m_iSubtitleMargin || !m_bSubtitleMarginSet) {
    m_iSubtitleMargin = margin;
    m_bSubtitleMarginSet = TRUE;
    draw = true;
  } else {
    draw = bForce || UpdateSubtitleText();
  }
  // The first drawing needs a font even when only the place changed.
  if (draw && !m_hSubtitleFont) UpdateSubtitleText();
  if (draw) DrawSubtitle(hWnd, hDC);
  if (IsXp()) m_pPlayer->RefreshOverlayColorKey();
  KeepAwake();
}

void CWFrameMovie::DrawSubtitle(HWND hWnd, HDC hDC) {
  const COLORREF color = g_settings.GetSubtitleColorRef();
  if (IsXp()) {
    RECT rcMovie{};
    GetClientRect(hWnd, &rcMovie);
    HDC hUse = hDC ? hDC : GetDC(hWnd);
    m_pPlayer->DrawOverlayText(hUse, rcMovie, m_iSubtitleMargin + m_iSubtitleMargin / 5, m_szSubtitleText,
                               m_hSubtitleFont, color, kSubtitleShadowColor, 1.0f);
    if (!hDC && hUse) ReleaseDC(hWnd, hUse);
    return;
  }
  if (!IsShown() || !g_captionFrame) return;
  // Hiding and showing the caption frame makes hit-test messages that are not the user's touches.
  g_cursorSkipHits = g_cursorHideCountdown != 0 ? -1 : 1;
  g_captionFrame->Show(FALSE, 1, HWND_NOTOPMOST);
  if (IsBlank(m_szSubtitleText)) return;
  g_cursorSkipHits += g_cursorHideCountdown != 0 ? -1 : 1;
  g_captionFrame->SetCaption(m_szSubtitleText, m_hSubtitleFont, SubtitlePoints(g_settings.GetSubtitleSize()), color,
                             kSubtitleShadowColor);
  g_captionFrame->Show(TRUE, 0, HWND_NOTOPMOST);
}
