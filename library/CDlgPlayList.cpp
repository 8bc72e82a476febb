/*
 * Shows the play lists and drives playback from them. Taps and keys change the store's cursor, the
 * selected row, while the mark stands for the row being played; both live in the store, which
 * passes changes on to the list widgets through the attached view. Starting an entry ends in
 * StartRow, whether the user chose it or playback moved on by itself. An ended or failed entry
 * goes through EndOfEntry, which advances by the play mode until something plays or the failures
 * stop it. Playback must be stopped before the mark moves, because the resume position is written
 * to the marked entry.
 */
#include "library/CDlgPlayList.h"

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/PanelFocus.h"
#include "foundation/FoundationGlobals.h"
#include "library/CDlgUserList.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/base/FormatWide.h"
#include "platform/win/Window.h"
#include "toolkit/ScreenUtil.h"

#include <algorithm>
#include "toolkit/SkinWidgets.h"

namespace {

constexpr int kBarRightWidth = 150;
// Playback positions count ten million units to the second, while entries keep whole seconds: a
// position of 125000000 is stored as 12.
constexpr LONGLONG kUnitsPerSecond = 10000000;

// The order matters, since these are compared with the number from g_settings.GetPlayMode(): 0
// plays the list once, 3 is random.
enum PlayMode { kPlayAll, kRepeatAll, kRepeatOne, kRandom };

void MoveButton(CEkEasyWnd* button, int x, int y, int width, int height) { button->Move(x, y, width, height); }

// The column's 266 pixels are a starting value that Layout replaces. The widget's capacity is that
// of CPlayList, so a full list still has a row for every entry.
CEkEasyList* MakeListWidget() {
  auto* list = new CEkEasyList();
  list->m_hFont = CreatePointFont(g_language.FontFace, 14, 400, 0, 0, 0);
  list->SetHeaderColors(RGB(189, 190, 193), RGB(115, 23, 152));
  list->SetRowColors(RGB(198, 198, 198), RGB(26, 26, 26), RGB(54, 54, 54));
  list->SetCursorColors(RGB(233, 233, 233), RGB(45, 94, 172));
  list->m_bGridMode = TRUE;
  list->m_bShowHeader = FALSE;
  list->m_nHeaderHeight = 0;
  list->m_nRowHeight = 36;
  list->m_bHideCursor = FALSE;
  list->m_bMarkerColumn = TRUE;
  list->m_hBmpMarker = LoadBitmap(g_hInstance, 10017);
  list->m_hBmpMarkerMask = LoadBitmap(g_hInstance, 10018);
  list->InsertColumn(0, 266, 0, u"");
  list->SetCapacity(CPlayList::kCapacity);
  list->m_bScrollIndicator = TRUE;
  // The rows' entries belong to the store, so the widget frees nothing of them.
  list->m_pfnRelease = nullptr;
  return list;
}

}  // namespace

CDlgPlayList::CDlgPlayList() { g_playListPanel = this; }

// The store holds a plain pointer to the view, so it is detached before the members go. The global
// is cleared only while it still names this panel, which leaves a later panel's registration
// alone.
CDlgPlayList::~CDlgPlayList() {
  m_store.SetView(nullptr);
  if (g_playListPanel == this) g_playListPanel = nullptr;
}

CEkFrameWnd::MessageTable CDlgPlayList::MakeMessageTable() { return StandardRows(); }

