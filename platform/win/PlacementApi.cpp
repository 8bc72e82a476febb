// Window rectangles, showing and hiding, z-order, window regions and layered attributes.
#include "platform/win/Window.h"

#include "platform/base/LastError.h"
#include "platform/base/VirtualMemory.h"
#include "platform/gdi/Region.h"
#include "platform/win/ComposeList.h"
#include "platform/win/HostBackend.h"
#include "platform/win/RemoteWindows.h"
#include "platform/win/WindowInternal.h"
#include "platform/win/WindowTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Places windows: each call finds the WindowRecord behind a handle, changes its rectangle, style
// bits, z-order, region or layered attributes, and reports the touched screen area through
// DamageWindow. Visible changes are damaged before and after, so both the old and the new area are
// redrawn. The pixman surface follows the window's size, and its pages are given up while the
// window is hidden or covered; coming back means a whole repaint. SendMessage can run a procedure
// that destroys the window, so code that needs the record afterwards looks it up again by handle.
constexpr DWORD kErrorInvalidWindowHandle = 1400;

kestu::WindowTable& Table() { return kestu::WindowTable::Get(); }

// Sets the last error for an unknown handle, so callers only return their failure value. Plain
// state queries such as IsWindowVisible use Find directly and leave the last error alone.
kestu::WindowRecord* Checked(HWND hWnd) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  if (!w) SetLastError(kErrorInvalidWindowHandle);
  return w;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Shows a hidden window: it gets WM_SHOWWINDOW when asked for and paints afresh.
void MakeVisible(kestu::WindowRecord* w, bool notify) {
  HWND hWnd = w->m_hWnd;
  if (notify) {
    SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
    // The handler may have destroyed the window or shown it itself; then nothing is left to do
    // here, and the old pointer must not be used.
    if (!(w = Table().Find(hWnd)) || w->m_bVisible) return;
  }
  w->m_bVisible = true;
  w->m_dwStyle |= WS_VISIBLE;
  Table().ZChanged();
  kestu::PrepareSurfaceForPaint(w);
  kestu::InvalidateWhole(w, true);
  kestu::DamageWindow(w);
}

void MakeHidden(kestu::WindowRecord* w, bool notify) {
  HWND hWnd = w->m_hWnd;
  if (notify) {
    SendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
    if (!(w = Table().Find(hWnd)) || !w->m_bVisible) return;
  }
  // Damage comes before the flag is cleared, because DamageWindow adds nothing for a window that
  // is not on screen. MakeVisible has the opposite order for the same reason.
  kestu::DamageWindow(w);
  w->m_bVisible = false;
  w->m_dwStyle &= ~WS_VISIBLE;
  Table().ZChanged();
  // Shown again, the window is painted whole, so its picture need not stay in memory meanwhile.
  kestu::ReleaseSurfacePages(w);
  kestu::ReleaseWindowState(hWnd);
}

// An unchanged state returns early, so no second WM_SIZE goes out. WM_SIZE is sent last and the
// record is not used after it; callers must look the window up again.
void SetMinimized(kestu::WindowRecord* w, bool minimized) {
  if (w->m_bMinimized == minimized) return;
  HWND hWnd = w->m_hWnd;
  kestu::DamageWindow(w);
  w->m_bMinimized = minimized;
  if (minimized)
    w->m_dwStyle |= WS_MINIMIZE;
  else
    w->m_dwStyle &= ~WS_MINIMIZE;
  Table().ZChanged();
  kestu::DamageWindow(w);
  if (hWnd == Table().m_hMain)
    if (kestu::HostBackend* host = kestu::CurrentHostBackend()) host->SetMinimized(minimized);
  if (minimized) {
    kestu::ReleaseWindowState(hWnd);
    SendMessage(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
  } else {
    // Minimizing leaves m_rect alone, so the size reported here is the one the window had before.
    SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(w->m_rect), Height(w->m_rect)));
  }
}

}  // namespace

