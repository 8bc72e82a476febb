#pragma once
// A short notice in a skinned box over the middle of the movie area: what went wrong ("Cannot play
// clip.mp4", files left out of a full list) or the playback volume as a meter after it changed. It shows
// without taking the focus, hides itself when its time is up and a tap on it hides it at once.

#include "toolkit/CEkEasyIcon.h"
#include "toolkit/CEkEasyText.h"
#include "toolkit/CEkFrameWnd.h"

#include <string>

inline constexpr int kNoticeWidth = 420;
inline constexpr int kNoticeHeight = 100;
inline constexpr DWORD kVolumeNoticeMs = 1500;
inline constexpr DWORD kFailureNoticeMs = 2000;
inline constexpr DWORD kListNoticeMs = 3000;

class CDlgNotice : public CEkFrame<CDlgNotice> {
 public:
  static constexpr UINT kHideTimer = 3;

  const WCHAR* FrameClassName() const override { return u"DlgNotice"; }

  // Shows the text (copied) for ms milliseconds; a notice already up gives way to it.
  void ShowText(const WCHAR* pszText, DWORD dwMs);
  // Shows "VOLUME n" with the meter at level of maximum for kVolumeNoticeMs.
  void ShowVolume(int iLevel, int iMaximum);
  // The text asked for; empty when the notice is hidden (a long one shows shortened in its middle).
  const std::u16string& GetText() const { return m_text; }
  BOOL IsVolumeShown();

  LRESULT OnTimer(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Widgets; the tree owns them. Null outside Build..Clear.
  CEkEasyText* m_pText = nullptr;
  CEkEasyIcon* m_pMeter = nullptr;
  CEkEasyIcon* m_pMeterLevel = nullptr;

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
  BOOL UsesTimer2() const override { return FALSE; }

 private:
  void Present(DWORD dwMs);
  // The text as it fits on one line of width pixels in the notice's font.
  std::u16string FitToWidth(const std::u16string& text, int width) const;
  void Hide();

  std::u16string m_text;  // what the notice says while shown
  int m_iLevel = 0;       // the meter's level and maximum while the volume shows
  int m_iMaximum = 0;
};

inline CDlgNotice*& g_notice = CDlgNotice::s_pThis;
