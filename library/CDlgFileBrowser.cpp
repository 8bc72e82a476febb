/*
 * Lets the user pick media files, folders and drives from a tree and a list with check marks, and
 * appends the marked ones to the play list. Build makes the widgets and the adapters that fill
 * them; the first Show reads the desktop, and from then on a drive coming or going rebuilds tree
 * and list. The base frame handles a mouse press and leaves the widget hit in m_pPressed, which
 * both OnClick and the page-repeat timers go by. A null m_pTree stands for "no widgets", between
 * Clear and the next Build. Closing and adding both end by hiding the panel and showing the play
 * list.
 */
#include "library/CDlgFileBrowser.h"

#include "app/AppGlobals.h"
#include "foundation/FoundationGlobals.h"
#include "library/CDlgPlayList.h"
#include "library/DriveScan.h"
#include "library/FolderCollector.h"
#include "library/FolderListing.h"
#include "library/FolderTree.h"
#include "library/ShellFolders.h"
#include "platform/devices/DeviceNotification.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "toolkit/ScreenUtil.h"
#include "toolkit/SkinWidgets.h"

namespace {

// The right end of the bottom bar keeps this width and the left part takes the rest: in a panel
// 1000 pixels wide the left part is 850.
constexpr int kBarRightWidth = 150;
constexpr COLORREF kBackground = RGB(26, 26, 26);

// Windows sends device interface events only to windows registered for the class, while volume
// events reach top-level windows unasked. The result is null on failure, which OnDestroy allows
// for.
HDEVNOTIFY RegisterFor(HWND hWnd, const GUID& classGuid) {
  DEV_BROADCAST_DEVICEINTERFACE filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = classGuid;
  return RegisterDeviceNotification(hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

// Font, row height and cursor colours are the same as in MakeListWidget, so a change here needs
// the same change there to keep the two panes alike.
CEkEasyTree* MakeTreeWidget() {
  auto* tree = new CEkEasyTree();
  tree->m_hFont = CreatePointFont(g_language.FontFace, 14, 400, 0, 0, 0);
  tree->SetRowColors(RGB(198, 198, 198), kBackground);
  tree->SetCursorColors(RGB(233, 233, 233), RGB(45, 94, 172));
  tree->m_nRowHeight = 36;
  tree->m_hBmpCollapsed = LoadBitmap(g_hInstance, 10001);
  tree->m_hBmpCollapsedMask = LoadBitmap(g_hInstance, 10002);
  tree->m_hBmpExpanded = LoadBitmap(g_hInstance, 10003);
  tree->m_hBmpExpandedMask = LoadBitmap(g_hInstance, 10004);
  tree->m_hBmpClosed = LoadBitmap(g_hInstance, 10005);
  tree->m_hBmpClosedMask = LoadBitmap(g_hInstance, 10006);
  tree->m_hBmpOpen = LoadBitmap(g_hInstance, 10007);
  tree->m_hBmpOpenMask = LoadBitmap(g_hInstance, 10008);
  return tree;
}

CEkEasyList* MakeListWidget() {
  auto* list = new CEkEasyList();
  list->m_hFont = CreatePointFont(g_language.FontFace, 14, 400, 0, 0, 0);
  list->SetHeaderColors(RGB(189, 190, 193), RGB(115, 23, 152));
  list->SetRowColors(RGB(198, 198, 198), kBackground, RGB(54, 54, 54));
  list->SetCursorColors(RGB(233, 233, 233), RGB(45, 94, 172));
  list->m_bGridMode = TRUE;
  list->m_bShowHeader = FALSE;
  list->m_nHeaderHeight = 0;
  list->m_nRowHeight = 36;
  list->m_bCheckColumn = TRUE;
  list->m_hBmpUnchecked = LoadBitmap(g_hInstance, 10009);
  list->m_hBmpUncheckedMask = LoadBitmap(g_hInstance, 10010);
  list->m_hBmpChecked = LoadBitmap(g_hInstance, 10011);
  list->m_hBmpCheckedMask = LoadBitmap(g_hInstance, 10012);
  // A row's kind (drive, folder, media file) is its icon index; drives show the folder icon.
  list->AddIcon(LoadBitmap(g_hInstance, 10013), LoadBitmap(g_hInstance, 10014));
  // SortRows and AddMarkedRows read a row's kind back through GetItemIcon, so the order of these
  // calls has to stay in step with the row kind constants.
  list->AddIcon(LoadBitmap(g_hInstance, 10013), LoadBitmap(g_hInstance, 10014));
  list->AddIcon(LoadBitmap(g_hInstance, 10015), LoadBitmap(g_hInstance, 10016));
  // The width is only a starting value; Layout sets the column to the list's real width.
  list->InsertColumn(0, 411, 0, u"");
  return list;
}

}  // namespace

CDlgFileBrowser::CDlgFileBrowser() = default;

CDlgFileBrowser::~CDlgFileBrowser() = default;

// The handler cast to the base class's type is valid only because the table is used with objects
// of this class. The other handlers are overrides and need no row of their own here.
CEkFrameWnd::MessageTable CDlgFileBrowser::MakeMessageTable() {
  MessageTable table = StandardRows();
  AddRow(table, WM_DEVICECHANGE, static_cast<Handler>(&CDlgFileBrowser::OnDeviceChange));
  return table;
}

// Clearing first lets Build run again on a built panel. The root takes over each widget added to
// it, so the member pointers set here only borrow and must not be deleted.
void CDlgFileBrowser::Build(HWND) {
  Clear();
  m_pRoot = std::make_unique<CEkEasyIcon>();
  m_pShown = m_pRoot.get();
  m_pTree = AddWidget(m_pRoot.get(), MakeTreeWidget());
  m_pList = AddWidget(m_pRoot.get(), MakeListWidget());
  m_pTreeUp = AddSkinButton(g_hInstance, m_pRoot.get(), 16016, false);
  m_pTreeDown = AddSkinButton(g_hInstance, m_pRoot.get(), 16018, false);
  m_pListUp = AddSkinButton(g_hInstance, m_pRoot.get(), 16020, false);
  m_pListDown = AddSkinButton(g_hInstance, m_pRoot.get(), 16022, false);
  m_pBarLeft = AddSkinIcon(g_hInstance, m_pRoot.get(), 16000);
  m_pBarRight = AddSkinIcon(g_hInstance, m_pRoot.get(), 16001);
  m_pClose = AddSkinButton(g_hInstance, m_pRoot.get(), 16002, false);
  m_pUp = AddSkinButton(g_hInstance, m_pRoot.get(), 16004, false);
  m_pMarkAll = AddSkinButton(g_hInstance, m_pRoot.get(), 16006, false);
  m_pMarkNone = AddSkinButton(g_hInstance, m_pRoot.get(), 16008, false);
  m_pAdd = AddSkinButton(g_hInstance, m_pRoot.get(), 16010, false);
  m_pSortDown = AddSkinButton(g_hInstance, m_pRoot.get(), 16012, false);
  m_pSortUp = AddSkinButton(g_hInstance, m_pRoot.get(), 16014, false);
  // Both sort buttons lie in the same place, so just one may be shown. The panel starts with the
  // one that sorts descending, and SortRows swaps them.
  m_pSortUp->m_bShow = FALSE;
  // The adapter's constructor installs the callback that frees the rows' paths, so it has to exist
  // before the first row is added. It keeps a reference to the list and so needs the widget made
  // first.
  m_pRows = std::make_unique<CBrowserListRows>(*m_pList);
  m_pNodes = std::make_unique<CFolderTreeNodes>(*m_pTree);
  // The tree has the focus first, so the list's cursor is not highlighted.
  m_iFocusedPane = 0;
  m_pList->m_bHideCursor = TRUE;
  m_pTree->m_bHideCursor = FALSE;
}

void CDlgFileBrowser::Clear() {
  // The tree and the list free their paths through the adapters' callbacks, which need no adapter object.
  CEkFrameWnd::Clear();
  m_pRows.reset();
  m_pNodes.reset();
  m_pDesktop = nullptr;
  // A tree built after this is empty again, so the next opening has to fill it.
  m_bRootFilled = FALSE;
  m_pRepeating = nullptr;
  // Layout, Show, OnTimer, OnClick and OnDeviceChange test this pointer alone before they use the
  // other widgets, so all of them must be set and cleared together.
  m_pTree = nullptr;
  m_pList = nullptr;
  m_pTreeUp = m_pTreeDown = m_pListUp = m_pListDown = nullptr;
  m_pBarLeft = m_pBarRight = nullptr;
  m_pClose = m_pAdd = m_pMarkNone = m_pMarkAll = m_pSortDown = m_pSortUp = m_pUp = nullptr;
}

// The tree side gets four tenths of the width. At width 1000, t is 400: the tree spans 12 to 352,
// its scroll buttons 364 to 400, the list 412 to 940 and its buttons 952 to 988, with gaps of 12
// between them. Each pair of scroll buttons meets at m, half the height above the bar.
void CDlgFileBrowser::Layout(int width, int height) {
  if (!m_pTree) return;
  const int t = 4 * width / 10;
  const int m = (height - kBarHeight) / 2;
  m_pTree->Move(12, 0, t - 60, height - kBarHeight);
  m_pList->Move(t + 12, 0, width - t - 72, height - kBarHeight);
  m_pList->SetColumnWidth(0, width - t - 72);
  m_pTreeUp->Move(t - 36, m - 100, 36, 100);
  m_pTreeDown->Move(t - 36, m, 36, 100);
  m_pListUp->Move(width - 48, m - 100, 36, 100);
  m_pListDown->Move(width - 48, m, 36, 100);
  m_pBarLeft->Move(0, height - kBarHeight, width - kBarRightWidth, kBarHeight);
  m_pBarRight->Move(width - kBarRightWidth, height - kBarHeight, kBarRightWidth, kBarHeight);
  m_pClose->Move(width - 101, height - 44, 80, 30);
  // From here leftwards the buttons are 56 wide and 61 apart, which leaves gaps of 5; a new button
  // would continue at width - 477.
  m_pAdd->Move(width - 172, height - 47, 56, 38);
  m_pMarkNone->Move(width - 233, height - 47, 56, 38);
  m_pMarkAll->Move(width - 294, height - 47, 56, 38);
  m_pSortDown->Move(width - 355, height - 47, 56, 38);
  m_pSortUp->Move(width - 355, height - 47, 56, 38);
  m_pUp->Move(width - 416, height - 47, 56, 38);
}

LRESULT CDlgFileBrowser::OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  m_hUsbNotify = RegisterFor(hWnd, GUID_DEVINTERFACE_USB_DEVICE);
  m_hDiskNotify = RegisterFor(hWnd, GUID_DEVINTERFACE_DISK);
  CEkFrameWnd::OnCreate(hWnd, message, wParam, lParam);
  const std::u16string desktopName = DesktopFolder().m_strName;
  // m_pNodes is made by Build, so this can only come after the base class's creation step. The
  // node has no path, which is how GoUp recognises the desktop.
  m_pDesktop = static_cast<CEkEasyTree::Node*>(m_pNodes->AppendTopNode(desktopName, nullptr, TRUE));
  SetTimer(hWnd, kMarqueeTimer, 500, nullptr);
  return 0;
}

BOOL CDlgFileBrowser::Show(BOOL bShow, BOOL bActivate, HWND hWndInsertAfter) {
  // The panel is made hidden at start; a desktop of many thousand files is read when the user first opens the
  // browser, not while the program starts. The first opening shows what creation would have listed.
  if (bShow == 1 && m_pTree && !m_bRootFilled) {
    // Set before the reading starts and reset only by Clear, so later openings show the tree and
    // list as they were left.
    m_bRootFilled = TRUE;
    RebuildTreeRoot(*m_pNodes, m_pDesktop);
    ListFolder(*m_pRows, nullptr, TRUE, IsAscending());
  }
  return CEkFrameWnd::Show(bShow, bActivate, hWndInsertAfter);
}

LRESULT CDlgFileBrowser::OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handles that failed to register are skipped, and nulling each one keeps a second pass from
  // unregistering it twice.
  for (HDEVNOTIFY* handle : {&m_hUsbNotify, &m_hDiskNotify}) {
    if (*handle) UnregisterDeviceNotification(*handle);
    *handle = nullptr;
  }
  for (UINT timer : {kMarqueeTimer, kTreeUpTimer, kTreeDownTimer, kListUpTimer, kListDownTimer}) KillTimer(hWnd, timer);
  return CEkFrameWnd::OnDestroy(hWnd, message, wParam, lParam);
}