namespace kestu {

void DamageWindow(const WindowRecord* w) {
  if (w && Table().OnScreen(w)) AddScreenDamage(w->m_rect);
}

// Expects m_rect to hold the new size already. An equal size keeps the surface and its pixels.
void ResizeSurface(WindowRecord* w) {
  int width = Width(w->m_rect), height = Height(w->m_rect);
  if (w->m_pSurface && pixman_image_get_width(w->m_pSurface) == width &&
      pixman_image_get_height(w->m_pSurface) == height)
    return;
  pixman_image_t* fresh = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, 0);
  if (!fresh) return;  // zero-size windows have a zero-size surface; failure keeps the old one
  if (w->m_pSurface) {
    // A resized window is painted whole before it is shown again; a hidden one keeps nothing of its old
    // pixels, so its new surface is not even touched until then (the first touch of each page costs).
    if (w->m_bVisible)
      pixman_image_composite32(PIXMAN_OP_SRC, w->m_pSurface, nullptr, fresh, 0, 0, 0, 0, 0, 0,
                               std::min(width, pixman_image_get_width(w->m_pSurface)),
                               std::min(height, pixman_image_get_height(w->m_pSurface)));
    pixman_image_unref(w->m_pSurface);
  }
  w->m_pSurface = fresh;
  if (w->m_bVisible) PrepareSurfaceForPaint(w);
  pixman_box32_t client = {0, 0, width, height};
  // Drops pending paint outside the new area: after shrinking from 200 to 150 pixels wide, nothing
  // right of x = 149 stays in the update region.
  pixman_region32_intersect_rect(&w->m_update, &w->m_update, client.x1, client.y1, width, height);
}

// Gives up the memory behind the pixels, but the image stays attached to the window. The length is
// stride times height: 800x480 at 4 bytes a pixel is 3200 * 480 = 1,536,000 bytes.
void ReleaseSurfacePages(const WindowRecord* w) {
  if (w->m_pSurface)
    ReleasePages(pixman_image_get_data(w->m_pSurface),
                 static_cast<size_t>(pixman_image_get_stride(w->m_pSurface)) * pixman_image_get_height(w->m_pSurface));
}

// Walks the windows from the top, collecting in one region what the opaque ones hide. A window
// with nothing left after subtracting that region is covered. With an opaque 800x480 window on
// top, one at (100,100)-(300,200) is covered; give the top one an alpha and the lower one counts
// as shown again.
void UpdateCoveredSurfaces() {
  // What decides coverage, top first: a change in it is rare, a look at it cheap.
  // Runs before every fetch: both lists keep their storage, so an unchanged screen allocates nothing.
  static std::vector<std::uintptr_t> s_seen, s_now;
  std::vector<std::uintptr_t>& now = s_now;
  now.clear();
  const auto& order = Table().ZOrder();
  for (const WindowRecord* w : order) {
    if (!Table().OnScreen(w) || !w->m_pSurface) continue;
    // Seven values for each window, in z-order, so a restacking alone also makes the lists differ.
    // The extra 0x100 keeps a layered window without attributes apart from one that is not
    // layered.
    now.insert(now.end(), {reinterpret_cast<std::uintptr_t>(w->m_hWnd), static_cast<std::uintptr_t>(w->m_rect.left),
                           static_cast<std::uintptr_t>(w->m_rect.top), static_cast<std::uintptr_t>(w->m_rect.right),
                           static_cast<std::uintptr_t>(w->m_rect.bottom), reinterpret_cast<std::uintptr_t>(w->m_hRegion),
                           (w->m_dwExStyle & WS_EX_LAYERED) ? w->m_dwLayered | 0x100u : 0u});
  }
  if (now == s_seen) return;
  // The swap hands the old list's storage to the next call, which clears and refills it.
  s_seen.swap(now);
  pixman_region32_t above;
  pixman_region32_init(&above);
  for (WindowRecord* w : order) {
    if (!Table().OnScreen(w) || !w->m_pSurface) continue;
    pixman_region32_t shape, shown;
    WindowScreenShape(w->m_rect, w->m_hRegion ? RegionData(w->m_hRegion) : nullptr, &shape);
    pixman_region32_init(&shown);
    pixman_region32_subtract(&shown, &shape, &above);
    const bool covered = !pixman_region32_not_empty(&shown);
    // Only a change of state acts: a window that stays covered is not released again, and one that
    // stays shown is not repainted.
    if (covered && !w->m_bCovered) {
      w->m_bCovered = true;
      ReleaseSurfacePages(w);
    } else if (!covered && w->m_bCovered) {
      // The pixels were given up while covered, so the whole window has to be painted, not just
      // the part that came into view.
      w->m_bCovered = false;
      PrepareSurfaceForPaint(w);
      InvalidateWhole(w, true);
    }
    // See-through windows (alpha, colour key) cover nothing.
    if (!((w->m_dwExStyle & WS_EX_LAYERED) && w->m_dwLayered)) pixman_region32_union(&above, &above, &shape);
    pixman_region32_fini(&shape);
    pixman_region32_fini(&shown);
  }
  pixman_region32_fini(&above);
}

void PrepareSurfaceForPaint(const WindowRecord* w) {
  if (w->m_pSurface)
    PrepareForWriting(pixman_image_get_data(w->m_pSurface),
                      static_cast<size_t>(pixman_image_get_stride(w->m_pSurface)) * pixman_image_get_height(w->m_pSurface));
}

