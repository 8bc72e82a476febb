/*
 * Keeps a tree of heap nodes and, beside it, a flat array of the nodes currently on display, which
 * drawing, hit tests, the cursor and the mark all index by row. Siblings form a closed ring whose
 * first member the parent points at, and a non-null m_pExpanded is what makes a node open.
 * Inserting, deleting, expanding, collapsing and sorting change the links and then patch the
 * array, so that a displayed node's m_nIndex equals its row and a hidden one's is -1. Layout turns
 * the rectangle into slots, and slot k shows row m_nTop + k.
 */
#include "toolkit/CEkEasyTree.h"

#include "platform/base/TextCompare.h"
#include "platform/gdi/Gdi.h"
#include "platform/base/WideText.h"
#include "toolkit/TextCopy.h"

#include <algorithm>
#include <set>

namespace {

using Node = CEkEasyTree::Node;

// The node after cur in a depth-first walk below top; descends only where descend(node) allows.
template <class Descend>
Node* NextInWalk(Node* cur, const Node* top, Descend descend) {
  // Goes down first, then to the next sibling, then up until an ancestor has one. The sibling ring
  // never ends in null, so a next pointer equal to the parent's first child means the last sibling
  // was reached. The climb stops at top, whose own siblings are therefore never visited.
  if (cur->m_pChild && descend(cur)) return cur->m_pChild;
  while (cur != top) {
    Node* parent = cur->m_pParent;
    if (cur->m_pNext != parent->m_pChild) return cur->m_pNext;
    cur = parent;
  }
  return nullptr;
}

}  // namespace

// The root is a member, never a row. Its depth and index of -1 let the ordinary formulas serve it:
// its children get depth 0, and the first row goes in at -1 + 1 = 0.
CEkEasyTree::CEkEasyTree()
    : m_hBmpCollapsed(nullptr),
      m_hBmpCollapsedMask(nullptr),
      m_hBmpExpanded(nullptr),
      m_hBmpExpandedMask(nullptr),
      m_hBmpClosed(nullptr),
      m_hBmpClosedMask(nullptr),
      m_hBmpOpen(nullptr),
      m_hBmpOpenMask(nullptr),
      m_pfnRelease(nullptr),
      m_root{-1, -1, 0, CopyWideText(u""), 0, nullptr, nullptr, nullptr, &m_root, &m_root},
      m_nIndent(0),
      m_nIconWidth(0) {
  m_visible.reserve(kMaxVisible);
}

CEkEasyTree::~CEkEasyTree() {
  DeleteAllNodes();
  // The release callback also runs for the root, after all other nodes are gone, so it must cope
  // with a node that was never inserted. Only the root's text is freed here, since the node itself
  // is part of this object.
  if (m_pfnRelease) m_pfnRelease(&m_root);
  delete[] m_root.m_pszText;
  // The same bitmap may have been handed over for two roles; delete each handle once.
  std::set<HGDIOBJ> owned{m_hBmpCollapsed, m_hBmpCollapsedMask, m_hBmpExpanded, m_hBmpExpandedMask,
                          m_hBmpClosed,    m_hBmpClosedMask,    m_hBmpOpen,     m_hBmpOpenMask};
  for (HGDIOBJ object : owned)
    if (object) DeleteObject(object);
}

void CEkEasyTree::SetRowColors(COLORREF crText, COLORREF crBack) {
  m_crRowText = crText;
  ReplaceBrush(m_hbrRow, crBack);
}

BOOL CEkEasyTree::IsExpanded(const Node* pNode) const {
  return pNode == nullptr || pNode == &m_root || pNode->m_pExpanded != nullptr;
}

BOOL CEkEasyTree::IsShownNode(const Node* pNode) const { return pNode && pNode != &m_root && pNode->m_nIndex >= 0; }

// Returns the row just past the node's displayed descendants, relying on the depth-first order of
// the array: the subtree ends at the first row that is not deeper. With depths 0 1 2 1 0, the end
// for row 1 is 3 and for row 0 is 4. Apart from the root, the node must be displayed, as its
// m_nIndex is the starting point.
int CEkEasyTree::SubtreeEnd(const Node* pNode) const {
  if (pNode == &m_root) return GetVisibleCount();
  int i = pNode->m_nIndex + 1;
  while (i < GetVisibleCount() && m_visible[i]->m_nDepth > pNode->m_nDepth) ++i;
  return i;
}

