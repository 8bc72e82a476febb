#include "library/CDlgUserList.h"

#include "app/AppGlobals.h"
#include "foundation/FoundationGlobals.h"
#include "library/CDlgPlayList.h"
#include "platform/base/WideText.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "toolkit/SkinWidgets.h"

#include <algorithm>
#include <string>

// Widening char by char is enough because the text is plain ASCII. List numbers start at 0:
// RowLabel(2, 15) gives "   LIST (2) : 15 File(s)".
std::u16string CDlgUserList::RowLabel(int list, int count) {
  std::string text = "   LIST (" + std::to_string(list) + ") : " + std::to_string(count) + " File(s)";
  return std::u16string(text.begin(), text.end());
}

void CDlgUserList::Build(HWND) {
  Clear();
  m_pRoot = std::make_unique<CEkEasyIcon>();
  m_pShown = m_pRoot.get();
  m_pBox = AddSkinIcon(g_hInstance, m_pRoot.get(), 18000);
  for (int i = 0; i < PlayListStore::kListCount; ++i) {
    CEkEasyText* row = AddWidget(m_pBox, new CEkEasyText(RowLabel(i, 0).c_str(), RGB(233, 233, 233),
                                                         g_language.FontFace, 14, 400, 0, 0, 0));
    row->m_crBack = RGB(45, 94, 172);
    // The row's own blue is set above but stays unused while this flag is TRUE; MarkUserList
    // clears the flag on the current list's row to make the highlight.
    row->m_bParentBack = TRUE;
    row->m_nFormat = 4;
    m_pRows[i] = row;
  }
  // The close button hangs below the box, a child of the panel so that the box does not clip it.
  m_pClose = AddSkinButton(g_hInstance, m_pRoot.get(), 18001, false);
}

// The tree owns the widgets, so the raw pointers are dropped before the base class clears, and no
// later call can reach a widget through them.
void CDlgUserList::Clear() {
  m_pBox = nullptr;
  m_pRows.fill(nullptr);
  m_pClose = nullptr;
  CEkFrameWnd::Clear();
}

void CDlgUserList::Layout(int width, int height) {
  if (!m_pBox) return;
  const int left = width / 2 - kBoxWidth / 2;
  const int top = height / 2 - kBoxHeight / 2;
  m_pBox->Move(left, top, kBoxWidth, kBoxHeight);
  for (int i = 0; i < PlayListStore::kListCount; ++i) m_pRows[i]->Move(16, 78 + 36 * i, 308, 36);
  // Below the box where the panel is tall enough; on a short panel it rises into the box's bottom margin,
  // under the rows, rather than leave the panel.
  int closeTop = top + 333;
  // In a panel 350 high, top is 15 and the button would start at 348 and end at 378. The rows end
  // at 15 + 78 + 36 * 6 = 309 and height - 30 is 320, so it moves to 320 and ends at the panel's
  // edge.
  if (closeTop + 30 > height) closeTop = std::max(top + 78 + 36 * PlayListStore::kListCount, height - 30);
  m_pClose->Move(left + 239, closeTop, 80, 30);
}

// The base class goes first because the labels and the highlight need the rows to exist. Nothing
// is repainted here; the flags and texts are only set.
LRESULT CDlgUserList::OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CEkFrameWnd::OnCreate(hWnd, message, wParam, lParam);
  RefreshUserListLabels();
  if (m_pPlayList) {
    MarkUserList(m_pPlayList->Store().GetCurrentList(), FALSE, hWnd);
    m_pPlayList->SelectList(m_pPlayList->Store().GetCurrentList(), FALSE);
  }
  return 0;
}

void CDlgUserList::SetRowLabel(int list) {
  if (!m_pPlayList || !m_pRows[list]) return;
  m_pRows[list]->SetText(RowLabel(list, m_pPlayList->Store().GetList(list).GetCount()).c_str());
}

void CDlgUserList::RefreshUserListLabels() {
  for (int list = 0; list < PlayListStore::kListCount; ++list) SetRowLabel(list);
}

// Clearing the flag on one row after setting it on all of them keeps a single row highlighted. The
// list given need not be the store's current one, since this changes only the look.
void CDlgUserList::MarkUserList(int list, BOOL repaint, HWND hWnd) {
  if (list < 0 || list >= PlayListStore::kListCount || !m_pBox) return;
  SetRowLabel(list);
  for (CEkEasyText* row : m_pRows) row->m_bParentBack = TRUE;
  m_pRows[list]->m_bParentBack = FALSE;
  if (!hWnd) hWnd = m_hWnd;
  // With no window passed and none of its own, the panel keeps the new state without drawing.
  if (repaint && hWnd) m_pBox->Draw(hWnd, nullptr);
}

void CDlgUserList::BackToPlayList() {
  Show(FALSE, 1, HWND_NOTOPMOST);
  if (!m_pPlayList) return;
  m_pPlayList->Show(TRUE, 1, HWND_NOTOPMOST);
  if (m_pPlayList->m_hWnd) SetFocus(m_pPlayList->m_hWnd);
  m_pPlayList->SetReopenFlag(1);
}

// Closing leaves the current list as it was. For a row, the order matters: StopAndRemember must
// run before SelectList, while the store's current list is still the one being played. Tapping the
// list already current skips the stop, so playback goes on.
void CDlgUserList::OnClick(HWND hWnd, UINT, int, int) {
  CEkEasyWnd* pressed = m_pPressed;
  if (!pressed) return;
  if (pressed == m_pClose) {
    BackToPlayList();
    return;
  }
  for (int list = 0; list < PlayListStore::kListCount; ++list) {
    if (pressed != m_pRows[list]) continue;
    // Another list: what plays belongs to the old one, so it stops and keeps its place.
    if (m_pPlayList && list != m_pPlayList->Store().GetCurrentList()) m_pPlayList->StopAndRemember(FALSE, FALSE);
    MarkUserList(list, TRUE, hWnd);
    if (m_pPlayList) m_pPlayList->SelectList(list, FALSE);
    BackToPlayList();
    return;
  }
}

// Tab steps the open file's audio stream through the control bar; Esc goes back to the play list panel.
LRESULT CDlgUserList::OnKeyDown(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  return PanelKeyDown(message, wParam, lParam, [] {
    if (g_playbackFrames) g_playbackFrames->NextAudioStream(1);
  });
}

LRESULT CDlgUserList::OnKeyUp(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  return PanelKeyUp(message, wParam, lParam, [this] { BackToPlayList(); });
}