// Clear comes first, so building again starts from nothing. The store gets the view as the last
// step, when the widgets and both callbacks are in place.
void CDlgPlayList::Build(HWND hWnd) {
  Clear();
  m_pRoot = std::make_unique<CEkEasyIcon>();
  m_pShown = m_pRoot.get();
  // There is one widget for each stored list, all laid over the same area; the first starts
  // visible and the others hidden.
  for (CEkEasyList*& list : m_pLists) {
    list = AddWidget(m_pRoot.get(), MakeListWidget());
    list->m_bShow = FALSE;
  }
  m_pLists[0]->m_bShow = TRUE;
  m_pBarLeft = AddSkinIcon(g_hInstance, m_pRoot.get(), 13000);
  m_pBarRight = AddSkinIcon(g_hInstance, m_pRoot.get(), 13001);
  m_pClose = AddSkinButton(g_hInstance, m_pRoot.get(), 13002, false);
  m_pAdd = AddSkinButton(g_hInstance, m_pRoot.get(), 13004, false);
  m_pRemove = AddSkinButton(g_hInstance, m_pRoot.get(), 13006, false);
  m_pRemoveAll = AddSkinButton(g_hInstance, m_pRoot.get(), 13008, false);
  m_pUserLists = AddSkinButton(g_hInstance, m_pRoot.get(), 13010, false);
  // On the bar's skin, left of the buttons.
  m_pLabel = AddWidget(m_pBarLeft, new CEkEasyText(u"", RGB(233, 233, 233), g_language.FontFace, 14, 400, 0, 0, 0));
  m_pLabel->m_bParentBack = TRUE;
  m_pLabel->m_nFormat = 4;
  m_pView = std::make_unique<CPlayListWidgets>(m_store, m_pLists);
  m_pView->SetWindow(hWnd);
  // The label shows the current list's count, so changes to the other lists need no new text.
  m_pView->m_onListChanged = [this](int list) {
    if (list == m_store.GetCurrentList()) RefreshLabel();
  };
  m_pView->m_onLeftOut = [this](int, int count) {
    ShowNotice(count == 1 ? std::u16string(u"1 file was not added: the list is full")
                          : kestu::FormatWideString("%d files were not added: the list is full", count));
  };
  m_store.SetView(m_pView.get());
}

// Does nothing while the widgets do not exist. The text is set even when the window is hidden, so
// the label is right when the panel next appears; only the drawing waits for a visible window.
void CDlgPlayList::RefreshLabel() {
  if (!m_pLabel) return;
  const int list = m_store.GetCurrentList();
  m_pLabel->SetText(CDlgUserList::RowLabel(list, m_store.GetList(list).GetCount()).c_str());
  if (m_hWnd && IsWindowVisible(m_hWnd)) m_pLabel->Draw(m_hWnd, nullptr);
}

void CDlgPlayList::ShowNotice(const std::u16string& text) {
  if (g_playbackFrames) g_playbackFrames->ShowNotice(text.c_str(), kNoticeMs);
}

// Tells about files left out at loading, once for each list: the flag in m_unloadedTold keeps
// later showings quiet.
void CDlgPlayList::TellUnloaded() {
  const int list = m_store.GetCurrentList();
  const int unloaded = m_store.GetUnloadedCount(list);
  if (unloaded <= 0 || m_unloadedTold[list]) return;
  m_unloadedTold[list] = TRUE;
  ShowNotice(kestu::FormatWideString("LIST (%d): %d %s not loaded, the list holds %d", list, unloaded,
                                     unloaded == 1 ? "file was" : "files were", CPlayList::kCapacity));
}

BOOL CDlgPlayList::Show(BOOL bShow, BOOL bActivate, HWND hWndInsertAfter) {
  const BOOL result = CEkFrameWnd::Show(bShow, bActivate, hWndInsertAfter);
  if (bShow) TellUnloaded();
  return result;
}

// Goes in order of dependence: the store lets go of the view, the view is destroyed, then the
// widget pointers are emptied. A null m_pClose is what the other methods test to learn that there
// are no widgets.
void CDlgPlayList::Clear() {
  m_store.SetView(nullptr);
  m_pView.reset();
  m_pLists.fill(nullptr);
  m_pBarLeft = m_pBarRight = nullptr;
  m_pClose = m_pAdd = m_pRemove = m_pRemoveAll = m_pUserLists = nullptr;
  m_pLabel = nullptr;
  CEkFrameWnd::Clear();
}