LRESULT CDlgFileBrowser::OnPaint(HWND hWnd, UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps{};
  // BeginPaint and EndPaint run even when there is nothing to draw; without them the window would
  // stay invalid and WM_PAINT would keep coming.
  HDC hDC = BeginPaint(hWnd, &ps);
  if (hDC && m_pShown) {
    RECT rc{};
    GetClientRect(hWnd, &rc);
    HBRUSH brush = CreateSolidBrush(kBackground);
    FillRect(hDC, &rc, brush);
    DeleteObject(brush);
    m_pShown->Draw(hWnd, hDC);
  }
  EndPaint(hWnd, &ps);
  return 0;
}

LRESULT CDlgFileBrowser::OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_pTree) return CEkFrameWnd::OnTimer(hWnd, message, wParam, lParam);
  switch (wParam) {
    case kMarqueeTimer: {
      // A hidden panel has nothing to scroll; the timer keeps running (once a second) so that showing it
      // needs no restart.
      BOOL scrolls = FALSE;
      if (IsWindowVisible(hWnd)) {
        const int node = m_pTree->GetCursor();
        // Only the cursor row of each pane is redrawn, and only when its text scrolls, so an idle
        // panel costs no drawing.
        if (node >= 0 && m_pTree->CursorTextScrolls(hWnd, node)) {
          m_pTree->DrawRow(hWnd, nullptr, node);
          scrolls = TRUE;
        }
        const int row = m_pList->GetCursor();
        if (row >= 0 && m_pList->CursorTextScrolls(hWnd, row)) {
          m_pList->DrawRow(hWnd, nullptr, row);
          scrolls = TRUE;
        }
      }
      m_marqueeTimer.Ticked(hWnd, scrolls);
      return 0;
    }
    case kTreeUpTimer:
    case kTreeDownTimer:
    case kListUpTimer:
    case kListDownTimer:
      // A tick of a button that is no longer repeating (its kill raced a queued tick) does nothing.
      if (!m_pRepeating || RepeatTimerOf(m_pRepeating) != wParam) return 0;
      // The delay is counted in ticks. With a delay of 3, ticks one to three only count down to 0
      // and the fourth is the first to scroll; after that every tick scrolls a page.
      if (m_iRepeatDelay > 0) {
        --m_iRepeatDelay;
      } else {
        ScrollPage(hWnd, m_pRepeating);
      }
      return 0;
    default:
      return CEkFrameWnd::OnTimer(hWnd, message, wParam, lParam);
  }
}