// A refusal lets the search go on to the next window below, so clicks pass through disabled
// windows, areas cut away by the region and key-coloured pixels. Alpha does not matter here.
bool TakesPoint(const WindowRecord* w, POINT pt) {
  if (!Table().OnScreen(w) || (w->m_dwStyle & WS_DISABLED)) return false;
  const RECT& r = w->m_rect;
  // Right and bottom edges are outside: a window from x = 10 to 20 takes 10 through 19.
  if (pt.x < r.left || pt.y < r.top || pt.x >= r.right || pt.y >= r.bottom) return false;
  int cx = pt.x - r.left, cy = pt.y - r.top;
  if (w->m_hRegion && !PtInRegion(w->m_hRegion, cx, cy)) return false;
  return !IsKeyPixel(w, cx, cy);
}

bool IsKeyPixel(const WindowRecord* w, int x, int y) {
  if (!(w->m_dwLayered & LWA_COLORKEY) || !w->m_pSurface) return false;
  int width = pixman_image_get_width(w->m_pSurface), height = pixman_image_get_height(w->m_pSurface);
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  // The stride is in bytes, so the row is found through a byte pointer before going back to 32-bit
  // pixels.
  const auto* row = reinterpret_cast<const std::uint8_t*>(pixman_image_get_data(w->m_pSurface)) +
                    static_cast<size_t>(y) * pixman_image_get_stride(w->m_pSurface);
  std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
  COLORREF key = w->m_crKey;
  // COLORREF has red in the low byte, the surface has blue there. RGB(255, 0, 128) is stored as
  // 0x008000FF and becomes 0x00FF0080. The pixel's alpha byte is masked off before comparing.
  std::uint32_t keyPixel = (static_cast<std::uint32_t>(GetRValue(key)) << 16) | (GetGValue(key) << 8) | GetBValue(key);
  return (pixel & 0x00FFFFFFu) == keyPixel;
}

}  // namespace kestu

BOOL GetWindowRect(HWND hWnd, RECT* rect) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w || !rect) return FALSE;
  *rect = w->m_rect;
  return TRUE;
}

// Windows have no frame here: the client area is the whole window moved to (0, 0). The two
// conversions below therefore only add or subtract the window's corner.
BOOL GetClientRect(HWND hWnd, RECT* rect) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w || !rect) return FALSE;
  *rect = {0, 0, Width(w->m_rect), Height(w->m_rect)};
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* point) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w || !point) return FALSE;
  // In a window at (100, 50), client point (10, 5) becomes (110, 55).
  point->x += w->m_rect.left;
  point->y += w->m_rect.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* point) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w || !point) return FALSE;
  point->x -= w->m_rect.left;
  point->y -= w->m_rect.top;
  return TRUE;
}

// Works in a fixed order: new rectangle, z-order, surface, visibility, activation, and the
// messages last. Showing and hiding through the flags sends no WM_SHOWWINDOW, unlike ShowWindow.
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w) return FALSE;
  RECT old = w->m_rect;
  RECT next = old;
  if (!(flags & SWP_NOMOVE)) next = {x, y, x + Width(old), y + Height(old)};
  // Starts from the possibly moved corner; negative sizes become 0. With SWP_NOMOVE,
  // (10,10)-(110,60) resized to 200x80 gives (10,10)-(210,90).
  if (!(flags & SWP_NOSIZE)) next = {next.left, next.top, next.left + std::max(width, 0), next.top + std::max(height, 0)};
  kestu::DamageWindow(w);
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) {
      w->m_dwExStyle |= WS_EX_TOPMOST;
      Table().Raise(w);
    } else if (insertAfter == HWND_NOTOPMOST) {
      w->m_dwExStyle &= ~WS_EX_TOPMOST;
      Table().Raise(w);
    } else if (insertAfter == HWND_TOP) {
      Table().Raise(w);
    } else if (insertAfter == HWND_BOTTOM) {
      Table().Lower(w);
    } else if (kestu::WindowRecord* above = Table().Find(insertAfter); above && above != w) {
      Table().PlaceBelow(w, above);
    }
  }
  bool moved = next.left != old.left || next.top != old.top;
  bool sized = Width(next) != Width(old) || Height(next) != Height(old);
  // Must come before ResizeSurface, which reads the size from m_rect.
  w->m_rect = next;
  if (sized) {
    kestu::ResizeSurface(w);
    kestu::InvalidateWhole(w, true);
  }
  if ((flags & SWP_SHOWWINDOW) && !w->m_bVisible) MakeVisible(w, false);
  if ((flags & SWP_HIDEWINDOW) && w->m_bVisible) MakeHidden(w, false);
  if (!(w = Table().Find(hWnd))) return TRUE;
  kestu::DamageWindow(w);
  if (!(flags & SWP_NOACTIVATE) && w->m_bVisible && !(flags & SWP_HIDEWINDOW) && !(w->m_dwExStyle & WS_EX_NOACTIVATE))
    kestu::ActivateWindow(hWnd, WA_ACTIVE, false);
  // From here only the handle and the local copies are used, since activation or the WM_MOVE
  // handler may destroy the window.
  if (moved) SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(next.left, next.top));
  if (sized) SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(next), Height(next)));
  return TRUE;
}