// The buttons keep fixed distances from the right edge, so extra width goes to the list and the
// label.
void CDlgPlayList::Layout(int width, int height) {
  if (!m_pClose) return;
  const int barTop = height - kBarHeight;
  for (CEkEasyList* list : m_pLists) {
    list->Move(0, 0, width, barTop);
    list->SetColumnWidth(0, width - 24);
  }
  // The right piece has a fixed width and the left one takes the rest: at a width of 800 they meet
  // at x 650.
  m_pBarLeft->Move(0, barTop, width - kBarRightWidth, kBarHeight);
  m_pBarRight->Move(width - kBarRightWidth, barTop, kBarRightWidth, kBarHeight);
  // At a width of 800, Close starts at 699, Add at 628, and the next three at 567, 506 and 445, in
  // steps of 61 pixels that leave 5 between neighbours.
  MoveButton(m_pClose, width - 101, height - 44, 80, 30);
  MoveButton(m_pAdd, width - 172, height - 47, 56, 38);
  MoveButton(m_pRemove, width - 233, height - 47, 56, 38);
  MoveButton(m_pRemoveAll, width - 294, height - 47, 56, 38);
  MoveButton(m_pUserLists, width - 355, height - 47, 56, 38);
  // The bar left of the buttons names the list (in the bar's coordinates).
  m_pLabel->Move(8, 0, std::max(0, width - 355 - 16), kBarHeight);
}

LRESULT CDlgPlayList::OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CEkFrameWnd::OnCreate(hWnd, message, wParam, lParam);
  // All lists are read before one is selected, and timed saving is turned on after that, so no
  // timed save runs while the lists are still being read.
  for (int list = 0; list < PlayListStore::kListCount; ++list) m_store.LoadPlayList(list);
  m_store.LoadUserListIndex();
  m_store.SelectList(m_store.GetCurrentList(), FALSE);
  m_store.EnableTimedSave(TRUE);
  SetTimer(hWnd, kMarqueeTimer, 500, nullptr);
  return 0;
}

LRESULT CDlgPlayList::OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  KillTimer(hWnd, kMarqueeTimer);
  KillTimer(hWnd, kResumeTimer);
  // The lists are saved here once more, whatever the timed saving has done, and before the base
  // class handles the destruction.
  m_store.SaveAllLists();
  m_store.EnableTimedSave(FALSE);
  return CEkFrameWnd::OnDestroy(hWnd, message, wParam, lParam);
}

LRESULT CDlgPlayList::OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (wParam == kResumeTimer) {
    RememberPosition();
    return 0;
  }
  if (wParam != kMarqueeTimer) return CEkFrameWnd::OnTimer(hWnd, message, wParam, lParam);
  CEkEasyList* list = m_pClose ? CurrentWidget() : nullptr;
  // A hidden panel has nothing to scroll; the timer keeps running (once a second) so that showing it needs
  // no restart.
  const int cursor = list && IsWindowVisible(hWnd) ? list->GetCursor() : -1;
  // Only the cursor row is asked and redrawn, as no other row's text scrolls here. The result also
  // goes to m_marqueeTimer, which runs slower while nothing scrolls.
  const BOOL scrolls = cursor >= 0 && list->CursorTextScrolls(hWnd, cursor);
  if (scrolls) list->DrawRow(hWnd, nullptr, cursor);
  m_marqueeTimer.Ticked(hWnd, scrolls);
  return 0;
}

// --- Playing ---------------------------------------------------------------------------------------------

int CDlgPlayList::StartRow(int row, int continueChoice) {
  // A negative row means the cursor row. Returns 0 when there is no such entry, no player, or the
  // file does not open, and 1 once it plays.
  CPlayList& rows = m_store.GetCurrent();
  if (row < 0) row = rows.GetCursor();
  if (row < 0) return 0;
  const PlayListEntry* entry = rows.GetEntry(row);
  if (!entry || !g_playbackFrames) return 0;
  if (!g_playbackFrames->PlayFile(entry->m_strPath.c_str(), entry->m_iResume, 0, continueChoice)) return 0;
  // The mark moves only after the file has opened. After a failure it still names the old row, so
  // EndOfEntry and StepEntry move it themselves.
  m_store.SetMark(row);
  m_store.SetListChanged(m_store.GetCurrentList());
  // Setting a timer that already runs restarts it, so there is still just one after several
  // starts.
  if (m_hWnd) SetTimer(m_hWnd, kResumeTimer, kResumeEveryMs, nullptr);
  return 1;
}