// --- Scroll buttons ---------------------------------------------------------------------------------------

BOOL CDlgFileBrowser::IsScrollButton(const CEkEasyWnd* widget) const {
  return widget && (widget == m_pTreeUp || widget == m_pTreeDown || widget == m_pListUp || widget == m_pListDown);
}

// Anything that is not one of the first three buttons yields the list-down timer, so callers check
// IsScrollButton first or pass m_pRepeating, which only ever holds a scroll button.
UINT CDlgFileBrowser::RepeatTimerOf(const CEkEasyWnd* button) const {
  if (button == m_pTreeUp) return kTreeUpTimer;
  if (button == m_pTreeDown) return kTreeDownTimer;
  if (button == m_pListUp) return kListUpTimer;
  return kListDownTimer;
}

void CDlgFileBrowser::ScrollPage(HWND hWnd, const CEkEasyWnd* button) {
  if (button == m_pTreeUp) m_pTree->PageUp(hWnd, nullptr);
  else if (button == m_pTreeDown) m_pTree->PageDown(hWnd, nullptr);
  else if (button == m_pListUp) m_pList->PageUp(hWnd, nullptr);
  else if (button == m_pListDown) m_pList->PageDown(hWnd, nullptr);
}

// Ends the repeat for good, dropping the delay left. OnMouseMove does not use it when the pointer
// leaves the button, because there the delay must survive.
void CDlgFileBrowser::StopRepeat(HWND hWnd) {
  if (m_pRepeating) KillTimer(hWnd, RepeatTimerOf(m_pRepeating));
  m_pRepeating = nullptr;
  m_iRepeatDelay = 0;
}

