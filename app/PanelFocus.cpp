#include "app/PanelFocus.h"

#include "platform/win/Window.h"

namespace {

HWND ShownWindowOfClass(const WCHAR* className) {
  HWND hWnd = FindWindow(className, nullptr);
  return hWnd && IsWindowVisible(hWnd) ? hWnd : nullptr;
}

}  // namespace

void FocusAfterPanelClose() {
  // By class name, so that panels below the frames in the layers need not know the frame objects.
  HWND hFocus = ShownWindowOfClass(u"DlgFileBrowser");
  if (!hFocus) hFocus = ShownWindowOfClass(u"DlgPlayList");
  if (!hFocus) hFocus = ShownWindowOfClass(u"WFrameMovie");
  if (!hFocus) hFocus = FindWindow(u"WFrameControlBar", nullptr);
  if (hFocus) SetFocus(hFocus);
}