// Runs on each resume tick, so an entry's position is kept up to date while it plays. When no
// media is open the timer stops itself; StartRow sets it again.
void CDlgPlayList::RememberPosition() {
  if (!g_playbackFrames || !g_playbackFrames->IsMediaOpen()) {
    if (m_hWnd) KillTimer(m_hWnd, kResumeTimer);
    return;
  }
  const int mark = m_store.GetCurrent().GetMark();
  PlayListEntry* entry = mark >= 0 ? m_store.GetCurrent().GetEntry(mark) : nullptr;
  if (!entry) return;
  const int position = static_cast<int>(g_playbackFrames->GetPosition() / kUnitsPerSecond);
  // While playback stands still within the same second, the list is not reported as changed on
  // every tick.
  if (entry->m_iResume == position) return;
  entry->m_iResume = position;
  m_store.SetListChanged(m_store.GetCurrentList());
}

// The entry point for a user's choice. Automatic advances use StartCandidate, which leaves the
// failure records alone because EndOfEntry still needs them.
int CDlgPlayList::PlayEntry(int iRow, int iContinue) {
  // Someone chose to play: failures before this choice no longer count towards stopping.
  m_iFailuresInRow = 0;
  m_failedRows.clear();
  return StartRow(iRow, iContinue);
}

// The position is read before StopPlayback, while the media is still open, and stored in the
// marked entry; an entry that ran to its end gets -1 instead. Call this before starting another
// entry, since StartRow moves the mark.
void CDlgPlayList::StopAndRemember(BOOL bKeepVideo, BOOL bAtEnd) {
  if (g_playbackFrames && g_playbackFrames->IsMediaOpen()) {
    const int mark = m_store.GetCurrent().GetMark();
    if (PlayListEntry* entry = mark >= 0 ? m_store.GetCurrent().GetEntry(mark) : nullptr) {
      entry->m_iResume = bAtEnd ? -1 : static_cast<int>(g_playbackFrames->GetPosition() / kUnitsPerSecond);
      m_store.SetListChanged(m_store.GetCurrentList());
    }
  }
  if (m_hWnd) KillTimer(m_hWnd, kResumeTimer);
  if (g_playbackFrames) g_playbackFrames->StopPlayback(bKeepVideo);
}

int CDlgPlayList::StartCandidate(int row) {
  if (row < 0) row = m_store.GetCurrent().GetCursor();
  if (row < 0) return 0;
  // Noted before the attempt, so that after a 0 the caller can tell a row that would not open from
  // having no row to try, where m_iTriedRow stays at -1.
  m_iTriedRow = row;
  // Automatic advances start every file from its beginning.
  return StartRow(row, 0);
}

int CDlgPlayList::PlayNext() {
  const CPlayList& rows = m_store.GetCurrent();
  if (rows.GetCount() == 0) return 0;
  const int mark = rows.GetMark();
  // Wraps at the end: with 5 entries and the mark on 4, (4 + 1) % 5 gives row 0. Without a mark,
  // -1 makes StartCandidate take the cursor row.
  return StartCandidate(mark >= 0 ? (mark + 1) % rows.GetCount() : -1);
}

int CDlgPlayList::ReplayCurrent() {
  const CPlayList& rows = m_store.GetCurrent();
  if (rows.GetCount() == 0 || rows.GetMark() < 0) return 0;
  return StartCandidate(rows.GetMark());
}

int CDlgPlayList::PlayRandomNext() {
  if (m_store.GetCurrent().GetCount() == 0) return 0;
  return StartCandidate(m_store.NextShuffledRow(m_store.GetCurrent().GetMark()));
}

