/*
 * Paints a flash, a recording mark and a timed notice over the camera picture. The starting calls
 * only store a flag or pointer and a tick; Draw later compares those ticks with its own now, so
 * both must come from the same millisecond clock. A running flash fills the visible part and holds
 * back the other two. The mark and the notice share one font, made when either is first drawn.
 */
#include "frames/CCameraOverlay.h"

#include "foundation/FoundationGlobals.h"
#include "platform/base/FormatWide.h"
#include "platform/base/WideText.h"
#include "platform/gdi/Gdi.h"
#include "toolkit/ScreenUtil.h"

#include <algorithm>
#include <cmath>

namespace {

// The skin's own colours: panel fill, separator line, highlighted text, and the record button's red (never
// pure red, the see-through key of translucent frames).
constexpr COLORREF kBoxFill = RGB(26, 26, 26);
constexpr COLORREF kBoxLine = RGB(54, 54, 54);
constexpr COLORREF kTextColor = RGB(233, 233, 233);
constexpr COLORREF kRecordRed = RGB(222, 46, 46);
constexpr COLORREF kFlashColor = RGB(233, 233, 233);

constexpr int kMargin = 10;
constexpr int kMarkHeight = 30;
constexpr int kDotRadius = 7;
constexpr int kNoticePadding = 16;
constexpr int kNoticeHeight = 36;

void Fill(HDC hDC, const RECT& rc, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(hDC, &rc, brush);
  DeleteObject(brush);
}

// Rectangles that merely touch count as not overlapping. out is filled in either case, so its
// contents mean something only after true.
bool Intersect(const RECT& a, const RECT& b, RECT* out) {
  *out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  return out->left < out->right && out->top < out->bottom;
}

}  // namespace

CCameraOverlay::CCameraOverlay()
    : m_hFont(nullptr),
      m_bFlash(FALSE),
      m_dwFlashStart(0),
      m_bRecording(FALSE),
      m_dwRecordingStart(0),
      m_pszNotice(nullptr),
      m_dwNoticeStart(0) {}

CCameraOverlay::~CCameraOverlay() {
  // The font is the one GDI object kept between draws; brushes and pens are freed where they are
  // used.
  if (m_hFont) DeleteObject(m_hFont);
}

void CCameraOverlay::Flash(DWORD now) {
  m_bFlash = TRUE;
  m_dwFlashStart = now;
}

void CCameraOverlay::StartRecordingMark(DWORD now) {
  m_bRecording = TRUE;
  m_dwRecordingStart = now;
}

// A new notice replaces the current one at once and gets the full time for itself.
void CCameraOverlay::ShowNotice(const WCHAR* text, DWORD now) {
  m_pszNotice = text;
  m_dwNoticeStart = now;
}

void CCameraOverlay::Reset() {
  m_bFlash = FALSE;
  m_bRecording = FALSE;
}

const WCHAR* CCameraOverlay::GetNotice(DWORD now) const {
  // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100 it gives
  // 512 ms, so the notice still shows. At exactly 3000 ms it is gone.
  return m_pszNotice && now - m_dwNoticeStart < kCameraNoticeMs ? m_pszNotice : nullptr;
}

void CCameraOverlay::FormatElapsed(WCHAR* out, int capacity, DWORD elapsedMs) {
  // Part seconds are dropped: 125900 ms gives 125 seconds, shown as "02:05".
  const DWORD seconds = elapsedMs / 1000;
  kestu::FormatWide(out, static_cast<size_t>(capacity), "%02u:%02u", static_cast<unsigned>(seconds / 60),
                    static_cast<unsigned>(seconds % 60));
}

void CCameraOverlay::Draw(HDC hDC, const RECT& picture, const RECT& area, DWORD now) {
  RECT visible{};
  if (!hDC || !Intersect(picture, area, &visible)) return;
  if (IsFlashing(now)) {
    Fill(hDC, visible, kFlashColor);
    return;
  }
  // The flag has to go once the time is over: after the tick counter has gone full circle, the
  // difference would be small again and the old flash would reappear.
  m_bFlash = FALSE;
  if (m_bRecording) DrawRecordingMark(hDC, visible, now);
  if (const WCHAR* notice = GetNotice(now)) DrawNotice(hDC, visible, notice);
}