// Starts at the first child, so the node itself is left out, and enters only open descendants.
// Whether the node itself is open is not tested; callers see to that.
void CEkEasyTree::AppendVisibleDescendants(const Node* pNode, std::vector<Node*>& out) const {
  Node* top = const_cast<Node*>(pNode);
  if (!top->m_pChild) return;
  for (Node* n = top->m_pChild; n; n = NextInWalk(n, top, [](const Node* m) { return m->m_pExpanded != nullptr; }))
    out.push_back(n);
}

void CEkEasyTree::Renumber(int from) {
  for (int i = from; i < GetVisibleCount(); ++i) m_visible[i]->m_nIndex = i;
}

// Appends as the last child. A null parent means the root. Under a closed or hidden parent the
// node is only linked and gets its row once it is revealed.
Node* CEkEasyTree::InsertNode(Node* pParent, const WCHAR* pszText, BOOL expandable) {
  if (!pParent) pParent = &m_root;
  const BOOL shown = pParent == &m_root || (IsShownNode(pParent) && pParent->m_pExpanded);
  // Refuses before anything is allocated or linked, so a full display leaves the tree unchanged.
  if (shown && GetVisibleCount() >= kMaxVisible) return nullptr;
  // Display position: after the previous last child's visible subtree, or right below the parent.
  int position = -1;
  // Must be worked out before linking, while the first child's m_pPrev is still the old last
  // child. If that child is at row 4 and has rows 5 and 6 below it, the new node goes to row 7.
  if (shown) position = pParent->m_pChild ? SubtreeEnd(pParent->m_pChild->m_pPrev) : pParent->m_nIndex + 1;

  auto* node = new Node{pParent->m_nDepth + 1, -1, expandable ? 1 : 0, CopyWideText(pszText), 0, pParent,
                        nullptr, nullptr, nullptr, nullptr};
  node->m_pPrev = node->m_pNext = node;
  // The ring's last place lies just before the first child, so appending needs no walk along the
  // siblings.
  if (Node* first = pParent->m_pChild) {
    node->m_pPrev = first->m_pPrev;
    node->m_pNext = first;
    first->m_pPrev->m_pNext = node;
    first->m_pPrev = node;
  } else {
    pParent->m_pChild = node;
    if (pParent == &m_root) m_root.m_pExpanded = node;
  }
  if (!shown) return node;

  m_visible.insert(m_visible.begin() + position, node);
  Renumber(position);
  // The first row ever shown takes the cursor. Otherwise a row put in at or above the cursor
  // pushes it down by one, which keeps it on the same node; the mark follows the same rule but
  // stays -1 when unset.
  if (m_nCursor < 0)
    m_nCursor = 0;
  else if (position <= m_nCursor)
    ++m_nCursor;
  if (m_nMark >= 0 && position <= m_nMark) ++m_nMark;
  UpdateVisibleRows();
  return node;
}

// Takes rows first to end - 1 off the display without freeing their nodes. Removing rows 3 to 5
// moves a cursor at 7 to 4, and one at 4 to 3, the row that slid into the gap. A mark inside the
// range is dropped instead.
void CEkEasyTree::RemoveVisible(int first, int end) {
  if (end <= first) return;
  const int length = end - first;
  // Has to precede the erase, which loses the pointers through which these nodes are reached.
  for (int i = first; i < end; ++i) m_visible[i]->m_nIndex = -1;
  m_visible.erase(m_visible.begin() + first, m_visible.begin() + end);
  Renumber(first);
  const int count = GetVisibleCount();
  if (m_nCursor >= end)
    m_nCursor -= length;
  else if (m_nCursor >= first)
    m_nCursor = first;
  // When the removed rows were the last ones, the cursor falls back to the new last row, or to -1
  // when no row is left.
  if (m_nCursor >= count) m_nCursor = count - 1;
  if (m_nMark >= end)
    m_nMark -= length;
  else if (m_nMark >= first)
    m_nMark = -1;
  m_nMarquee = 0;
  ClampTop();
}

