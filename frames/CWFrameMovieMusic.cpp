// The movie frame's music picture: a file that has no picture of its own plays over the tap surface's
// picture with the file's name beneath it, so a playing song never looks like a black, failed screen.
#include "frames/CWFrameMovie.h"

#include "frames/CWFrameControlBar.h"
#include "frames/CkestuCamWnd.h"

#include "foundation/FoundationGlobals.h"
#include "platform/base/WideText.h"
#include "platform/gdi/Gdi.h"
#include "platform/media/DShow.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "playback/CEkDShow2.h"
#include "toolkit/CEkEasyIcon.h"
#include "toolkit/CEkEasyText.h"

#include <algorithm>
#include <string_view>

namespace {

// The name's box in the picture's own coordinates: below the level bars, which end at row 410.
constexpr RECT kNameBox = {24, 414, 776, 446};
// Kept between the name and the bottom of the area: the control bar's seek row covers the last 16 rows while
// media is open, and a little air.
constexpr int kNameMargin = 20;
constexpr COLORREF kNameColor = RGB(255, 255, 255);
constexpr int kNamePoints = 16;

bool VideoRendererConnected(CEkDShow2& player) {
  IPin* pin = CEkDShow2::FindPin(player.GetVideoRenderer(), PINDIR_INPUT);
  if (!pin) return false;
  IPin* peer = nullptr;
  const bool connected = SUCCEEDED(pin->ConnectedTo(&peer)) && peer;
  if (peer) peer->Release();
  pin->Release();
  return connected;
}

std::u16string MusicPicturePath() { return std::u16string(g_appFolder) + u"\\res\\bg_music.bmp"; }

}  // namespace

// The picture's size is taken now, for the layout and the taps, but its pixels only when a song first plays
// over it: a session of films never holds them.
void CWFrameMovie::BuildMusicPicture() {
  auto icon = std::make_unique<CEkEasyIcon>(nullptr, MusicPicturePath().c_str());
  BITMAP bm{};
  if (icon->m_hBitmap && GetObject(icon->m_hBitmap, sizeof(bm), &bm)) m_musicPictureSize = SIZE{bm.bmWidth, bm.bmHeight};
  if (icon->m_hBitmap) DeleteObject(icon->m_hBitmap);
  icon->m_hBitmap = nullptr;
  m_pRoot = std::move(icon);
  m_pMusicName = static_cast<CEkEasyText*>(
      m_pRoot->AddChild(new CEkEasyText(u"", kNameColor, g_language.FontFace, kNamePoints, 700, 0, 0, 0)));
  m_pMusicName->m_nFormat = 1 | 4;
  m_pMusicName->Show(FALSE, 0, nullptr);
}

void CWFrameMovie::ShowMusicPicture(const WCHAR* pszPath) {
  m_bMusicPicture = IsMediaOpen() && !VideoRendererConnected(*m_pPlayer);
  if (!m_bMusicPicture || !m_pRoot) return;
  auto* icon = static_cast<CEkEasyIcon*>(m_pRoot.get());
  if (!icon->m_hBitmap)
    icon->m_hBitmap = static_cast<HBITMAP>(
        LoadImage(nullptr, MusicPicturePath().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  std::u16string_view path(pszPath);
  const size_t slash = path.rfind(u'\\');
  const std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
  m_pMusicName->SetText(name.c_str());
  // A name wider than its box keeps its start in sight rather than losing both ends.
  m_pMusicName->m_nFormat = 1 | 4;
  if (HDC hDC = GetDC(m_hWnd)) {
    HGDIOBJ hOld = SelectObject(hDC, m_pMusicName->m_hFont);
    SIZE extent{0, 0};
    GetTextExtentPoint32(hDC, name.c_str(), static_cast<int>(name.size()), &extent);
    SelectObject(hDC, hOld);
    ReleaseDC(m_hWnd, hDC);
    if (extent.cx > kNameBox.right - kNameBox.left) m_pMusicName->m_nFormat = 4;
  }
  m_pMusicName->Show(TRUE, 0, nullptr);
  ViewChanged();
}

void CWFrameMovie::HideMusicPicture() {
  if (!m_bMusicPicture) return;
  m_bMusicPicture = FALSE;
  if (m_pRoot) m_pMusicName->Show(FALSE, 0, nullptr);
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The picture is made for the whole screen. The frame always covers the whole window; in the normal view the
// control bar and its seek row lie over the bottom, so the band that holds the disc, the level bars and the
// name moves up above them. The root keeps covering the whole area, so every tap still lands on it.
void CWFrameMovie::Layout(int width, int height) {
  if (!m_pRoot) return;
  const RECT& box = kNameBox;
  const SIZE bm = m_musicPictureSize;
  if (bm.cx >= width && bm.cy >= height) {
    const bool bars = g_mainWindow && g_mainWindow->GetViewMode() == 0;
    const int bottom = bars ? height - kControlBarHeight : height;
    const int top = std::clamp(bottom - kNameMargin - static_cast<int>(box.bottom), bottom - static_cast<int>(bm.cy), 0);
    m_pRoot->Move((width - bm.cx) / 2, top, bm.cx, bm.cy);
  }
  m_pMusicName->Move(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

void CWFrameMovie::ViewChanged() {
  if (!m_hWnd || !m_bMusicPicture) return;
  RECT rc{};
  GetClientRect(m_hWnd, &rc);
  Layout(rc.right - rc.left, rc.bottom - rc.top);
  InvalidateRect(m_hWnd, nullptr, TRUE);
}