// Returns 1 when another entry plays. Each mode stops the old entry first, so its position is
// stored before the mark can move.
int CDlgPlayList::AdvanceByPlayMode(BOOL bKeepVideo, BOOL bAtEnd) {
  const CPlayList& rows = m_store.GetCurrent();
  switch (g_settings.GetPlayMode()) {
    case kPlayAll:
      // With 5 entries, mark 4 gives 5 >= 5 and playback ends without keeping the video. An empty
      // list ends here too, as its mark of -1 gives 0 >= 0.
      if (rows.GetMark() + 1 >= rows.GetCount()) {
        StopAndRemember(FALSE, bAtEnd);
        return 0;
      }
      StopAndRemember(bKeepVideo, bAtEnd);
      return PlayNext();
    case kRepeatAll:
      StopAndRemember(bKeepVideo, bAtEnd);
      return PlayNext();
    case kRepeatOne:
      StopAndRemember(bKeepVideo, bAtEnd);
      return ReplayCurrent();
    case kRandom:
      StopAndRemember(bKeepVideo, bAtEnd);
      return PlayRandomNext();
    default:
      StopAndRemember(FALSE, bAtEnd);
      return 0;
  }
}

// An entry that ended normally wipes the failure records first, so only failures in a row count.
// The guard is a reference into the store and keeps its value between calls.
void CDlgPlayList::EndOfEntry(BOOL bFailed) {
  int& guard = m_store.m_iFailureGuard;
  BOOL failed = bFailed;
  if (!failed) {
    guard = -1;
    m_iFailuresInRow = 0;
    m_failedRows.clear();
  }
  // Each round handles one ended entry; a next file that cannot even be opened ends at once as a failure, so
  // the rounds go on until something plays or the rule stops playback.
  for (;;) {
    if (failed) {
      const CPlayList& rows = m_store.GetCurrent();
      const int mark = rows.GetMark();
      if (mark >= 0) m_failedRows.insert(mark);
      ++m_iFailuresInRow;
      BOOL stop;
      // The guard holds the row of one failure until the next. In repeat one, row 1 of 3 fails and
      // the guard becomes 1; the replay fails on row 1 again, guard and mark match, and playback
      // stops. If a different row fails next, the guard is dropped and the advance goes on. A list
      // of one entry stops at its first failure.
      if (guard < 0) {
        stop = rows.GetCount() <= 1;
        guard = stop ? -1 : mark;
      } else {
        stop = guard == mark;
        guard = -1;
      }
      // When every entry has failed one after the other, another round would only fail again, for ever. The
      // count of rounds is a second bound, for a list whose order never reaches some of its rows.
      const int count = rows.GetCount();
      // With 3 entries of which none opens, repeat all has collected rows 0, 1 and 2 at the third
      // failure and stops. If the order kept missing a row, the seventh failure in a row would
      // stop it, as 7 > 2 * 3.
      if (static_cast<int>(m_failedRows.size()) >= count || m_iFailuresInRow > 2 * count) stop = TRUE;
      if (stop) {
        guard = -1;
        m_iFailuresInRow = 0;
        m_failedRows.clear();
        StopAndRemember(FALSE, TRUE);
        // The list is where the user goes on from; a black movie area without controls is no place to stop.
        if (g_playbackFrames) g_playbackFrames->ShowPlayListPanel();
        return;
      }
    }
    // Reset before each advance, so that a value left from the round before is not taken for a row
    // tried in this one.
    m_iTriedRow = -1;
    if (AdvanceByPlayMode(TRUE, TRUE)) return;
    if (m_iTriedRow < 0) {
      // Stopped by the play mode right after a failure (the last entry of "PLAY ALL" would not play): the
      // list is where the user goes on from, as when the failures stop it.
      if (failed && g_playbackFrames && !g_playbackFrames->IsMediaOpen()) g_playbackFrames->ShowPlayListPanel();
      return;
    }
    // The row that would not open is now the one that failed, and the next advance goes on from it.
    m_store.SetMark(m_iTriedRow);
    failed = TRUE;
  }
}

