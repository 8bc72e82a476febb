#pragma once
// A panel built as the browser and the play lists build theirs, from the real skin bitmaps: a three-level
// folder tree on the left, a 1,000-row list on the right with its header, play marker, check boxes and
// icons, page buttons beside each, and the 500 ms tick that scrolls the cursor rows' too-wide texts.

#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyList.h"
#include "toolkit/CEkEasyTree.h"
#include "toolkit/CEkFrameWnd.h"

class CSamplePanel : public CEkFrame<CSamplePanel> {
 public:
  static constexpr UINT kMarqueeTimer = 900;
  static constexpr int kListRows = 1000;

  const WCHAR* FrameClassName() const override { return u"DlgListSample"; }
  LRESULT OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDestroy(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  CEkEasyTree* m_pTree = nullptr;
  CEkEasyList* m_pList = nullptr;
  CEkEasyButton* m_pTreeUp = nullptr;
  CEkEasyButton* m_pTreeDown = nullptr;
  CEkEasyButton* m_pListUp = nullptr;
  CEkEasyButton* m_pListDown = nullptr;
  CEkEasyIcon* m_pBarLeft = nullptr;
  CEkEasyIcon* m_pBarRight = nullptr;

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;

 private:
  void BuildTree();
  void BuildList();
  void ClickTree(HWND hWnd, int x, int y);
  void ClickList(HWND hWnd, UINT message, int x, int y);
};
