#pragma once
// A hierarchy shown as indented rows (the file browser's drives and folders): each row has an expand
// glyph, an open or closed icon and a text; the cursor row is highlighted and its too-wide text scrolls
// as in the list. Nodes live on the heap, linked into a tree; the rows shown are a flat array of the
// visible nodes, kept in display order (depth first) as nodes are inserted, deleted, expanded and
// collapsed.

#include "toolkit/CEkEasyRows.h"

#include <vector>

class CEkEasyTree : public CEkEasyRows {
 public:
  // Visible nodes a new node may join; an expansion may go past it rather than hide a folder's children.
  static constexpr int kMaxVisible = 1000;

  struct Node {
    int m_nDepth;         // -1 for the root, 0 for top-level nodes, parent's depth + 1 below
    int m_nIndex;         // position in the visible list while shown, -1 otherwise
    BOOL m_bExpandable;   // shows an expand glyph even before it has children
    WCHAR* m_pszText;     // heap copy, never null (empty for the root)
    LPARAM m_lParam;      // the owner's value; 0 at insertion
    Node* m_pParent;      // null for the root
    Node* m_pExpanded;    // the first child while expanded, null while collapsed
    Node* m_pChild;       // first child, null when none
    Node* m_pPrev;        // circular ring of siblings; a single child points to itself
    Node* m_pNext;
  };
  // Called with a node before it is freed (children before their parents).
  using ReleaseProc = void (*)(Node* pNode);

  CEkEasyTree();
  ~CEkEasyTree() override;

  void Draw(HWND hWnd, HDC hDC) override;
  void DrawTree(HWND hWnd, HDC hDC, int mode);
  // Draws one visible row in its slot of the last layout; 0 when it is not in a slot.
  BOOL DrawRow(HWND hWnd, HDC hDC, int index) override;

  // Nodes. A null parent means the root. InsertNode appends as the parent's last child; null when the node
  // would be shown and kMaxVisible nodes are shown already.
  Node* InsertNode(Node* pParent, const WCHAR* pszText, BOOL expandable);
  void DeleteNode(Node* pNode);
  void DeleteChildren(Node* pNode);
  void DeleteAllNodes();
  // Each returns 1 when the node changed state.
  BOOL ExpandNode(Node* pNode);
  BOOL CollapseNode(Node* pNode);
  BOOL IsExpanded(const Node* pNode) const;
  // The first child whose text equals the text, the case of A to Z aside; null when none.
  Node* FindChild(Node* pNode, const WCHAR* pszText) const;
  // Orders the children by text, the case of A to Z aside; equal texts keep their order. The cursor and
  // the mark follow their nodes. 0 when the tree is empty or the node has fewer than two children.
  BOOL SortChildren(Node* pNode, BOOL ascending);
  void SetNodeData(Node* pNode, LPARAM value);
  LPARAM GetNodeData(const Node* pNode) const;
  Node* GetNodeAt(int index) const;
  Node* GetCursorNode() const { return GetNodeAt(m_nCursor); }
  Node* GetFirstNode() const { return m_root.m_pChild; }
  Node* GetRoot() { return &m_root; }
  int GetVisibleCount() const { return static_cast<int>(m_visible.size()); }

  // Cursor and scrolling are CEkEasyRows', as the list's; this one takes the node. -1 for a hidden node.
  int SetCursorNode(HWND hWnd, HDC hDC, Node* pNode, BOOL redraw);
  // The mark is kept on its node through every change but not drawn differently.
  int SetMark(int index);

  // Hit tests in the frame's client coordinates, on rows that hold a node.
  // HitGlyph: the node whose glyph and icon hold the point. HitNode: the visible index whose text area does.
  Node* HitGlyph(int x, int y) const;
  int HitNode(int x, int y) const;
  BOOL CursorTextScrolls(HWND hWnd, int index);

  void SetRowColors(COLORREF crText, COLORREF crBack);

  HBITMAP m_hBmpCollapsed;      // expand glyph of a collapsed node, and its mask (owned)
  HBITMAP m_hBmpCollapsedMask;
  HBITMAP m_hBmpExpanded;       // glyph of an expanded node, and its mask (owned)
  HBITMAP m_hBmpExpandedMask;
  HBITMAP m_hBmpClosed;         // icon of a collapsed node, and its mask (owned)
  HBITMAP m_hBmpClosedMask;
  HBITMAP m_hBmpOpen;           // icon of an expanded node, and its mask (owned)
  HBITMAP m_hBmpOpenMask;
  ReleaseProc m_pfnRelease;     // null: nodes need no release

 protected:
  int RowCount() const override { return static_cast<int>(m_visible.size()); }
  // Also takes the indent and the icon width from the bitmaps.
  void Layout() override;

 private:
  void UpdateMetrics();
  void DrawSlot(HWND hWnd, HDC hDC, int slot, int mode);
  RECT TextArea(int slot, const Node* pNode) const;
  BOOL IsShownNode(const Node* pNode) const;
  // One past the last visible index of the node's visible subtree.
  int SubtreeEnd(const Node* pNode) const;
  void AppendVisibleDescendants(const Node* pNode, std::vector<Node*>& out) const;
  void Renumber(int from);
  // Removes visible indexes [first, end) with the list's cursor and mark rules for deleted rows.
  void RemoveVisible(int first, int end);
  void FreeSubtree(Node* pNode);
  void Unlink(Node* pNode);

  Node m_root;                  // never shown; counts as expanded
  std::vector<Node*> m_visible; // shown nodes in display order
  int m_nIndent;                // the wider glyph bitmap
  int m_nIconWidth;             // the wider icon bitmap
};