// Takes the node out of its sibling ring and leaves it a ring of one, with its own children still
// attached. It does not touch the displayed rows, so those must be removed beforehand.
void CEkEasyTree::Unlink(Node* pNode) {
  Node* parent = pNode->m_pParent;
  if (pNode->m_pNext == pNode) {
    parent->m_pChild = nullptr;
  } else {
    if (parent->m_pChild == pNode) parent->m_pChild = pNode->m_pNext;
    pNode->m_pPrev->m_pNext = pNode->m_pNext;
    pNode->m_pNext->m_pPrev = pNode->m_pPrev;
  }
  pNode->m_pPrev = pNode->m_pNext = pNode;
  // An expanded parent keeps pointing at its (new) first child; one left without children is collapsed.
  if (parent == &m_root || parent->m_pExpanded) parent->m_pExpanded = parent->m_pChild;
}

void CEkEasyTree::FreeSubtree(Node* pNode) {
  // Children before their parents, without recursion: a walk in display order, freed backwards.
  std::vector<Node*> nodes;
  // The walk enters closed nodes too, and is finished before the first delete because it reads the
  // links of nodes already passed.
  for (Node* n = pNode; n; n = NextInWalk(n, pNode, [](const Node*) { return true; })) nodes.push_back(n);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    // The callback may still read the node's text and value, but the children were freed before
    // it, so it must not follow m_pChild.
    if (m_pfnRelease) m_pfnRelease(*it);
    delete[] (*it)->m_pszText;
    delete *it;
  }
}

void CEkEasyTree::DeleteNode(Node* pNode) {
  if (!pNode || pNode == &m_root) return;
  // Rows go first: finding the end of the subtree needs the node's index and the depths of nodes
  // that FreeSubtree is about to destroy.
  if (IsShownNode(pNode)) RemoveVisible(pNode->m_nIndex, SubtreeEnd(pNode));
  Unlink(pNode);
  FreeSubtree(pNode);
}

void CEkEasyTree::DeleteChildren(Node* pNode) {
  if (!pNode) pNode = &m_root;
  // Last child first, so that each removal from the visible list shifts nothing behind it.
  while (pNode->m_pChild) DeleteNode(pNode->m_pChild->m_pPrev);
}

void CEkEasyTree::DeleteAllNodes() {
  DeleteChildren(&m_root);
  // The slots stay: they describe the widget's geometry, not its nodes.
  m_visible.clear();
  m_nVisibleRows = 0;
  m_nTop = 0;
  m_nCursor = m_nMark = -1;
  m_nMarquee = 0;
}

// Returns 0 for a node that has no children or is already open. On a hidden node only the state
// changes; its descendants get rows when the ancestors above it are opened.
BOOL CEkEasyTree::ExpandNode(Node* pNode) {
  if (!pNode || pNode == &m_root || !pNode->m_pChild || pNode->m_pExpanded) return 0;
  pNode->m_pExpanded = pNode->m_pChild;
  if (!IsShownNode(pNode)) return 1;
  std::vector<Node*> revealed;
  AppendVisibleDescendants(pNode, revealed);
  const int at = pNode->m_nIndex + 1;
  const int n = static_cast<int>(revealed.size());
  m_visible.insert(m_visible.begin() + at, revealed.begin(), revealed.end());
  Renumber(at);
  // Only rows below the node move. With the node at row 2 and three rows revealed, a cursor at 5
  // goes to 8, while one on the node stays.
  if (m_nCursor > pNode->m_nIndex) m_nCursor += n;
  if (m_nMark > pNode->m_nIndex) m_nMark += n;
  UpdateVisibleRows();
  return 1;
}

BOOL CEkEasyTree::CollapseNode(Node* pNode) {
  if (!pNode || pNode == &m_root || !pNode->m_pExpanded) return 0;
  if (IsShownNode(pNode)) {
    const int index = pNode->m_nIndex, first = index + 1, end = SubtreeEnd(pNode);
    // Rows inside the collapsed range hand the cursor and the mark to the node itself.
    if (m_nCursor >= first && m_nCursor < end) m_nCursor = index;
    // Must come before RemoveVisible, which would clear a mark in the range and leave the cursor
    // on whichever row follows it.
    if (m_nMark >= first && m_nMark < end) m_nMark = index;
    RemoveVisible(first, end);
  }
  // Only this node is closed. Descendants keep their own state, so expanding it again brings back
  // the same rows.
  pNode->m_pExpanded = nullptr;
  return 1;
}