// SWP_NOZORDER keeps the null insertAfter from being looked at.
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Without SWP_NOACTIVATE this also activates a visible window, unless it has WS_EX_NOACTIVATE.
BOOL BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL ShowWindow(HWND hWnd, int command) {
  if (kestu::IsRemoteWindow(hWnd)) return kestu::RemoteRequest(hWnd, kestu::RemoteOp::Show, 0, command, 0);
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w) return FALSE;
  BOOL wasVisible = w->m_bVisible ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      if (w->m_bVisible) MakeHidden(w, true);
      return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      // A hidden window is first made visible, then minimized, so it ends up both visible and
      // iconic.
      if (!w->m_bVisible) MakeVisible(w, true);
      if ((w = Table().Find(hWnd))) SetMinimized(w, true);
      return wasVisible;
    default:
      break;
  }
  bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE;
  // SW_SHOW and SW_SHOWNA leave a minimized window minimized, and the check before activation then
  // skips it. SW_RESTORE clears the state first and so goes on to activate.
  bool restore = command != SW_SHOW && command != SW_SHOWNA;
  if (!w->m_bVisible) MakeVisible(w, true);
  if (!(w = Table().Find(hWnd))) return wasVisible;
  if (restore) SetMinimized(w, false);
  if (activate && (w = Table().Find(hWnd)) && w->m_bVisible && !w->m_bMinimized)
    kestu::ActivateWindow(hWnd, WA_ACTIVE, true);
  return wasVisible;
}

BOOL IsWindowVisible(HWND hWnd) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  return (w && w->m_bVisible) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  return (w && w->m_bMinimized) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w) return FALSE;
  // The result is the state before the call: TRUE when the window was disabled.
  BOOL wasDisabled = (w->m_dwStyle & WS_DISABLED) ? TRUE : FALSE;
  if (enable)
    w->m_dwStyle &= ~WS_DISABLED;
  else
    w->m_dwStyle |= WS_DISABLED;
  if (!enable) kestu::ReleaseWindowState(hWnd);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
  kestu::WindowRecord* w = Table().Find(hWnd);
  return (w && !(w->m_dwStyle & WS_DISABLED)) ? TRUE : FALSE;
}

int SetWindowRgn(HWND hWnd, HRGN region, BOOL /*redraw*/) {
  kestu::WindowRecord* w = Checked(hWnd);
  // A bad region is refused before anything changes, so the caller still owns it and the window
  // keeps its old one.
  if (!w || (region && !kestu::RegionData(region))) return 0;
  kestu::DamageWindow(w);
  // Setting the region the window already holds must not delete it, as it stays in use.
  if (w->m_hRegion && w->m_hRegion != region) DeleteObject(w->m_hRegion);
  w->m_hRegion = region;
  kestu::DamageWindow(w);
  return 1;
}

int GetWindowRgn(HWND hWnd, HRGN region) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w || !w->m_hRegion || !kestu::RegionData(region)) return ERROR;
  return CombineRgn(region, w->m_hRegion, nullptr, RGN_COPY);
}

BOOL SetLayeredWindowAttributes(HWND hWnd, COLORREF colorKey, BYTE alpha, DWORD flags) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w) return FALSE;
  if (!(w->m_dwExStyle & WS_EX_LAYERED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Key and alpha are stored even when their flag is not given; the flags decide what takes
  // effect, as in IsKeyPixel.
  w->m_dwLayered = flags & (LWA_COLORKEY | LWA_ALPHA);
  w->m_crKey = colorKey & 0x00FFFFFFu;
  w->m_alpha = alpha;
  kestu::DamageWindow(w);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hWnd, COLORREF* colorKey, BYTE* alpha, DWORD* flags) {
  kestu::WindowRecord* w = Checked(hWnd);
  if (!w || !(w->m_dwExStyle & WS_EX_LAYERED)) return FALSE;
  if (colorKey) *colorKey = w->m_crKey;
  if (alpha) *alpha = w->m_alpha;
  if (flags) *flags = w->m_dwLayered;
  return TRUE;
}

// The z-order starts at the top, so the first window that takes the point is the one seen there.
HWND WindowFromPoint(POINT pt) {
  for (kestu::WindowRecord* w : Table().ZOrder())
    if (kestu::TakesPoint(w, pt)) return w->m_hWnd;
  return nullptr;
}
