/*
 * Fills a frame with a folder tree, a long list and their page buttons, and turns clicks into
 * cursor moves, folding, check marks and paging. Build creates the widgets and then loads the
 * sample data through the member pointers; Layout divides the frame between them, and OnClick
 * picks the handler by the pressed widget. A timer that runs from OnCreate to OnDestroy redraws
 * the cursor rows whose text is too wide. Clear nulls the pointers, and both Layout and OnTimer
 * take a null m_pTree to mean that no widgets exist.
 */
#include "tests/toolkit/SamplePanel.h"

#include "platform/base/WideText.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Messages.h"
#include "toolkit/ScreenUtil.h"

#include <string>

namespace {

constexpr COLORREF kRowText = RGB(198, 198, 198);
constexpr COLORREF kRowBack = RGB(26, 26, 26);
constexpr COLORREF kLine = RGB(54, 54, 54);
constexpr COLORREF kCursorText = RGB(233, 233, 233);
constexpr COLORREF kCursorBack = RGB(45, 94, 172);

HBITMAP Skin(int id) { return LoadBitmap(nullptr, id); }

// Takes two consecutive ids, so the callers step by two: 16016 also uses 16017.
CEkEasyButton* PageButton(int id) { return new CEkEasyButton(Skin(id), Skin(id + 1), nullptr); }

}  // namespace

LRESULT CSamplePanel::OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CEkFrameWnd::OnCreate(hWnd, message, wParam, lParam);
  SetTimer(hWnd, kMarqueeTimer, 500, nullptr);
  return result;
}

LRESULT CSamplePanel::OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stopped before the base class handles the destruction, so the timer does not outlast the
  // window's own clean-up.
  KillTimer(hWnd, kMarqueeTimer);
  return CEkFrameWnd::OnDestroy(hWnd, message, wParam, lParam);
}

LRESULT CSamplePanel::OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Timers with other ids belong to the base class and must reach it. The null check on m_pTree
  // covers m_pList as well, because Clear nulls both.
  if (wParam != kMarqueeTimer || !m_pTree) return CEkFrameWnd::OnTimer(hWnd, message, wParam, lParam);
  // Only rows whose text is wider than its cell are drawn again, one character further on.
  const int node = m_pTree->GetCursor();
  if (m_pTree->CursorTextScrolls(hWnd, node)) m_pTree->DrawRow(hWnd, nullptr, node);
  const int row = m_pList->GetCursor();
  if (m_pList->CursorTextScrolls(hWnd, row)) m_pList->DrawRow(hWnd, nullptr, row);
  return 0;
}

void CSamplePanel::Build(HWND hWnd) {
  CEkFrameWnd::Build(hWnd);
  // The root is a framed box in the row colour, so nothing the widgets leave open shows through.
  auto* root = static_cast<CEkEasyIcon*>(m_pRoot.get());
  root->m_nBorder = 1;
  root->m_crFore = root->m_crBack = kRowBack;
  m_pBarLeft = static_cast<CEkEasyIcon*>(root->AddChild(new CEkEasyIcon(Skin(16000))));
  m_pBarRight = static_cast<CEkEasyIcon*>(root->AddChild(new CEkEasyIcon(Skin(16001))));
  m_pTree = static_cast<CEkEasyTree*>(root->AddChild(new CEkEasyTree()));
  m_pList = static_cast<CEkEasyList*>(root->AddChild(new CEkEasyList()));
  m_pTreeUp = static_cast<CEkEasyButton*>(root->AddChild(PageButton(16016)));
  m_pTreeDown = static_cast<CEkEasyButton*>(root->AddChild(PageButton(16018)));
  m_pListUp = static_cast<CEkEasyButton*>(root->AddChild(PageButton(16020)));
  m_pListDown = static_cast<CEkEasyButton*>(root->AddChild(PageButton(16022)));
  // These two write through m_pTree and m_pList, so they must come after the AddChild calls above.
  BuildTree();
  BuildList();
}