void CCameraOverlay::DrawBox(HDC hDC, const RECT& box) {
  Fill(hDC, box, kBoxLine);
  // FillRect leaves out the right and bottom edges, so shrinking by 1 on each side leaves a line
  // one pixel wide all round.
  const RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  Fill(hDC, inner, kBoxFill);
}

void CCameraOverlay::DrawRecordingMark(HDC hDC, const RECT& visible, DWORD now) {
  if (!m_hFont) m_hFont = CreatePointFont(g_language.FontFace, 11, 700, 0, 0, 0);
  // The largest DWORD of milliseconds gives "71582:47", 8 characters, so 16 are enough.
  WCHAR text[16];
  FormatElapsed(text, 16, now - m_dwRecordingStart);
  HGDIOBJ oldFont = SelectObject(hDC, m_hFont);
  SIZE extent{};
  GetTextExtentPoint32(hDC, text, static_cast<int>(kestu::WideLength(text)), &extent);
  // Gap 8, dot 14, gap 8, the text and a closing gap of 10: a text 45 wide makes a box of 85.
  const int width = 8 + 2 * kDotRadius + 8 + extent.cx + 10;
  const RECT box{visible.left + kMargin, visible.top + kMargin, visible.left + kMargin + width,
                 visible.top + kMargin + kMarkHeight};
  RECT clipped{};
  // The mark is drawn whole or not at all. The margin already puts its left and top edges inside,
  // so just the right and bottom ones are compared.
  if (Intersect(box, visible, &clipped) && clipped.right == box.right && clipped.bottom == box.bottom) {
    DrawBox(hDC, box);
    // A round dot from a 16-sided polygon.
    POINT dot[16];
    const int cx = box.left + 8 + kDotRadius;
    const int cy = (box.top + box.bottom) / 2;
    for (int i = 0; i < 16; ++i) {
      // Sixteen steps of pi/8 close the circle. Rounding keeps the points near the radius: at i =
      // 2 both offsets are 4.95 and become 5.
      const double angle = i * 3.14159265358979 / 8;
      dot[i] = POINT{cx + static_cast<LONG>(std::lround(kDotRadius * std::cos(angle))),
                     cy + static_cast<LONG>(std::lround(kDotRadius * std::sin(angle)))};
    }
    HBRUSH red = CreateSolidBrush(kRecordRed);
    HPEN pen = CreatePen(PS_SOLID, 1, kRecordRed);
    HGDIOBJ oldBrush = SelectObject(hDC, red);
    HGDIOBJ oldPen = SelectObject(hDC, pen);
    Polygon(hDC, dot, 16);
    // The old pen and brush go back first, because GDI objects must not be deleted while selected
    // into a device context.
    SelectObject(hDC, oldPen);
    SelectObject(hDC, oldBrush);
    DeleteObject(pen);
    DeleteObject(red);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, kTextColor);
    TextOut(hDC, cx + kDotRadius + 8, cy - extent.cy / 2, text, static_cast<int>(kestu::WideLength(text)));
  }
  // Stands outside the size test so that the font is deselected even when the mark did not fit.
  SelectObject(hDC, oldFont);
}

void CCameraOverlay::DrawNotice(HDC hDC, const RECT& visible, const WCHAR* text) {
  if (!m_hFont) m_hFont = CreatePointFont(g_language.FontFace, 11, 700, 0, 0, 0);
  HGDIOBJ oldFont = SelectObject(hDC, m_hFont);
  const int length = static_cast<int>(kestu::WideLength(text));
  SIZE extent{};
  GetTextExtentPoint32(hDC, text, length, &extent);
  // Long text is held to the picture less its margins: in a picture 320 wide, text of 400 asks for
  // 432 and gets 300, and DrawText clips the rest. A picture 20 wide or less leaves no width, and
  // nothing is drawn.
  const int width = std::min<int>(extent.cx + 2 * kNoticePadding, visible.right - visible.left - 2 * kMargin);
  const int centre = (visible.left + visible.right) / 2;
  RECT box{centre - width / 2, visible.bottom - kMargin - kNoticeHeight, centre - width / 2 + width,
           visible.bottom - kMargin};
  if (box.top >= visible.top && width > 0) {
    DrawBox(hDC, box);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, kTextColor);
    DrawText(hDC, text, length, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(hDC, oldFont);
}