LRESULT CDlgFileBrowser::OnLButtonDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read before the base class handles the press, since afterwards a first press could not be told
  // from a second one.
  const int stateBefore = GetStatics().mouseState;
  CEkFrameWnd::OnLButtonDown(hWnd, message, wParam, lParam);
  // A second press while one is held is ignored by the pattern; so is its scrolling.
  if (stateBefore != 0 || !IsScrollButton(m_pPressed)) return 0;
  StopRepeat(hWnd);
  // The first page scrolls at once on the press; the timer only adds the repeats, after the delay.
  ScrollPage(hWnd, m_pPressed);
  m_pRepeating = m_pPressed;
  m_iRepeatDelay = kRepeatDelay;
  SetTimer(hWnd, RepeatTimerOf(m_pRepeating), kRepeatMs, nullptr);
  return 0;
}

LRESULT CDlgFileBrowser::OnMouseMove(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CEkFrameWnd::OnMouseMove(hWnd, message, wParam, lParam);
  if (!GetStatics().mouseState || !IsScrollButton(m_pPressed)) return 0;
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const RECT& rc = m_pPressed->m_rcAbs;
  // The right and bottom edges are outside: a button at 364 with width 36 covers 364 to 399.
  const BOOL over = p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom;
  const UINT timer = RepeatTimerOf(m_pPressed);
  if (!over && m_pRepeating) {
    // The delay left is kept for the finger's return.
    KillTimer(hWnd, timer);
    m_pRepeating = nullptr;
  } else if (over && !m_pRepeating) {
    m_pRepeating = m_pPressed;
    SetTimer(hWnd, timer, kRepeatMs, nullptr);
  }
  return 0;
}