void CSamplePanel::BuildTree() {
  CEkEasyTree& tree = *m_pTree;
  tree.m_hFont = CreatePointFont(u"", 14, 400, 0, 0, 1);
  tree.SetRowColors(kRowText, kRowBack);
  tree.SetCursorColors(kCursorText, kCursorBack);
  tree.m_nRowHeight = 36;
  tree.m_hBmpCollapsed = Skin(10001), tree.m_hBmpCollapsedMask = Skin(10002);
  tree.m_hBmpExpanded = Skin(10003), tree.m_hBmpExpandedMask = Skin(10004);
  tree.m_hBmpClosed = Skin(10005), tree.m_hBmpClosedMask = Skin(10006);
  tree.m_hBmpOpen = Skin(10007), tree.m_hBmpOpenMask = Skin(10008);

  using Node = CEkEasyTree::Node;
  Node* docs = tree.InsertNode(nullptr, u"\uBB38\uC11C Documents", 1);
  Node* music = tree.InsertNode(docs, u"Music \u97F3\u697D", 1);
  tree.InsertNode(music, u"Albums", 0);
  // Long enough to overflow the tree, which is 260 pixels wide in an 800-pixel panel, so that the
  // marquee has a text to scroll.
  Node* live = tree.InsertNode(music, u"Live recordings from the summer tour, Seoul \uC11C\uC6B8 and Tokyo \u6771\u4EAC", 0);
  tree.InsertNode(music, u"K-pop \uCF00\uC774\uD31D", 0);
  Node* pictures = tree.InsertNode(docs, u"Pictures", 1);
  tree.InsertNode(pictures, u"2024", 0);
  tree.InsertNode(docs, u"Empty folder", 0);
  Node* computer = tree.InsertNode(nullptr, u"Computer", 1);
  tree.InsertNode(computer, u"DATA (D:)", 1);
  tree.InsertNode(computer, u"(E:)", 1);
  tree.InsertNode(nullptr, u"\uBC14\uD0D5 \uD654\uBA74 Desktop", 0);
  // With these two open, nine rows show: Documents, Music and its three children, Pictures, Empty
  // folder, Computer and Desktop. The cursor node is row 3. Pictures stays closed, so opening it
  // adds one row. The tests count on these numbers.
  tree.ExpandNode(docs);
  tree.ExpandNode(music);
  tree.SetCursorNode(nullptr, nullptr, live, 0);
}

void CSamplePanel::BuildList() {
  CEkEasyList& list = *m_pList;
  list.m_hFont = CreatePointFont(u"", 14, 400, 0, 0, 1);
  list.SetHeaderColors(RGB(189, 190, 193), RGB(115, 23, 152));
  list.SetRowColors(kRowText, kRowBack, kLine);
  list.SetCursorColors(kCursorText, kCursorBack);
  list.m_bGridMode = 1;
  list.m_nHeaderHeight = 30;
  list.m_nRowHeight = 36;
  list.m_bMarkerColumn = 1;
  list.m_hBmpMarker = Skin(10017), list.m_hBmpMarkerMask = Skin(10018);
  list.m_bCheckColumn = 1;
  list.m_hBmpUnchecked = Skin(10009), list.m_hBmpUncheckedMask = Skin(10010);
  list.m_hBmpChecked = Skin(10011), list.m_hBmpCheckedMask = Skin(10012);
  // Rows refer to icons by the order of these calls, counted from 0, so the loop below uses 1 for
  // folders and 2 for media files.
  list.AddIcon(Skin(10013), Skin(10014));  // drive
  list.AddIcon(Skin(10013), Skin(10014));  // folder
  list.AddIcon(Skin(10015), Skin(10016));  // media file
  // The width is provisional, as Layout sets the column to the width of the list.
  list.InsertColumn(0, 266, 0, u"Name \uC774\uB984 \u540D\u524D");

  const char16_t* titles[] = {u"\uB178\uB798 \uC81C\uBAA9", u"\u6B4C\u306E\u30BF\u30A4\u30C8\u30EB", u"Morning walk",
                              u"\uBC24\uD558\uB298 Night sky", u"\u6D77\u8FBA\u306E\u753A Seaside town"};
  for (int i = 0; i < kListRows; ++i) {
    std::u16string name;
    int icon = 2;
    if (i < 2) {
      name = i == 0 ? u"Albums" : u"Live recordings";
      icon = 1;
    } else {
      std::string number = std::to_string(i);
      // Pads to four digits: 7 becomes "0007", and the row reads "0007 Morning walk.mp3". The
      // subtraction is unsigned and would wrap for a five-digit index, so kListRows must not
      // exceed 10000.
      number.insert(0, 4 - number.size(), '0');
      name = kestu::Utf8ToWide(number) + u" " + titles[i % 5] + u".mp3";
    }
    // Row 3 is where the cursor is put below, so it gets a name too wide for its cell and scrolls.
    if (i == 3) name = u"0003 \uC5EC\uB984 \uCD95\uC81C \uB77C\uC774\uBE0C \u590F\u796D\u308A\u30E9\u30A4\u30D6 extended festival edition.mp3";
    list.InsertItem(-1, name.c_str());
    list.SetItemIcon(i, icon);
  }
  list.SetItemCheck(1, 1);
  list.SetItemCheck(5, 1);
  // The mark and the cursor sit on different rows so that each way of drawing a row can be seen by
  // itself.
  list.SetMark(nullptr, nullptr, 2, 0);
  list.SetCursor(nullptr, nullptr, 3, 0);
}

