#pragma once
// A frame whose content comes later: it has its window class name, its window, the standard message rows
// and an empty content tree, so the main window can create, own, place, show and release it like the real
// one. Name is the window class name (also the title), e.g. CFramePlaceholder<kWFrameCaptionName>.

#include "toolkit/CEkFrameWnd.h"

template <const WCHAR* Name>
class CFramePlaceholder : public CEkFrame<CFramePlaceholder<Name>> {
 public:
  const WCHAR* FrameClassName() const override { return Name; }

 protected:
  // Keys whose target is this very frame (the movie frame's place) end here instead of coming back.
  HWND GetKeyTarget() override {
    HWND target = CEkFrameWnd::GetKeyTarget();
    return target == this->m_hWnd ? nullptr : target;
  }
};

// Window class names of the frames and panels, as every frame's window is registered.
inline constexpr WCHAR kWFrameMovieName[] = u"WFrameMovie";
inline constexpr WCHAR kWFrameCaptionName[] = u"WFrameCaption";
inline constexpr WCHAR kWFrameControlBarName[] = u"WFrameControlBar";
inline constexpr WCHAR kDlgPlayListName[] = u"DlgPlayList";
inline constexpr WCHAR kDlgUserListName[] = u"DlgUserList";
inline constexpr WCHAR kDlgFileBrowserName[] = u"DlgFileBrowser";
inline constexpr WCHAR kDlgMediaInfoName[] = u"DlgMediaInfo";
inline constexpr WCHAR kDlgSettingName[] = u"DlgSetting";
inline constexpr WCHAR kDlgDualIconName[] = u"DlgDualIcon";
inline constexpr WCHAR kDlgConnectingName[] = u"DlgConnecting";