// Picks the row for a step without starting it; -1 means there is none to go to. With nothing
// marked, a step in either direction takes the cursor row.
int CDlgPlayList::StepTarget(int iDirection) {
  const CPlayList& rows = m_store.GetCurrent();
  const int count = rows.GetCount();
  const int mark = rows.GetMark();
  if (mark < 0) return rows.GetCursor();
  switch (g_settings.GetPlayMode()) {
    case kPlayAll:
      // On the last of 5 rows a step forward gives -1, which ends playback; a step back on the
      // first row gives row 0 and so starts that entry again.
      if (iDirection > 0) return mark + 1 < count ? mark + 1 : -1;
      return mark > 0 ? mark - 1 : 0;
    case kRepeatAll:
      // Adding count - 1 steps back without a negative remainder: with 5 entries and mark 0, (0 +
      // 4) % 5 is row 4. StepEntry has turned away an empty list, so the divisor is not 0.
      return (mark + (iDirection > 0 ? 1 : count - 1)) % count;
    case kRepeatOne:
      return mark;
    case kRandom:
      // The shuffle has one order; both ways take its next entry.
      return m_store.NextShuffledRow(mark);
    default:
      return -1;
  }
}

int CDlgPlayList::StepEntry(int iDirection) {
  if (m_store.GetCurrent().GetCount() == 0 || iDirection == 0) return 0;
  const int row = StepTarget(iDirection);
  if (row < 0) {
    // Past the last entry of "PLAY ALL": playback ends as it would at that entry's end.
    StopAndRemember(FALSE, FALSE);
    return 0;
  }
  // The user chose to move on: earlier failures no longer count towards stopping.
  m_store.m_iFailureGuard = -1;
  m_iFailuresInRow = 0;
  m_failedRows.clear();
  // Stores the position of the entry being left, so it can be resumed later, and keeps the video
  // for the entry that follows.
  StopAndRemember(TRUE, FALSE);
  m_iTriedRow = -1;
  if (StartCandidate(row)) return 1;
  if (m_iTriedRow < 0) {
    StopAndRemember(FALSE, FALSE);
    return 0;
  }
  // An entry that will not open is skipped the way a failed end skips it.
  m_store.SetMark(m_iTriedRow);
  EndOfEntry(TRUE);
  // EndOfEntry may have started a later row or given up, so the answer is whether any media is
  // open now.
  return g_playbackFrames && g_playbackFrames->IsMediaOpen() ? 1 : 0;
}

// --- Taps and keys ---------------------------------------------------------------------------------------

void CDlgPlayList::HideTo(CEkFrameWnd* next) {
  m_iReopen = 0;
  Show(FALSE, 1, HWND_NOTOPMOST);
  // Add and the user list button pass their neighbour as it is; when that is null, they act like
  // Close, and the control bar comes back.
  if (next) {
    next->Show(TRUE, 1, HWND_NOTOPMOST);
    if (next->m_hWnd) SetFocus(next->m_hWnd);
    return;
  }
  if (g_playbackFrames) g_playbackFrames->ShowControlBar();
  FocusAfterPanelClose();
}

void CDlgPlayList::PlayChosen(int row, BOOL keepVideo) {
  StopAndRemember(keepVideo, FALSE);
  // When the entry does not start, the panel stays open so that another can be chosen. A row of -1
  // stands for the cursor row.
  if (!PlayEntry(row, -1)) return;
  m_iReopen = 0;
  Show(FALSE, 1, HWND_NOTOPMOST);
  if (g_playbackFrames) g_playbackFrames->StepViewMode();
}

// Called only when something was really removed, so a tap on Remove that changes nothing does not
// report the list as changed.
void CDlgPlayList::AfterRemoval(HWND hWnd) {
  m_store.SelectList(m_store.GetCurrentList(), TRUE);
  if (CEkEasyList* list = CurrentWidget()) list->Draw(hWnd, nullptr);
  m_store.SetListChanged(m_store.GetCurrentList());
}