// Looks at direct children only and returns the first match in sibling order; a null node searches
// the top level.
Node* CEkEasyTree::FindChild(Node* pNode, const WCHAR* pszText) const {
  if (!pNode) pNode = const_cast<Node*>(&m_root);
  Node* first = pNode->m_pChild;
  if (!first) return nullptr;
  Node* n = first;
  do {
    if (kestu::CompareNoCaseAZ(n->m_pszText, pszText) == 0) return n;
    n = n->m_pNext;
  } while (n != first);
  return nullptr;
}

// Reorders only the direct children; each one's subtree travels with it. Returns 0 when there are
// fewer than two to sort.
BOOL CEkEasyTree::SortChildren(Node* pNode, BOOL ascending) {
  if (!pNode) pNode = &m_root;
  if (!m_root.m_pChild || !pNode->m_pChild || pNode->m_pChild->m_pNext == pNode->m_pChild) return 0;
  std::vector<Node*> children;
  Node* n = pNode->m_pChild;
  do {
    children.push_back(n);
    n = n->m_pNext;
  } while (n != pNode->m_pChild);
  // Stable, so equal texts keep their order; the order rules leave ties open.
  std::stable_sort(children.begin(), children.end(), [ascending](const Node* a, const Node* b) {
    const int c = kestu::CompareNoCaseAZ(a->m_pszText, b->m_pszText);
    return ascending ? c < 0 : c > 0;
  });
  const size_t count = children.size();
  for (size_t i = 0; i < count; ++i) {
    children[i]->m_pNext = children[(i + 1) % count];
    // Adding count before subtracting keeps the unsigned index from wrapping below zero: with
    // three children, the one at 0 gets 2 as its predecessor.
    children[i]->m_pPrev = children[(i + count - 1) % count];
  }
  pNode->m_pChild = children.front();
  if (pNode == &m_root || pNode->m_pExpanded) pNode->m_pExpanded = pNode->m_pChild;

  const BOOL shown = pNode == &m_root || (IsShownNode(pNode) && pNode->m_pExpanded);
  if (shown) {
    // The cursor and the mark are held as nodes across the reordering, because their row numbers
    // stop being valid once the array is rewritten.
    Node* cursor = GetNodeAt(m_nCursor);
    Node* mark = GetNodeAt(m_nMark);
    const int first = pNode == &m_root ? 0 : pNode->m_nIndex + 1;
    std::vector<Node*> order;
    AppendVisibleDescendants(pNode, order);
    // Sorting neither adds nor removes rows, so the new order fills exactly the span the old one
    // occupied and the rows after it stay put.
    std::copy(order.begin(), order.end(), m_visible.begin() + first);
    Renumber(first);
    if (cursor) m_nCursor = cursor->m_nIndex;
    if (mark) m_nMark = mark->m_nIndex;
  }
  return 1;
}

void CEkEasyTree::SetNodeData(Node* pNode, LPARAM value) {
  if (pNode) pNode->m_lParam = value;
}

LPARAM CEkEasyTree::GetNodeData(const Node* pNode) const { return pNode ? pNode->m_lParam : 0; }

Node* CEkEasyTree::GetNodeAt(int index) const {
  return index >= 0 && index < GetVisibleCount() ? m_visible[index] : nullptr;
}

// A negative index clears the mark, while one past the end changes nothing; both return -1.
// Nothing is redrawn here.
int CEkEasyTree::SetMark(int index) {
  if (index >= GetVisibleCount()) return -1;
  m_nMark = index < 0 ? -1 : index;
  return m_nMark;
}

void CEkEasyTree::UpdateMetrics() {
  // Taking the wider image of each pair keeps the text from shifting sideways when a node opens or
  // closes.
  m_nIndent = std::max(GetBitmapWidth(m_hBmpCollapsed), GetBitmapWidth(m_hBmpExpanded));
  m_nIconWidth = std::max(GetBitmapWidth(m_hBmpClosed), GetBitmapWidth(m_hBmpOpen));
}

