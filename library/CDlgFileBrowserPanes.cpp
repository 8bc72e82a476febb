// The file browser's two panes: taps on the folder tree and on the list, and what they list, open and play.
#include "library/CDlgFileBrowser.h"

#include "library/CDlgPlayList.h"
#include "library/DriveScan.h"
#include "library/FolderListing.h"
#include "library/FolderTree.h"
#include "library/MediaTypes.h"
#include "library/ShellFolders.h"
#include "platform/win/Messages.h"

using Node = CEkEasyTree::Node;

namespace {

// Children are matched by their exact names: on Linux "Music" and "music" are two folders.
Node* ChildNamed(Node* parent, const WCHAR* text) {
  Node* first = parent ? parent->m_pChild : nullptr;
  if (!first || !text) return nullptr;
  Node* child = first;
  do {
    if (std::u16string_view(child->m_pszText) == std::u16string_view(text)) return child;
    child = child->m_pNext;
  } while (child != first);
  return nullptr;
}

}  // namespace

void CDlgFileBrowser::ListNode(HWND hWnd, Node* pNode) {
  if (!pNode) return;
  ListFolder(*m_pRows, CFolderTreeNodes::NodePath(pNode), TRUE, IsAscending());
  m_pList->Draw(hWnd, nullptr);
}

void CDlgFileBrowser::SelectAndList(HWND hWnd, Node* pNode) {
  m_pTree->SetCursorNode(hWnd, nullptr, pNode, TRUE);
  ListNode(hWnd, pNode);
}

void CDlgFileBrowser::OpenNode(Node* pNode) {
  if (pNode != m_pDesktop) {
    // Each opening reads the folder again: folders made since appear, vanished ones go.
    ExpandTreeNode(*m_pNodes, pNode, TRUE, TRUE);
    return;
  }
  // The desktop's own rows (documents, the computer) come first; only folders made since are added.
  const ShellFolder desktop = DesktopFolder();
  if (!desktop.m_strPath.empty()) ExpandFolderNode(*m_pNodes, pNode, desktop.m_strPath, FALSE, FALSE);
  m_pTree->ExpandNode(pNode);
}

void CDlgFileBrowser::FocusPane(HWND hWnd, int pane) {
  if (m_iFocusedPane == pane) return;
  m_iFocusedPane = pane;
  m_pTree->m_bHideCursor = pane == 1;
  m_pList->m_bHideCursor = pane == 0;
  if (m_pTree->GetCursor() >= 0) m_pTree->DrawRow(hWnd, nullptr, m_pTree->GetCursor());
  if (m_pList->GetCursor() >= 0) m_pList->DrawRow(hWnd, nullptr, m_pList->GetCursor());
}

void CDlgFileBrowser::ClickTree(HWND hWnd, UINT message, int x, int y) {
  FocusPane(hWnd, 0);
  Node* tapped = nullptr;
  if (Node* glyph = m_pTree->HitGlyph(x, y)) {
    if (glyph->m_pChild) {
      Node* before = m_pTree->GetCursorNode();
      if (m_pTree->IsExpanded(glyph))
        m_pTree->CollapseNode(glyph);
      else
        OpenNode(glyph);
      m_pTree->Draw(hWnd, nullptr);
      // Closing a node over the selection selects the node itself.
      Node* after = m_pTree->GetCursorNode();
      if (after != before) ListNode(hWnd, after);
      return;
    }
    if (glyph->m_bExpandable) {
      OpenNode(glyph);
      m_pTree->Draw(hWnd, nullptr);
      return;
    }
    // A node that cannot open is a tap on the node.
    tapped = glyph;
  }
  if (!tapped) tapped = m_pTree->GetNodeAt(m_pTree->HitNode(x, y));
  Node* selected = m_pTree->GetCursorNode();
  if (!tapped) tapped = selected;
  if (!tapped) return;
  if (tapped != selected) {
    SelectAndList(hWnd, tapped);
    return;
  }
  if (message != WM_LBUTTONDBLCLK) return;
  if (tapped->m_pChild && m_pTree->IsExpanded(tapped))
    m_pTree->CollapseNode(tapped);
  else if (tapped->m_pChild || tapped->m_bExpandable)
    OpenNode(tapped);
  m_pTree->Draw(hWnd, nullptr);
}