void CDlgPlayList::OnClick(HWND hWnd, UINT message, int x, int y) {
  // The widget that took the press decides the action; the coordinates matter only to the list.
  CEkEasyWnd* pressed = m_pPressed;
  if (!pressed) return;
  if (pressed == m_pClose) {
    HideTo(nullptr);
  } else if (pressed == m_pAdd) {
    HideTo(m_pFileBrowser);
  } else if (pressed == m_pRemove) {
    if (m_store.RemoveCursorEntry()) AfterRemoval(hWnd);
  } else if (pressed == m_pRemoveAll) {
    if (m_store.ClearCurrentList()) AfterRemoval(hWnd);
  } else if (pressed == m_pUserLists) {
    if (m_pUserList) {
      // The user list panel is brought up to date before it is shown, because the counts and the
      // current list may have changed while it was hidden.
      m_pUserList->RefreshUserListLabels();
      m_pUserList->MarkUserList(m_store.GetCurrentList(), FALSE, nullptr);
    }
    HideTo(m_pUserList);
  } else if (pressed == CurrentWidget()) {
    ClickList(hWnd, message, x, y);
  }
}

namespace {

// Scrolls a list by the rows the finger moved: down towards the start of the list, up towards its end.
void ScrollByRows(CEkEasyList* list, HWND hWnd, int rows) {
  // At most one of the two loops runs, depending on the sign of rows, and it ends early when the
  // list cannot move any further.
  for (int i = 0; i < rows && list->LineUp(hWnd, nullptr); ++i) {
  }
  for (int i = 0; i < -rows && list->LineDown(hWnd, nullptr); ++i) {
  }
}

}  // namespace

// Tests only x, so the caller must know already that the press is on the list. There is no strip
// while the indicator track has no height.
BOOL CDlgPlayList::OnScrubStrip(int x) const {
  const CEkEasyList* list = m_pClose ? CurrentWidget() : nullptr;
  if (!list) return FALSE;
  const RECT track = list->IndicatorTrack();
  return track.bottom > track.top && x >= list->m_rcAbs.right - kScrubStripWidth;
}

void CDlgPlayList::ScrubTo(HWND hWnd, int y) {
  CEkEasyList* list = CurrentWidget();
  const int row = list ? list->IndicatorRowAt(y) : -1;
  // Moves within the same row's share of the track change nothing, which spares a redraw for each
  // mouse message.
  if (row < 0 || row == m_store.GetCurrent().GetCursor()) return;
  m_store.SetCursor(row);
  list->Draw(hWnd, nullptr);
}

void CDlgPlayList::ClickList(HWND hWnd, UINT message, int x, int y) {
  // A tap (or two) on the scroll strip has moved the view already; it chooses no row.
  if (m_bScrubbing) return;
  CEkEasyList* list = CurrentWidget();
  const int slot = list->HitSlot(x, y);
  // The finger was lifted on another slot than the drag's start, so this is a drag and not a tap:
  // the remaining distance is scrolled and no row is chosen.
  if (slot != m_iDragStartRow) {
    if (slot >= 0 && m_iDragStartRow >= 0) ScrollByRows(list, hWnd, slot - m_iDragStartRow);
    m_iDragStartRow = m_iDragRow = m_iPressedRow = -1;
    return;
  }
  // A drag that scrolled has set m_iPressedRow to -1, so coming back to the starting slot before
  // lifting the finger does not count as a tap.
  if (m_iPressedRow == slot) {
    int row = list->HitRow(x, y);
    if (row < 0) row = m_store.GetCurrent().GetCursor();
    if (row >= 0) {
      // The first tap of a pair selects the row and the second plays it. A double tap whose second
      // half lands on a row that is not selected only selects that row.
      const BOOL secondTap = message == WM_LBUTTONDBLCLK && row == m_store.GetCurrent().GetCursor();
      if (secondTap) PlayChosen(row, TRUE);
      m_store.SetCursor(row);
      list->Draw(hWnd, nullptr);
    }
  }
  m_iPressedRow = -1;
}

LRESULT CDlgPlayList::OnLButtonDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class runs first, because the tests below read m_pPressed for this press.
  CEkFrameWnd::OnLButtonDown(hWnd, message, wParam, lParam);
  CEkEasyList* list = m_pClose ? CurrentWidget() : nullptr;
  m_bScrubbing = list && m_pPressed == list && OnScrubStrip(GET_X_LPARAM(lParam));
  if (m_bScrubbing) {
    m_iPressedRow = m_iDragStartRow = m_iDragRow = -1;
    ScrubTo(hWnd, GET_Y_LPARAM(lParam));
  } else if (list && m_pPressed == list) {
    m_iPressedRow = m_iDragStartRow = m_iDragRow = list->HitSlot(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  } else {
    m_iPressedRow = m_iDragStartRow = m_iDragRow = -1;
  }
  return 0;
}