void CEkEasyTree::Layout() {
  UpdateMetrics();
  // A row height below one pixel would never fill the tree; one pixel keeps the layout finite.
  const int rowHeight = std::max(1, m_nRowHeight);
  int slots = 0;
  // The last slot is cut at the bottom edge: a height of 50 with rows of 20 gives slots of 20, 20
  // and 10 pixels.
  for (int y = m_rcAbs.top; slots < kMaxSlots && y < m_rcAbs.bottom; y += rowHeight)
    m_rcSlots[slots++] = RECT{m_rcAbs.left, y, m_rcAbs.right, std::min(y + rowHeight, static_cast<int>(m_rcAbs.bottom))};
  m_nPageSlots = slots;
  UpdateVisibleRows();
}

void CEkEasyTree::Draw(HWND hWnd, HDC hDC) { DrawTree(hWnd, hDC, 1); }

void CEkEasyTree::DrawTree(HWND hWnd, HDC hDC, int mode) {
  if (!IsShown()) return;
  CEkRowPainter::ScopedDC dc(hWnd, hDC);
  if (!dc) return;
  // Laid out on every full draw, so changed bitmaps or row height take effect here. DrawRow and
  // the hit tests rely on the slots and widths left by the last layout.
  Layout();
  for (int k = 0; k < m_nVisibleRows; ++k) DrawSlot(hWnd, dc, k, mode);
  // The area under the last row, or the whole rectangle when there are no rows, is painted
  // separately because no slot drawing covers it.
  const int below = m_nVisibleRows > 0 ? m_rcSlots[m_nVisibleRows - 1].bottom : m_rcAbs.top;
  CEkRowPainter::Background(this, hWnd, dc, RECT{m_rcAbs.left, below, m_rcAbs.right, m_rcAbs.bottom}, m_bParentBack,
                            mode, m_hbrRow);
  CEkEasyWnd::Draw(hWnd, dc);
}

BOOL CEkEasyTree::DrawRow(HWND hWnd, HDC hDC, int index) {
  if (!IsShown() || index < m_nTop || index >= m_nTop + m_nVisibleRows) return 0;
  CEkRowPainter::ScopedDC dc(hWnd, hDC);
  if (!dc) return 0;
  DrawSlot(hWnd, dc, index - m_nTop, 1);
  return 1;
}

RECT CEkEasyTree::TextArea(int slot, const Node* pNode) const {
  const RECT& rc = m_rcSlots[slot];
  // Computed in 64 bits so that a very deep node cannot overflow, then limited to the right edge,
  // which leaves an empty text area. At depth 2 with an indent of 16 and icons 18 wide, text
  // starts 3 * 16 + 18 = 66 pixels in.
  const long long left = rc.left + static_cast<long long>(pNode->m_nDepth + 1) * m_nIndent + m_nIconWidth;
  return RECT{static_cast<int>(std::min<long long>(left, rc.right)), rc.top, rc.right, rc.bottom};
}

