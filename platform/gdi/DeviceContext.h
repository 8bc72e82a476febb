#pragma once
// Device contexts: a target image (a window's surface or a selected bitmap), a clip in device
// pixels, a viewport origin and the selected drawing objects and colours.

#include "platform/base/Types.h"
#include "platform/gdi/GdiObject.h"

#include <pixman.h>

#include <vector>

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
inline constexpr UINT OBJ_PEN = 1;
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_FONT = 6;
inline constexpr UINT OBJ_BITMAP = 7;

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Returns the previous object of that kind; for a region, the clip's complexity.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int SetStretchBltMode(HDC dc, int mode);
int GetDeviceCaps(HDC dc, int index);
int SaveDC(HDC dc);
// A negative level counts back from the newest saved state.
BOOL RestoreDC(HDC dc, int level);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
// The clip region is in device pixels; null removes it.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* box);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

namespace kestu {

class BitmapObject;
class BrushObject;
class PenObject;
class FontObject;

// The state SaveDC keeps.
struct DcState {
  FontObject* m_pFont = nullptr;      // selected font (never null after creation)
  BrushObject* m_pBrush = nullptr;    // selected brush
  PenObject* m_pPen = nullptr;        // selected pen
  BitmapObject* m_pBitmap = nullptr;  // selected bitmap (memory DCs)
  COLORREF m_crText = 0;              // text colour
  COLORREF m_crBack = 0xFFFFFF;       // background colour for opaque text
  int m_nBkMode = OPAQUE;             // TRANSPARENT or OPAQUE
  int m_nFillMode = 1;                // ALTERNATE or WINDING
  int m_nStretchMode = 1;             // BLACKONWHITE (nearest) or HALFTONE (filtered)
  POINT m_ptOrigin{0, 0};             // viewport origin: device = logical + origin
  POINT m_ptCurrent{0, 0};            // pen position for LineTo, logical
  bool m_bUserClip = false;           // a clip region was selected
  pixman_region32_t m_userClip;       // that region, device pixels (valid when m_bUserClip)
};

class DeviceContext : public GdiObject {
 public:
  static constexpr GdiKind kKind = GdiKind::DC;
  DeviceContext(pixman_image_t* target, const pixman_region32_t* area);
  ~DeviceContext() override;

  // Device pixels where drawing may land: the target's area, cut by the selected clip.
  const pixman_region32_t* Clip() const { return &m_clip; }
  pixman_image_t* Target() const { return m_pTarget; }
  void SetTarget(pixman_image_t* target, const pixman_region32_t* area);
  void UpdateClip();
  // Replaces a selected object in a state slot, keeping the selection counts right.
  template <typename T>
  T* Swap(T*& slot, T* object) {
    T* old = slot;
    if (object) ++object->m_nSelected;
    slot = object;
    ReleaseSelection(old);
    return old;
  }
  void RetainState(DcState& state);
  void ReleaseState(DcState& state);

  DcState m_state;                    // current drawing state
  std::vector<DcState> m_saved;       // SaveDC stack
  pixman_image_t* m_pTarget;          // where pixels go (a reference is held)
  pixman_region32_t m_area;           // drawable part of the target, device pixels
  pixman_region32_t m_clip;           // m_area cut by the user clip
  bool m_bMemory = false;             // made by CreateCompatibleDC: the target follows the selected bitmap
};

DeviceContext* LookupDC(HDC dc);
// COLORREF to a pixman a8r8g8b8 pixel (opaque).
inline uint32_t PixelOf(COLORREF color) {
  return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
inline COLORREF ColorOf(uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

}  // namespace kestu