void CSamplePanel::Clear() {
  m_pTree = nullptr;
  m_pList = nullptr;
  m_pTreeUp = m_pTreeDown = m_pListUp = m_pListDown = nullptr;
  m_pBarLeft = m_pBarRight = nullptr;
  CEkFrameWnd::Clear();
}

void CSamplePanel::Layout(int width, int height) {
  if (!m_pTree) return;
  // For 800 x 480, t is 320 and m is 211. The tree covers x 12 to 272 with its buttons at 284 to
  // 320, and the list covers 332 to 740 with its buttons at 752 to 788. Each pair of buttons meets
  // at y 211, and the bars fill the lowest 57 rows. SamplePanelTest has these positions written in
  // as numbers.
  const int t = 4 * width / 10, m = (height - 57) / 2;
  m_pTree->Move(12, 0, t - 60, height - 57);
  m_pList->Move(t + 12, 0, width - t - 72, height - 57);
  m_pList->SetColumnWidth(0, width - t - 72);
  m_pTreeUp->Move(t - 36, m - 100, 36, 100);
  m_pTreeDown->Move(t - 36, m, 36, 100);
  m_pListUp->Move(width - 48, m - 100, 36, 100);
  m_pListDown->Move(width - 48, m, 36, 100);
  m_pBarLeft->Move(0, height - 57, width - 150, 57);
  m_pBarRight->Move(width - 150, height - 57, 150, 57);
}

// The message is passed on for the list alone, because a double tap has a meaning of its own
// there.
void CSamplePanel::OnClick(HWND hWnd, UINT message, int x, int y) {
  if (m_pPressed == m_pTree) {
    ClickTree(hWnd, x, y);
  } else if (m_pPressed == m_pList) {
    ClickList(hWnd, message, x, y);
  } else if (m_pPressed == m_pTreeUp) {
    m_pTree->PageUp(hWnd, nullptr);
  } else if (m_pPressed == m_pTreeDown) {
    m_pTree->PageDown(hWnd, nullptr);
  } else if (m_pPressed == m_pListUp) {
    m_pList->PageUp(hWnd, nullptr);
  } else if (m_pPressed == m_pListDown) {
    m_pList->PageDown(hWnd, nullptr);
  }
}

void CSamplePanel::ClickTree(HWND hWnd, int x, int y) {
  // The glyph is tried before the row, so folding a folder does not also select it. A glyph hit on
  // a node without children falls through and selects the row.
  if (CEkEasyTree::Node* node = m_pTree->HitGlyph(x, y); node && node->m_pChild) {
    // A zero result from ExpandNode is taken to mean that the folder was already open, which makes
    // the tap a toggle.
    if (!m_pTree->ExpandNode(node)) m_pTree->CollapseNode(node);
    m_pTree->Draw(hWnd, nullptr);
    return;
  }
  const int index = m_pTree->HitNode(x, y);
  if (index >= 0) m_pTree->SetCursor(hWnd, nullptr, index, 1);
}

void CSamplePanel::ClickList(HWND hWnd, UINT message, int x, int y) {
  // A tap on the row's prefix toggles its check and returns, leaving the cursor and the mark where
  // they were.
  if (const int row = m_pList->HitPrefix(x, y); row >= 0) {
    m_pList->ToggleItemCheck(row);
    m_pList->DrawRow(hWnd, nullptr, row);
    return;
  }
  // The first tap of a pair moves the cursor here, so the second finds its row already current and
  // sets the mark. If the second tap lands on another row, it just moves the cursor.
  const int row = m_pList->HitRow(x, y);
  if (row < 0) return;
  // A second tap on the cursor row marks it as the playing row, as the play lists do.
  if (message == WM_LBUTTONDBLCLK && row == m_pList->GetCursor())
    m_pList->SetMark(hWnd, nullptr, row, 1);
  else
    m_pList->SetCursor(hWnd, nullptr, row, 1);
}
