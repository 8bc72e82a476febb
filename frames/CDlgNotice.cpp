/*
 * Puts a text, or a volume level with its meter, into a box that a timer or a tap hides again.
 * ShowText and ShowVolume store what to show and set the meter's visibility, then Present shows
 * the window, lays it out, shortens the text to fit and starts the timer. The meter's visibility
 * flag doubles as the mode that Layout reads, so it has to be set before Present runs.
 */
#include "frames/CDlgNotice.h"

#include "app/AppGlobals.h"
#include "foundation/FoundationGlobals.h"
#include "platform/base/FormatWide.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "toolkit/SkinWidgets.h"

namespace {

// Centred in the notice's width: 40 + 340 + 40 = 420.
constexpr int kMeterX = 40;
constexpr int kMeterY = 62;
constexpr int kMeterWidth = 340;
constexpr int kMeterHeight = 18;

}  // namespace

void CDlgNotice::Build(HWND) {
  Clear();
  m_pRoot = std::make_unique<CEkEasyIcon>(LoadBitmap(g_hInstance, 19000));
  m_pShown = m_pRoot.get();
  m_pText = AddWidget(m_pRoot.get(), new CEkEasyText(u"", RGB(255, 255, 255), g_language.FontFace, 14, 700, 0, 0, 0));
  m_pText->m_nFormat = 5;
  m_pText->m_bParentBack = 1;
  m_pMeter = AddSkinIcon(g_hInstance, m_pRoot.get(), 19001);
  m_pMeterLevel = AddSkinIcon(g_hInstance, m_pMeter, 19002);
  m_pMeter->m_bShow = FALSE;
}

void CDlgNotice::Clear() {
  // The tree owns these widgets, so the pointers are dropped together with it; Layout and Present
  // test m_pText to see whether the content is built.
  m_pText = nullptr;
  m_pMeter = m_pMeterLevel = nullptr;
  CEkFrameWnd::Clear();
}

void CDlgNotice::Layout(int width, int height) {
  if (!m_pText) return;
  const BOOL meter = m_pMeter->m_bShow;
  // With the meter the text takes the upper half; alone it is centred in the box.
  m_pText->Move(16, meter ? 8 : 0, width - 32, meter ? 50 : height);
  m_pMeter->Move(kMeterX, kMeterY, kMeterWidth, kMeterHeight);
  // Multiplied before dividing to keep the fraction, in 64 bits so a large level cannot overflow:
  // level 7 of 15 lights 340 * 7 / 15 = 158 pixels.
  const int lit = m_iMaximum > 0 ? static_cast<int>(static_cast<long long>(kMeterWidth) * m_iLevel / m_iMaximum) : 0;
  m_pMeterLevel->Move(0, 0, lit, kMeterHeight);
  m_pMeterLevel->m_bShow = lit > 0;
}

void CDlgNotice::ShowText(const WCHAR* pszText, DWORD dwMs) {
  m_text = pszText ? pszText : u"";
  if (m_pMeter) m_pMeter->m_bShow = FALSE;
  Present(dwMs);
}

void CDlgNotice::ShowVolume(int iLevel, int iMaximum) {
  // The maximum is settled first because the level is clamped to it; a negative maximum leaves
  // both at 0.
  m_iMaximum = iMaximum > 0 ? iMaximum : 0;
  m_iLevel = iLevel < 0 ? 0 : iLevel > m_iMaximum ? m_iMaximum : iLevel;
  m_text = kestu::FormatWideString("VOLUME %d", m_iLevel);
  if (m_pMeter) m_pMeter->m_bShow = TRUE;
  Present(kVolumeNoticeMs);
}

BOOL CDlgNotice::IsVolumeShown() { return IsShown() && m_pMeter && m_pMeter->m_bShow; }

std::u16string CDlgNotice::FitToWidth(const std::u16string& text, int width) const {
  HDC hDC = CreateCompatibleDC(nullptr);
  if (!hDC) return text;
  HGDIOBJ old = SelectObject(hDC, m_pText->m_hFont);
  auto fits = [&](const std::u16string& candidate) {
    SIZE size{};
    GetTextExtentPoint32(hDC, candidate.c_str(), static_cast<int>(candidate.size()), &size);
    return size.cx <= width;
  };
  // A long file name loses its middle: the start says what happened and the end which file it was.
  std::u16string shown = text;
  // Each round cuts one more character from the original text, not from the shortened one. With 10
  // characters and cut 1, keep is 9: the first 5, the dots, the last 4. It stops at one character
  // plus dots even if that is still too wide.
  for (size_t cut = 1; !fits(shown) && cut < text.size(); ++cut) {
    const size_t keep = text.size() - cut;
    const size_t head = (keep + 1) / 2;
    shown = text.substr(0, head) + u"..." + text.substr(text.size() - (keep - head));
  }
  SelectObject(hDC, old);
  DeleteDC(hDC);
  return shown;
}

void CDlgNotice::Present(DWORD dwMs) {
  if (!m_hWnd || !m_pText) return;
  // Without activation, so the frame the user works in keeps the keys. Shown first: a window that was never
  // shown takes its size from the layout only now.
  Show(TRUE, 0, HWND_NOTOPMOST);
  RECT rc{};
  GetClientRect(m_hWnd, &rc);
  Layout(rc.right - rc.left, rc.bottom - rc.top);
  // Needs the width that Layout has just set.
  m_pText->SetText(FitToWidth(m_text, m_pText->GetWidth()).c_str());
  InvalidateRect(m_hWnd, nullptr, FALSE);
  // Setting the same timer id again restarts it, so a notice that replaces another gets its full
  // time.
  SetTimer(m_hWnd, kHideTimer, dwMs, nullptr);
}

void CDlgNotice::Hide() {
  // A window timer repeats until it is killed.
  if (m_hWnd) KillTimer(m_hWnd, kHideTimer);
  m_text.clear();
  Show(FALSE, 0, HWND_NOTOPMOST);
}

LRESULT CDlgNotice::OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (wParam != kHideTimer) return CEkFrameWnd::OnTimer(hWnd, message, wParam, lParam);
  Hide();
  return 0;
}

void CDlgNotice::OnClick(HWND, UINT, int, int) { Hide(); }