void CEkEasyTree::DrawSlot(HWND hWnd, HDC hDC, int slot, int mode) {
  const RECT& rc = m_rcSlots[slot];
  const int index = m_nTop + slot;
  const Node* node = m_visible[index];
  const BOOL expanded = node->m_pExpanded != nullptr;
  // Cells run from the slot's left edge; a deep node's cells are cut at the slot's right edge.
  auto at = [&](long long offset) { return static_cast<int>(std::min<long long>(rc.left + offset, rc.right)); };
  const long long depth = node->m_nDepth;
  // The background covers everything from the left edge, but the glyph takes only the last indent
  // step: at depth 2 with an indent of 16 the area is 0 to 48 and the glyph 32 to 48.
  const RECT glyphArea{rc.left, rc.top, at((depth + 1) * m_nIndent), rc.bottom};
  const RECT glyph{at(depth * m_nIndent), rc.top, glyphArea.right, rc.bottom};
  const RECT icon{glyphArea.right, rc.top, at((depth + 1) * m_nIndent + m_nIconWidth), rc.bottom};
  const RECT text = TextArea(slot, node);

  // Each background goes down before its masked image, which would otherwise be painted over.
  CEkRowPainter::Background(this, hWnd, hDC, glyphArea, m_bParentBack, mode, m_hbrRow);
  if (node->m_bExpandable || node->m_pChild) {
    if (expanded)
      m_painter.DrawMasked(hDC, glyph, m_hBmpExpanded, m_hBmpExpandedMask);
    else
      m_painter.DrawMasked(hDC, glyph, m_hBmpCollapsed, m_hBmpCollapsedMask);
  }
  CEkRowPainter::Background(this, hWnd, hDC, icon, m_bParentBack, mode, m_hbrRow);
  if (expanded)
    m_painter.DrawMasked(hDC, icon, m_hBmpOpen, m_hBmpOpenMask);
  else
    m_painter.DrawMasked(hDC, icon, m_hBmpClosed, m_hBmpClosedMask);

  const BOOL cursor = index == m_nCursor;
  if (cursor && !m_bHideCursor) {
    // The highlight stops one pixel short of the slot's bottom; that line gets the normal
    // background, so no pixel of the slot is left unpainted.
    CEkRowPainter::Fill(hDC, RECT{text.left, text.top, text.right, text.bottom - 1}, m_hbrCursor);
    CEkRowPainter::Background(this, hWnd, hDC, RECT{text.left, text.bottom - 1, text.right, text.bottom},
                              m_bParentBack, mode, m_hbrRow);
  } else {
    CEkRowPainter::Background(this, hWnd, hDC, text, m_bParentBack, mode, m_hbrRow);
  }
  // The last slot may be cut by the tree's bottom edge: its text sits where a whole row's would and is cut
  // there, never drawn over what lies below the tree.
  const RECT cell{text.left + 4, text.top, text.right - 4, text.top + std::max(1, m_nRowHeight)};
  const RECT clip{cell.left, text.top, cell.right, text.bottom};
  // Only the cursor row passes the marquee counter, so the other rows' text stays still.
  CEkRowPainter::DrawLine(hDC, m_hFont, cell, node->m_pszText, cursor ? m_crCursorText : m_crRowText, DT_LEFT,
                          cursor ? &m_nMarquee : nullptr, &clip);
}

int CEkEasyTree::SetCursorNode(HWND hWnd, HDC hDC, Node* pNode, BOOL redraw) {
  if (!IsShownNode(pNode)) return -1;
  return SetCursor(hWnd, hDC, pNode->m_nIndex, redraw);
}

// Accepts the glyph and the icon next to it, and answers for nodes without children too. At depth
// 1 with an indent of 16 and icons 18 wide, that is from 16 up to but not including 50 pixels from
// the slot's left.
Node* CEkEasyTree::HitGlyph(int x, int y) const {
  const int slot = SlotAt(x, y, m_nVisibleRows);
  if (slot < 0) return nullptr;
  Node* node = m_visible[m_nTop + slot];
  const long long left = m_rcSlots[slot].left + static_cast<long long>(node->m_nDepth) * m_nIndent;
  return x >= left && x < left + m_nIndent + m_nIconWidth ? node : nullptr;
}

// Returns a row index only for points in the text area; the indent, glyph and icon give -1.
int CEkEasyTree::HitNode(int x, int y) const {
  const int slot = SlotAt(x, y, m_nVisibleRows);
  if (slot < 0) return -1;
  const RECT text = TextArea(slot, m_visible[m_nTop + slot]);
  return x >= text.left && x < text.right ? m_nTop + slot : -1;
}

BOOL CEkEasyTree::CursorTextScrolls(HWND, int index) {
  if (index != m_nCursor || index < m_nTop || index >= m_nTop + m_nVisibleRows) return FALSE;
  const Node* node = m_visible[index];
  if (kestu::WideLength(node->m_pszText) == 0) return FALSE;
  const RECT text = TextArea(index - m_nTop, node);
  // The 8 is the 4-pixel inset DrawSlot leaves on either side of the text; the two must change
  // together, or this answer would no longer match what is drawn.
  return m_painter.IsWider(m_hFont, node->m_pszText, text.right - text.left - 8);
}