void CDlgFileBrowser::ClickList(HWND hWnd, UINT message, int x, int y) {
  FocusPane(hWnd, 1);
  // The tick box and the row's icon beside it: a box of 16 pixels alone is hard to hit with a finger.
  const int box = m_pList->HitPrefix(x, y);
  if (box >= 0) {
    m_pList->ToggleItemCheck(box);
    m_pList->SetCursor(hWnd, nullptr, box, TRUE);
    m_pList->DrawRow(hWnd, nullptr, box);
    return;
  }
  int row = m_pList->HitRow(x, y);
  if (row < 0) row = m_pList->GetCursor();
  if (row < 0) return;
  if (message == WM_LBUTTONDBLCLK && row == m_pList->GetCursor()) {
    if (m_pList->GetItemIcon(row) != kRowKindMedia && OpenFolderRow(hWnd, row)) return;
    PlayFromRow(row);
    return;
  }
  m_pList->SetCursor(hWnd, nullptr, row, TRUE);
}

BOOL CDlgFileBrowser::OpenFolderRow(HWND hWnd, int row) {
  Node* selected = m_pTree->GetCursorNode();
  WCHAR* const* texts = m_pList->GetItemTexts(row);
  if (!selected || !texts) return FALSE;
  const std::u16string text = texts[0] ? texts[0] : u"";
  Node* child = m_pTree->IsExpanded(selected) ? ChildNamed(selected, text.c_str()) : nullptr;
  if (!child) {
    // The node has not been read yet, or the folder was made after it was.
    OpenNode(selected);
    child = ChildNamed(selected, text.c_str());
  }
  m_pTree->ExpandNode(selected);
  if (!child) {
    m_pTree->Draw(hWnd, nullptr);
    return FALSE;
  }
  SelectAndList(hWnd, child);
  m_pTree->Draw(hWnd, nullptr);
  return TRUE;
}

BOOL CDlgFileBrowser::MediaFileOfRow(int row, PlayListFile& file) const {
  WCHAR* const* texts = m_pList->GetItemTexts(row);
  const std::u16string* path = CBrowserListRows::RowPath(*m_pList, row);
  if (m_pList->GetItemIcon(row) != kRowKindMedia || !texts || !texts[0] || !path || path->empty()) return FALSE;
  if (!FindMediaType(texts[0])) return FALSE;
  file.m_strPath = *path;
  file.m_strName = texts[0];
  return TRUE;
}

void CDlgFileBrowser::PlayFromRow(int row) {
  if (!m_pPlayList) return;
  std::vector<PlayListFile> batch;
  int playing = -1;
  for (int r = 0; r < m_pList->GetCount(); ++r) {
    PlayListFile file;
    if (!MediaFileOfRow(r, file)) continue;
    if (r == row) playing = static_cast<int>(batch.size());
    batch.push_back(std::move(file));
  }
  // The entry playing now keeps its position, as when a play list row is chosen; the mark moves below.
  if (g_playbackFrames && g_playbackFrames->IsMediaOpen()) m_pPlayList->StopAndRemember(TRUE, FALSE);
  PlayListStore& store = m_pPlayList->Store();
  const int before = store.GetCurrent().GetCount();
  int playRow = store.AppendEntries(batch, playing);
  // From a folder row the first file added plays; nothing plays when nothing was added.
  if (playing < 0 && store.GetCurrent().GetCount() > before) playRow = store.GetCurrent().GetCursor();
  if (playRow >= 0) store.SetCursor(playRow);
  ClearMarks();
  ShowPlayList();
  if (playRow >= 0) m_pPlayList->PlayEntry(playRow, -1);
}