LRESULT CDlgFileBrowser::OnLButtonUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Uses m_pRepeating rather than m_pPressed, so it is also right when the pointer was dragged off
  // the button and no timer is running.
  StopRepeat(hWnd);
  return CEkFrameWnd::OnLButtonUp(hWnd, message, wParam, lParam);
}

LRESULT CDlgFileBrowser::OnKillFocus(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // With the focus gone the release may never arrive here, and the list would go on scrolling by
  // itself.
  StopRepeat(hWnd);
  return CEkFrameWnd::OnKillFocus(hWnd, message, wParam, lParam);
}

// --- Keys and devices -------------------------------------------------------------------------------------

LRESULT CDlgFileBrowser::OnKeyDown(HWND, UINT, WPARAM wParam, LPARAM) {
  // Only Esc means something here; no key is passed on to the movie frame.
  s_heldKey = static_cast<UINT>(wParam);
  return 0;
}

LRESULT CDlgFileBrowser::OnKeyUp(HWND, UINT, WPARAM wParam, LPARAM) {
  // A key counts only if its press was the last one seen here. Esc pressed in another window and
  // released in this one does nothing, nor does Esc released after a second key went down.
  if (s_heldKey != static_cast<UINT>(wParam)) return 0;
  s_heldKey = 0;
  if (wParam == VK_ESCAPE) CloseToPlayList();
  return 0;
}