LRESULT CDlgPlayList::OnMouseMove(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CEkFrameWnd::OnMouseMove(hWnd, message, wParam, lParam);
  CEkEasyList* list = m_pClose ? CurrentWidget() : nullptr;
  if (!list || !GetStatics().mouseState || m_pPressed != list) return 0;
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  // Once begun on the strip, scrubbing follows y alone, so the finger may drift sideways off the
  // strip.
  if (m_bScrubbing) {
    ScrubTo(hWnd, y);
    return 0;
  }
  if (m_pShown->HitTest(hWnd, x, y, kEasyMove) != list) return 0;
  const int slot = list->HitSlot(x, y);
  if (slot == m_iDragStartRow || slot < 0 || m_iDragStartRow < 0) return 0;
  // The start row is kept: after the scroll it lies under the finger again, so the rows follow it.
  ScrollByRows(list, hWnd, slot - m_iDragStartRow);
  // Marks the press as a drag, so that ClickList does not select a row at its end.
  m_iPressedRow = m_iDragRow = -1;
  return 0;
}

LRESULT CDlgPlayList::OnKeyDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Remembers which key went down here; OnKeyUp ignores the release of any other key, such as one
  // pressed while another panel had the focus.
  s_heldKey = static_cast<UINT>(wParam);
  const int cursor = m_store.GetCurrent().GetCursor();
  switch (wParam) {
    case VK_TAB:
      if (g_playbackFrames) g_playbackFrames->NextAudioStream(1);
      break;
    case VK_SPACE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_F8:
      // The release is passed on in the same way by OnKeyUp, so the target window gets both halves
      // of the key press.
      if (HWND target = GetKeyTarget()) PostMessage(target, message, wParam, lParam);
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: {
      const int row = KeyRow(wParam);
      if (row < 0 || row == cursor) break;
      m_store.SetCursor(row);
      if (CEkEasyList* list = m_pClose ? CurrentWidget() : nullptr) list->Draw(hWnd, nullptr);
      break;
    }
    default:
      break;
  }
  return 0;
}

// Returns the row a key leads to, or -1 when there is no cursor or no row further that way.
int CDlgPlayList::KeyRow(WPARAM key) const {
  const CPlayList& rows = m_store.GetCurrent();
  const int cursor = rows.GetCursor();
  const int last = rows.GetCount() - 1;
  if (cursor < 0) return -1;
  const CEkEasyList* list = m_pClose ? CurrentWidget() : nullptr;
  // A page is at least one row, so Page Up and Page Down still move when the list has no widget or
  // no full slot.
  const int page = list ? std::max(1, list->GetPageSlots()) : 1;
  switch (key) {
    case VK_UP:
      return cursor > 0 ? cursor - 1 : -1;
    case VK_DOWN:
      return cursor < last ? cursor + 1 : -1;
    case VK_HOME:
      return 0;
    case VK_END:
      return last;
    case VK_PRIOR:
      // Paging is cut off at the ends: with 20 rows and a page of 8, Page Up from row 3 goes to 0,
      // and Page Down from row 15 goes to 19 and not 23.
      return std::max(0, cursor - page);
    case VK_NEXT:
      return std::min(last, cursor + page);
    default:
      return -1;
  }
}

LRESULT CDlgPlayList::OnKeyUp(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (s_heldKey != static_cast<UINT>(wParam)) return 0;
  s_heldKey = 0;
  switch (wParam) {
    case VK_SPACE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_F8:
      if (HWND target = GetKeyTarget()) PostMessage(target, message, wParam, lParam);
      break;
    case VK_RETURN:
      // Enter plays the cursor row when the key is released, so the press is over before the panel
      // hides; Escape waits for the release as well.
      PlayChosen(-1, FALSE);
      break;
    case VK_ESCAPE:
      HideTo(nullptr);
      break;
    default:
      break;
  }
  return 0;
}
