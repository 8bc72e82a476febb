#pragma once
// The floating icon: a small rounded button on the primary screen while the picture is shown in the full
// view on a second monitor. A tap brings the normal view back; it also passes the playback keys on.

#include "toolkit/CEkEasyIcon.h"
#include "toolkit/CEkFrameWnd.h"

inline constexpr int kDualIconSize = 42;

class CDlgDualIcon : public CEkFrame<CDlgDualIcon> {
 public:
  const WCHAR* FrameClassName() const override { return u"DlgDualIcon"; }

  LRESULT OnCreate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void Build(HWND hWnd) override;
  void PrepareWindow(HWND hWnd) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
  BOOL UsesTimer2() const override { return FALSE; }
};

inline CDlgDualIcon*& g_dualIcon = CDlgDualIcon::s_pThis;