LRESULT CDlgFileBrowser::OnDeviceChange(HWND hWnd, UINT, WPARAM wParam, LPARAM lParam) {
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
  // Some device messages carry no data, so lParam may be zero.
  if (!header || !m_pTree) return 0;
  // A drive arrives with a volume broadcast and leaves with the disk interface's removal; each change is
  // acted on once.
  const BOOL arrived = wParam == DBT_DEVICEARRIVAL && header->dbch_devicetype == DBT_DEVTYP_VOLUME;
  const BOOL removed = wParam == DBT_DEVICEREMOVECOMPLETE && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE;
  // Before the first opening there is nothing to rebuild: the opening reads the drives as they are then.
  if ((arrived || removed) && m_bRootFilled) RebuildRoot(hWnd);
  return 0;
}

void CDlgFileBrowser::RebuildRoot(HWND hWnd) {
  RebuildTreeRoot(*m_pNodes, m_pDesktop);
  // The cursor node is fetched after the rebuild, because a pointer taken earlier could belong to
  // a node that is gone. The list then shows that node's content.
  ListNode(hWnd, m_pTree->GetCursorNode());
  m_pTree->Draw(hWnd, nullptr);
}

// --- Buttons ----------------------------------------------------------------------------------------------

void CDlgFileBrowser::OnClick(HWND hWnd, UINT message, int x, int y) {
  CEkEasyWnd* pressed = m_pPressed;
  if (!pressed || !m_pTree) return;
  if (pressed == m_pClose) {
    CloseToPlayList();
  } else if (pressed == m_pUp) {
    GoUp(hWnd);
  } else if (pressed == m_pMarkAll || pressed == m_pMarkNone) {
    MarkAllRows(hWnd, pressed == m_pMarkAll);
  } else if (pressed == m_pSortDown || pressed == m_pSortUp) {
    // Pressing the sort-up button asks for ascending order, the sort-down button for descending.
    SortRows(hWnd, pressed == m_pSortUp);
  } else if (pressed == m_pAdd) {
    AddMarkedRows();
  } else if (pressed == m_pTree) {
    ClickTree(hWnd, message, x, y);
  } else if (pressed == m_pList) {
    ClickList(hWnd, message, x, y);
  }
}

// Without a play list panel this just hides the browser. Otherwise the focus moves along, so that
// keys go to the panel now shown.
void CDlgFileBrowser::ShowPlayList() {
  Show(FALSE, 1, HWND_NOTOPMOST);
  if (!m_pPlayList) return;
  m_pPlayList->SetReopenFlag(1);
  m_pPlayList->Show(TRUE, 1, HWND_NOTOPMOST);
  if (m_pPlayList->m_hWnd) SetFocus(m_pPlayList->m_hWnd);
}

// Way out for the close button and Esc. Unlike adding, it leaves the check marks alone.
void CDlgFileBrowser::CloseToPlayList() { ShowPlayList(); }

// Selects the cursor node's parent and lists it. On a node directly below the desktop, or with no
// cursor, the button does nothing.
void CDlgFileBrowser::GoUp(HWND hWnd) {
  CEkEasyTree::Node* node = m_pTree->GetCursorNode();
  CEkEasyTree::Node* parent = node ? node->m_pParent : nullptr;
  // Folders, drives and the computer hold a path; the desktop at the top holds none and is not gone up to.
  if (!parent || !CFolderTreeNodes::NodePath(parent)) return;
  SelectAndList(hWnd, parent);
}

