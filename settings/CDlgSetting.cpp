/*
 * Builds, places and drives the settings panel from a table of six rows. Build creates the widget
 * tree and keeps plain pointers into it, Layout positions the widgets, and OnClick compares the
 * pressed widget with those pointers to switch the page, close the panel or step a value. The
 * values live in g_settings alone: StepSetting changes them and ValueText supplies the text to
 * show. Refresh sets the texts again after the record may have changed elsewhere.
 */
#include "settings/CDlgSetting.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/PanelFocus.h"
#include "foundation/FoundationGlobals.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "toolkit/SkinWidgets.h"

#include <algorithm>
#include <memory>

namespace {

constexpr COLORREF kTextColor = RGB(188, 188, 188);
constexpr int kSubtitleSizeSteps = 6;

// A row: its label and the first bitmap id of each arrow (normal; pressed is the next id).
struct RowSpec {
  const WCHAR* label;
  int leftId;
  int rightId;
};
// The order must match RowId, because one index picks the entry here, the widgets in m_rows and
// the case in StepSetting and ValueText.
constexpr RowSpec kRowSpecs[CDlgSetting::kRowCount] = {
    {u"PLAY MODE", 14105, 14103}, {u"SKIP", 14109, 14107},      {u"CONTINUE", 14113, 14111},
    {u"SYNC", 14209, 14207},      {u"FONT SIZE", 14213, 14211}, {u"FONT COLOR", 14217, 14215},
};
constexpr int kRowTops[CDlgSetting::kRowsPerPage] = {14, 56, 98};

CEkEasyButton* AddButton(CEkEasyWnd* parent, int firstId, bool selectable) {
  return AddSkinButton(g_hInstance, parent, firstId, selectable);
}

CEkEasyText* AddText(CEkEasyWnd* parent, const WCHAR* text, int points, int format) {
  // The parent's tree owns the new widget; the pointer returned is for use only.
  CEkEasyText* widget = AddWidget(parent, new CEkEasyText(text, kTextColor, g_language.FontFace, points, 700, 0, 0, 0));
  widget->m_nFormat = format;
  return widget;
}

void MoveTo(CEkEasyWnd* widget, const RECT& rc) {
  widget->Move(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

}  // namespace

void CDlgSetting::Build(HWND) {
  // Resets the pointers of an earlier build before its root is replaced, so none is left pointing
  // into the old tree.
  Clear();
  m_pRoot = std::make_unique<CEkEasyIcon>(LoadBitmap(g_hInstance, 14000));
  m_pBox = static_cast<CEkEasyIcon*>(m_pRoot.get());
  m_pShown = m_pBox;
  m_pVersion = AddText(m_pBox, kVersionText, 12, 5);
  m_pPageHolder = AddWidget(m_pBox, new CEkEasyIcon());
  m_pPlayerTab = AddButton(m_pPageHolder, 14100, true);
  m_pCaptionTab = AddButton(m_pPageHolder, 14200, true);
  for (CEkEasyText*& page : m_pPages) page = AddText(m_pBox, u"", 10, 16);
  m_pClose = AddButton(m_pBox, 14001, false);
  for (int i = 0; i < kRowCount; ++i) {
    // Rows 0 to 2 go to page 0 and rows 3 to 5 to page 1: FONT SIZE is row 4, and 4 / 3 = 1. The
    // third page gets no rows.
    CEkEasyText* page = m_pPages[i / kRowsPerPage];
    Row& row = m_rows[i];
    row.pLabel = AddText(page, kRowSpecs[i].label, 10, 6);
    row.pLeft = AddButton(page, kRowSpecs[i].leftId, false);
    row.pValue = AddText(page, u"", 10, 5);
    row.pRight = AddButton(page, kRowSpecs[i].rightId, false);
  }
  // Only page 0 starts visible, to agree with the Player tab selected below.
  m_pPages[1]->m_bShow = FALSE;
  m_pPages[2]->m_bShow = FALSE;
  m_pPlayerTab->Select(nullptr);
  SetValueTexts();
}

// The pointers are nulled here because they do not own their widgets. A null m_pBox is what tells
// Layout and Refresh that there is nothing to work on.
void CDlgSetting::Clear() {
  m_pBox = nullptr;
  m_pVersion = nullptr;
  m_pPageHolder = nullptr;
  m_pPlayerTab = m_pCaptionTab = nullptr;
  for (CEkEasyText*& page : m_pPages) page = nullptr;
  m_pClose = nullptr;
  for (Row& row : m_rows) row = Row{};
  CEkFrameWnd::Clear();
}

void CDlgSetting::Layout(int width, int height) {
  if (!m_pBox) return;
  // Centres the box: a panel of 800 x 480 puts it at 400 - 170 = 230 and 240 - 160 = 80.
  m_pBox->Move(width / 2 - kBoxWidth / 2, height / 2 - kBoxHeight / 2, kBoxWidth, kBoxHeight);
  MoveTo(m_pVersion, kVersionRect);
  // The holder spans the title and the tab row only, so that drawing it never covers the version text.
  m_pPageHolder->Move(0, 0, kBoxWidth, kPageTop);
  m_pPlayerTab->Move(20, 71, 90, 38);
  m_pCaptionTab->Move(112, 71, 90, 38);
  // All pages share one rectangle; m_bShow decides which of them is seen.
  for (CEkEasyText* page : m_pPages) page->Move(0, kPageTop, kBoxWidth, kPageHeight);
  MoveTo(m_pClose, kCloseRect);
  for (int i = 0; i < kRowCount; ++i) {
    // The place within the page: row 4 has 4 % 3 = 1 and so the top 56, the same as row 1.
    const int y = kRowTops[i % kRowsPerPage];
    Row& row = m_rows[i];
    row.pLabel->Move(20, y, 100, 30);
    row.pLeft->Move(138, y, 38, 30);
    row.pValue->Move(176, y, 102, 30);
    row.pRight->Move(278, y, 38, 30);
  }
}

void CDlgSetting::OnClick(HWND hWnd, UINT, int, int) {
  CEkEasyWnd* pressed = m_pPressed;
  if (!pressed) return;
  if (pressed == m_pPlayerTab) {
    ShowPage(hWnd, 0);
  } else if (pressed == m_pCaptionTab) {
    ShowPage(hWnd, 1);
  } else if (pressed == m_pClose) {
    Close();
  } else {
    for (int i = 0; i < kRowCount; ++i) {
      Row& row = m_rows[i];
      if (pressed != row.pLeft && pressed != row.pRight) continue;
      StepSetting(g_settings, i, pressed == row.pLeft ? -1 : 1);
      // Only the stepped row gets a new text and is redrawn; the other rows keep theirs.
      row.pValue->SetText(ValueText(g_settings, i));
      row.pValue->Draw(hWnd, nullptr);
      return;
    }
  }
}

void CDlgSetting::ShowPage(HWND hWnd, int page) {
  // Callers pass 0 or 1, so the third page stays hidden. The whole box is redrawn below, since
  // both the tabs and the page area change.
  for (int i = 0; i < kPageCount; ++i) m_pPages[i]->m_bShow = i == page;
  (page == 0 ? m_pPlayerTab : m_pCaptionTab)->Select(nullptr);
  m_pBox->Draw(hWnd, nullptr);
}

void CDlgSetting::Close() {
  // The panel is hidden and its widget pointers are kept, so Refresh can go on updating the texts
  // while it is closed.
  Show(FALSE, 1, HWND_NOTOPMOST);
  FocusAfterPanelClose();
}

void CDlgSetting::StepSetting(AppSettings& s, int row, int direction) {
  // The range is settled before the step, so that a step starts from a value the row can show: a
  // stored subtitle size of 9 becomes 6 first, and the left arrow then steps from 6.
  BringIntoRange(s);
  const bool next = direction > 0;
  switch (row) {
    case kPlayMode:
      next ? s.NextPlayMode() : s.PrevPlayMode();
      break;
    case kSkip:
      next ? s.IncreaseSkipStep() : s.DecreaseSkipStep();
      break;
    case kContinue:
      // There are two states only, so both arrows do the same.
      s.ToggleResume();
      break;
    case kSync:
      next ? s.IncreaseSyncOffset() : s.DecreaseSyncOffset();
      break;
    case kFontSize:
      next ? s.NextSubtitleSize() : s.PrevSubtitleSize();
      break;
    case kFontColor:
      next ? s.NextSubtitleColor() : s.PrevSubtitleColor();
      break;
    default:
      break;
  }
}

const WCHAR* CDlgSetting::ValueText(AppSettings& s, int row) {
  switch (row) {
    case kPlayMode:
      return s.GetPlayModeName();
    case kSkip:
      return s.GetSkipStepText();
    case kContinue:
      return s.GetResumeText();
    case kSync:
      return s.GetSyncOffsetText();
    case kFontSize:
      return s.GetSubtitleSizeText();
    case kFontColor:
      return s.GetSubtitleColorName();
    default:
      return u"";
  }
}

// Subtitle size counts from 1 to 6, while play mode and colour count from 0 to one below their
// number. The skip step has only a lower limit here, and the sync offset is left as it is. Any
// resume value other than 1 becomes 0.
void CDlgSetting::BringIntoRange(AppSettings& s) {
  s.SetPlayMode(std::clamp(s.GetPlayMode(), 0, kPlayModeCount - 1));
  s.SetSkipStep(std::max(s.GetSkipStep(), 1));
  if (s.GetResume() != 1) s.SetResume(0);
  s.SetSubtitleSize(std::clamp(s.GetSubtitleSize(), 1, kSubtitleSizeSteps));
  s.SetSubtitleColor(std::clamp(s.GetSubtitleColor(), 0, kColorCount - 1));
}

void CDlgSetting::SetValueTexts() {
  // Comes first, so that the texts are made from values already in range.
  BringIntoRange(g_settings);
  for (int i = 0; i < kRowCount; ++i)
    if (m_rows[i].pValue) m_rows[i].pValue->SetText(ValueText(g_settings, i));
}

void CDlgSetting::Refresh() {
  if (!m_hWnd || !m_pBox) return;
  // Done for a hidden panel too, so its next showing paints the current values.
  SetValueTexts();
  // A hidden panel is painted whole when it is shown; drawing it now would only make its pictures early.
  if (!IsWindowVisible(m_hWnd)) return;
  m_pPages[0]->Draw(m_hWnd, nullptr);
  m_pPages[1]->Draw(m_hWnd, nullptr);
}

// Tab goes on to the movie frame, which steps the audio stream itself; Esc closes as Close does.
LRESULT CDlgSetting::OnKeyDown(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  return PanelKeyDown(message, wParam, lParam, nullptr);
}

LRESULT CDlgSetting::OnKeyUp(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  // Closing happens on key-up, through the callback handed over here.
  return PanelKeyUp(message, wParam, lParam, [this] { Close(); });
}

void RefreshSettingsPanel() {
  // The pointer is null while there is no panel; the call then does nothing, so playback code need
  // not check first.
  if (g_settingPanel) g_settingPanel->Refresh();
}
