#pragma once
// The file browser panel: the folder tree on the left, the selected folder's folders and media files on the
// right with a tick box on each row, and Close, Up, Mark all, Mark none, Add and the sort buttons below.
// Add puts the marked files and folders into the current play list; a double tap on a file plays it with the
// other media files of its folder. It is opened by the play list panel's Add and hands back to it.

#include "library/CBrowserListRows.h"
#include "library/CFolderTreeNodes.h"
#include "library/PlayListEntry.h"
#include "platform/devices/DeviceNotification.h"
#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyList.h"
#include "toolkit/CEkEasyTree.h"
#include "toolkit/CEkFrameWnd.h"
#include "toolkit/CEkHousekeepingTimer.h"

#include <memory>
#include <string>
#include <vector>

class CDlgPlayList;

class CDlgFileBrowser : public CEkFrame<CDlgFileBrowser> {
 public:
  static constexpr UINT kMarqueeTimer = 900;
  static constexpr UINT kTreeUpTimer = 901;
  static constexpr UINT kTreeDownTimer = 902;
  static constexpr UINT kListUpTimer = 911;
  static constexpr UINT kListDownTimer = 912;
  static constexpr int kBarHeight = 57;
  // Repeat ticks skipped after the first page, and the tick.
  static constexpr int kRepeatDelay = 3;
  static constexpr UINT kRepeatMs = 100;

  CDlgFileBrowser();
  ~CDlgFileBrowser() override;

  const WCHAR* FrameClassName() const override { return u"DlgFileBrowser"; }
  static MessageTable MakeMessageTable();

  // The panel this one returns to and the control bar that Add hides; null ones are skipped.
  void SetNeighbours(CDlgPlayList* pPlayList, CEkFrameWnd* pControlBar) {
    m_pPlayList = pPlayList;
    m_pControlBar = pControlBar;
  }

  // The direction every listing sorts in: ascending while Sort descending is offered.
  BOOL IsAscending() const { return !m_pSortDown || m_pSortDown->m_bShow; }
  // 0 while the tree has the focus, 1 while the list has it.
  int GetFocusedPane() const { return m_iFocusedPane; }

  // Showing the panel the first time fills the tree's root level and lists the root view.
  BOOL Show(BOOL bShow, BOOL bActivate, HWND hWndInsertAfter) override;
  LRESULT OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnPaint(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnLButtonDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnMouseMove(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnLButtonUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKillFocus(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDeviceChange(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Widgets; the tree owns them. Null outside Build..Clear.
  CEkEasyTree* m_pTree = nullptr;
  CEkEasyList* m_pList = nullptr;
  CEkEasyButton* m_pTreeUp = nullptr;
  CEkEasyButton* m_pTreeDown = nullptr;
  CEkEasyButton* m_pListUp = nullptr;
  CEkEasyButton* m_pListDown = nullptr;
  CEkEasyIcon* m_pBarLeft = nullptr;
  CEkEasyIcon* m_pBarRight = nullptr;
  CEkEasyButton* m_pClose = nullptr;
  CEkEasyButton* m_pAdd = nullptr;
  CEkEasyButton* m_pMarkNone = nullptr;
  CEkEasyButton* m_pMarkAll = nullptr;
  CEkEasyButton* m_pSortDown = nullptr;
  CEkEasyButton* m_pSortUp = nullptr;
  CEkEasyButton* m_pUp = nullptr;

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;

 private:
  CEkHousekeepingTimer m_marqueeTimer{kMarqueeTimer, 500};  // slow while no cursor text scrolls in sight

  // Buttons (CDlgFileBrowser.cpp).
  void CloseToPlayList();
  void GoUp(HWND hWnd);
  void MarkAllRows(HWND hWnd, BOOL mark);
  void SortRows(HWND hWnd, BOOL ascending);
  void AddMarkedRows();
  // The scroll button under a press, its page step and its timer.
  BOOL IsScrollButton(const CEkEasyWnd* widget) const;
  UINT RepeatTimerOf(const CEkEasyWnd* button) const;
  void ScrollPage(HWND hWnd, const CEkEasyWnd* button);
  void StopRepeat(HWND hWnd);
  void RebuildRoot(HWND hWnd);

  // The panes (CDlgFileBrowserPanes.cpp).
  void ClickTree(HWND hWnd, UINT message, int x, int y);
  void ClickList(HWND hWnd, UINT message, int x, int y);
  // Lists the folder of a tree node into the list, emptying it first.
  void ListNode(HWND hWnd, CEkEasyTree::Node* pNode);
  void SelectAndList(HWND hWnd, CEkEasyTree::Node* pNode);
  // Opens a node: re-reads a folder or the computer's drives; the desktop root just opens.
  void OpenNode(CEkEasyTree::Node* pNode);
  void FocusPane(HWND hWnd, int pane);
  // A double tap on a folder or drive row: its tree node selected and listed; 0 when the tree has none.
  BOOL OpenFolderRow(HWND hWnd, int row);
  // A double tap on a file: the folder's media files appended as one batch, the tapped one played.
  void PlayFromRow(int row);
  // The file a media-file row stands for, or 0 when it is not one.
  BOOL MediaFileOfRow(int row, PlayListFile& file) const;
  void ClearMarks();
  // Hides this panel and shows the play list panel, which reopens when the next entry starts.
  void ShowPlayList();

  std::unique_ptr<CBrowserListRows> m_pRows;   // the list as the listings' target, while the widgets exist
  std::unique_ptr<CFolderTreeNodes> m_pNodes;  // the tree as the growth rules' target, while the widgets exist
  CEkEasyTree::Node* m_pDesktop = nullptr;     // the tree's top node (the desktop, no path)
  BOOL m_bRootFilled = FALSE;                  // the root level and root view have been read once
  CDlgPlayList* m_pPlayList = nullptr;         // not owned
  CEkFrameWnd* m_pControlBar = nullptr;        // not owned
  CEkEasyWnd* m_pRepeating = nullptr;          // the scroll button whose repeat timer runs; null when idle
  int m_iRepeatDelay = 0;                      // repeat ticks still to skip
  int m_iFocusedPane = 0;                      // 0 tree, 1 list
  HDEVNOTIFY m_hUsbNotify = nullptr;           // device notifications, undone at destruction
  HDEVNOTIFY m_hDiskNotify = nullptr;
};

inline CDlgFileBrowser*& g_fileBrowser = CDlgFileBrowser::s_pThis;