// Folder and drive rows are marked as well, so a following add walks everything below them.
void CDlgFileBrowser::MarkAllRows(HWND hWnd, BOOL mark) {
  for (int row = 0; row < m_pList->GetCount(); ++row) m_pList->SetItemCheck(row, mark);
  m_pList->Draw(hWnd, nullptr);
}

// Sorts folders and media files separately, so the two never mix; rows of other kinds, such as
// drives, keep their places.
void CDlgFileBrowser::SortRows(HWND hWnd, BOOL ascending) {
  const int count = m_pList->GetCount();
  // The root view keeps the documents and computer rows on top, as its listing puts them.
  const int first = m_pTree->GetCursorNode() == m_pDesktop ? 2 : 0;
  for (int kind : {kRowKindFolder, kRowKindMedia}) {
    // Finds the first and last row of the kind and sorts that stretch, which relies on rows of one
    // kind standing together. With folders in rows 2 to 4 and files in 5 to 9, the calls cover 2
    // to 4 and then 5 to 9.
    int from = -1, to = -1;
    for (int row = first; row < count; ++row) {
      if (m_pList->GetItemIcon(row) != kind) continue;
      if (from < 0) from = row;
      to = row;
    }
    if (from >= 0) m_pList->SortItems(ascending, from, to);
  }
  // The button left showing is the one for the opposite order, so pressing the same spot again
  // reverses the list.
  m_pSortDown->m_bShow = ascending;
  m_pSortUp->m_bShow = !ascending;
  m_pList->Draw(hWnd, nullptr);
  m_pSortDown->Draw(hWnd, nullptr);
  m_pSortUp->Draw(hWnd, nullptr);
}

void CDlgFileBrowser::AddMarkedRows() {
  if (!m_pTree->GetCursorNode() || !m_pPlayList) return;
  int marked = 0;
  for (int row = 0; row < m_pList->GetCount(); ++row) marked += m_pList->GetItemCheck(row) ? 1 : 0;
  // With nothing marked the panel stays open and the play list is untouched.
  if (marked == 0) return;

  PlayListStore& store = m_pPlayList->Store();
  // The walk goes on past what the list can take, up to another list's worth, so that the store can say how
  // many files it left out.
  const int room = 2 * CPlayList::kCapacity - store.GetCurrent().GetCount();
  std::vector<PlayListFile> batch;
  for (int row = 0; row < m_pList->GetCount() && static_cast<int>(batch.size()) < room; ++row) {
    if (!m_pList->GetItemCheck(row)) continue;
    PlayListFile file;
    const std::u16string* path = CBrowserListRows::RowPath(*m_pList, row);
    // A media row that yields no file is passed over; the kind test in the next branch keeps it
    // from being walked like a folder.
    if (MediaFileOfRow(row, file)) {
      batch.push_back(file);
    } else if (path && m_pList->GetItemIcon(row) != kRowKindMedia) {
      // A drive or folder is walked; the computer row (empty path) walks every drive.
      CollectFolder(*path, batch, room);
    }
  }
  // The whole batch goes in with one call, in row order, so the store sees the full number at
  // once.
  store.AppendEntries(batch);
  // Otherwise the same rows would still be marked at the next opening and be added a second time.
  ClearMarks();
  if (m_pControlBar) m_pControlBar->Show(FALSE, 1, HWND_NOTOPMOST);
  ShowPlayList();
}

// Does not redraw, unlike MarkAllRows; its caller AddMarkedRows hides the panel straight
// afterwards.
void CDlgFileBrowser::ClearMarks() {
  for (int row = 0; row < m_pList->GetCount(); ++row) m_pList->SetItemCheck(row, FALSE);
}
