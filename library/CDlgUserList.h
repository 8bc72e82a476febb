#pragma once
// The user list panel: one row per play list with its number and entry count; a tap makes that list the
// current one and goes back to the play list panel.

#include "library/PlayListStore.h"
#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyText.h"
#include "toolkit/CEkFrameWnd.h"

#include <array>

class CDlgPlayList;

class CDlgUserList : public CEkFrame<CDlgUserList> {
 public:
  static constexpr int kBoxWidth = 340;
  static constexpr int kBoxHeight = 320;

  const WCHAR* FrameClassName() const override { return u"DlgUserList"; }

  void SetPlayList(CDlgPlayList* pPlayList) { m_pPlayList = pPlayList; }

  // Sets each row's label from the lists' entry counts (no repaint).
  void RefreshUserListLabels();
  // Refreshes the list's row and highlights only it; with repaint 1 the box is drawn again in hWnd (null:
  // the panel's window).
  void MarkUserList(int list, BOOL repaint, HWND hWnd);
  // "   LIST (<list>) : <count> File(s)".
  static std::u16string RowLabel(int list, int count);

  LRESULT OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Widgets; the tree owns them. Null outside Build..Clear.
  CEkEasyIcon* m_pBox = nullptr;
  std::array<CEkEasyText*, PlayListStore::kListCount> m_pRows{};
  CEkEasyButton* m_pClose = nullptr;

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
  BOOL FillsBlack() const override { return TRUE; }

 private:
  void SetRowLabel(int list);
  // Back to the play list panel, which shows itself again when the next entry starts.
  void BackToPlayList();

  CDlgPlayList* m_pPlayList = nullptr;  // not owned
};

inline CDlgUserList*& g_userListDlg = CDlgUserList::s_pThis;
