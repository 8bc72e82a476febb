#pragma once
// The play list panel: the current play list over the movie area, with Add, Remove, Remove all, User lists
// and Close. It owns the play list store and decides which entry plays next when one ends, by the play mode
// setting; the control bar opens and stops the files (IPlaybackFrames).

#include "library/CPlayListWidgets.h"
#include "library/PlayListStore.h"
#include "library/PlaybackLinks.h"
#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyList.h"
#include "toolkit/CEkEasyText.h"
#include "toolkit/CEkFrameWnd.h"
#include "toolkit/CEkHousekeepingTimer.h"

#include <array>
#include <memory>
#include <set>
#include <string>

class CDlgUserList;

class CDlgPlayList : public CEkFrame<CDlgPlayList>, public IPlayListPanel {
 public:
  static constexpr UINT kMarqueeTimer = 900;
  // While an entry plays, its position is written into it this often, so a power loss loses little of it.
  static constexpr UINT kResumeTimer = 901;
  static constexpr UINT kResumeEveryMs = 30000;
  // How long a notice of a list (a batch that did not fit, a file longer than the list) stays.
  static constexpr DWORD kNoticeMs = 3000;
  // The strip at the list's right edge, beside its column, where the scroll indicator is: a finger on it
  // moves the cursor and the view to the place it points at, as End, Home and the page keys do by key.
  static constexpr int kScrubStripWidth = 24;
  static constexpr int kBarHeight = 57;

  CDlgPlayList();
  ~CDlgPlayList() override;

  const WCHAR* FrameClassName() const override { return u"DlgPlayList"; }
  static MessageTable MakeMessageTable();

  // The panels this one hands over to; null ones are skipped.
  void SetNeighbours(CDlgUserList* pUserList, CEkFrameWnd* pFileBrowser) {
    m_pUserList = pUserList;
    m_pFileBrowser = pFileBrowser;
  }

  PlayListStore& Store() { return m_store; }
  void SelectList(int list, BOOL repaint) { m_store.SelectList(list, repaint); }

  // IPlayListPanel.
  int PlayEntry(int iRow, int iContinue) override;
  void StopAndRemember(BOOL bKeepVideo, BOOL bAtEnd) override;
  void EndOfEntry(BOOL bFailed) override;
  int StepEntry(int iDirection) override;
  int GetReopenFlag() override { return m_iReopen; }
  // Showing the panel also says, once a run, that the list shown has entries it could not load.
  BOOL Show(BOOL bShow, BOOL bActivate, HWND hWndInsertAfter) override;
  // The control bar's notice over the movie area, for kNoticeMs.
  void ShowNotice(const std::u16string& text);
  void SetReopenFlag(int iReopen) override { m_iReopen = iReopen; }

  // Stops the entry that ended and starts the next one the play mode names. 1 when another entry started.
  int AdvanceByPlayMode(BOOL bKeepVideo, BOOL bAtEnd);

  LRESULT OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnLButtonDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnMouseMove(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Widgets; the tree owns them. Null outside Build..Clear.
  std::array<CEkEasyList*, PlayListStore::kListCount> m_pLists{};
  CEkEasyIcon* m_pBarLeft = nullptr;
  CEkEasyIcon* m_pBarRight = nullptr;
  CEkEasyButton* m_pClose = nullptr;
  CEkEasyButton* m_pAdd = nullptr;
  CEkEasyButton* m_pRemove = nullptr;
  CEkEasyButton* m_pRemoveAll = nullptr;
  CEkEasyButton* m_pUserLists = nullptr;
  CEkEasyText* m_pLabel = nullptr;   // which list is shown and its count, on the bar

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;

 private:
  // Starts a row of the current list; the start of PlayEntry without resetting the run of failures.
  int StartRow(int row, int continueChoice);
  int PlayNext();
  int ReplayCurrent();
  int PlayRandomNext();
  // The row the previous (-1) or next (1) key goes to by the play mode; -1 when playback stops instead.
  int StepTarget(int iDirection);
  // Plays the candidate row of an automatic advance, or the cursor row when there is none.
  int StartCandidate(int row);
  // The playing entry's resume position becomes the player's position (a change only when it moved).
  void RememberPosition();
  CEkEasyList* CurrentWidget() const { return m_pLists[m_store.GetCurrentList()]; }
  void ClickList(HWND hWnd, UINT message, int x, int y);
  // Remove or Remove all done: the list shown again and saved at shutdown.
  void AfterRemoval(HWND hWnd);
  void HideTo(CEkFrameWnd* next);
  // Enter, or a double tap on the cursor row: play it and go to the video.
  void PlayChosen(int row, BOOL keepVideo);
  // Home, End, Page Up, Page Down, Up and Down: the row the key moves the cursor to, or -1 for none.
  int KeyRow(WPARAM key) const;
  // Whether a press at x on the current list is on its scroll strip (only while the indicator shows).
  BOOL OnScrubStrip(int x) const;
  void ScrubTo(HWND hWnd, int y);
  void RefreshLabel();
  void TellUnloaded();

  PlayListStore m_store;
  CEkHousekeepingTimer m_marqueeTimer{kMarqueeTimer, 500};  // slow while no cursor text scrolls in sight
  std::unique_ptr<CPlayListWidgets> m_pView;  // shows the store in m_pLists while the widgets exist
  CDlgUserList* m_pUserList = nullptr;        // not owned
  CEkFrameWnd* m_pFileBrowser = nullptr;      // not owned
  int m_iPressedRow = -1;                     // row under the finger at button-down (click rows)
  int m_iDragStartRow = -1;                   // row under the finger at button-down (drag rows)
  int m_iDragRow = -1;                        // row under the finger at the last move
  BOOL m_bScrubbing = FALSE;                  // the last press was on the scroll strip; its taps pick no row
  int m_iReopen = 0;                          // show the panel again when a new entry starts
  int m_iFailuresInRow = 0;                   // entries that failed one after another since the last good end
  std::set<int> m_failedRows;                 // the rows among them
  int m_iTriedRow = -1;                       // row the last automatic advance tried to start, -1 = none
  std::array<BOOL, PlayListStore::kListCount> m_unloadedTold{};  // the not-loaded notice was shown this run
};

inline CDlgPlayList*& g_playListDlg = CDlgPlayList::s_pThis;
