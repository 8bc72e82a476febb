/*
 * Keeps the drawing state of device contexts and implements the calls that change or query it.
 * Each call resolves its handle with LookupDC and returns a failure value if that finds nothing.
 * Drawing is bounded by m_clip, which is derived from the target's area and the user clip, so a
 * change to either must be followed by UpdateClip. Selected objects are counted through Swap,
 * RetainState and ReleaseState, and every saved state holds its own counts and its own copy of the
 * clip region.
 */
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/SurfaceDC.h"

namespace kestu {

// The regions are initialised and m_pTarget is null before SetTarget runs, because SetTarget
// finalises the old area and drops the old image. The stock objects go in through Swap so that
// they are counted like any other selection.
DeviceContext::DeviceContext(pixman_image_t* target, const pixman_region32_t* area) : GdiObject(kKind), m_pTarget(nullptr) {
  pixman_region32_init(&m_area);
  pixman_region32_init(&m_clip);
  pixman_region32_init(&m_state.m_userClip);
  SetTarget(target, area);
  Swap(m_state.m_pFont, static_cast<FontObject*>(LookupAnyObject(GetStockObject(DEFAULT_GUI_FONT))));
  Swap(m_state.m_pBrush, static_cast<BrushObject*>(LookupAnyObject(GetStockObject(WHITE_BRUSH))));
  Swap(m_state.m_pPen, static_cast<PenObject*>(LookupAnyObject(GetStockObject(BLACK_PEN))));
}

// Saved states that were never restored still hold selection counts and regions, so they are
// released along with the current one.
DeviceContext::~DeviceContext() {
  while (!m_saved.empty()) {
    ReleaseState(m_saved.back());
    m_saved.pop_back();
  }
  ReleaseState(m_state);
  if (m_pTarget) pixman_image_unref(m_pTarget);
  pixman_region32_fini(&m_area);
  pixman_region32_fini(&m_clip);
}

void DeviceContext::SetTarget(pixman_image_t* target, const pixman_region32_t* area) {
  // The new image is referenced before the old one is released, so setting the same image again
  // cannot free it in between.
  if (target) pixman_image_ref(target);
  if (m_pTarget) pixman_image_unref(m_pTarget);
  m_pTarget = target;
  pixman_region32_fini(&m_area);
  if (target)
    pixman_region32_init_rect(&m_area, 0, 0, pixman_image_get_width(target), pixman_image_get_height(target));
  else
    pixman_region32_init(&m_area);
  // The area can only shrink the target's own rectangle, so m_area never reaches outside the
  // image. With no target it stays empty and nothing can be drawn.
  if (area) pixman_region32_intersect(&m_area, &m_area, const_cast<pixman_region32_t*>(area));
  UpdateClip();
}

void DeviceContext::UpdateClip() {
  if (m_state.m_bUserClip)
    pixman_region32_intersect(&m_clip, &m_area, &m_state.m_userClip);
  else
    pixman_region32_copy(&m_clip, &m_area);
}

// Turns a plain member-by-member copy of a state into an independent one. Until this runs, the
// copy shares region storage with the original and its objects are not counted for it.
void DeviceContext::RetainState(DcState& state) {
  for (GdiObject* object : {static_cast<GdiObject*>(state.m_pFont), static_cast<GdiObject*>(state.m_pBrush),
                            static_cast<GdiObject*>(state.m_pPen), static_cast<GdiObject*>(state.m_pBitmap)})
    if (object) ++object->m_nSelected;
  pixman_region32_t copy;
  pixman_region32_init(&copy);
  pixman_region32_copy(&copy, &state.m_userClip);
  // The old region value is overwritten without being finalised, since its storage still belongs
  // to the state that was copied.
  state.m_userClip = copy;
}

// Ends a state's ownership. Its region is finalised here, so the state must be discarded or
// overwritten afterwards, never released twice.
void DeviceContext::ReleaseState(DcState& state) {
  ReleaseSelection(state.m_pFont);
  ReleaseSelection(state.m_pBrush);
  ReleaseSelection(state.m_pPen);
  ReleaseSelection(state.m_pBitmap);
  pixman_region32_fini(&state.m_userClip);
}

DeviceContext* LookupDC(HDC dc) { return Lookup<DeviceContext>(dc); }

// The DC takes its own reference to the surface, so the caller keeps and releases its own.
HDC CreateSurfaceDC(pixman_image_t* surface, const pixman_region32_t* clip) {
  if (!surface) return nullptr;
  return static_cast<HDC>(RegisterObject(new DeviceContext(surface, clip)));
}

void DestroySurfaceDC(HDC dc) { DeleteDC(dc); }

}  // namespace kestu

using namespace kestu;

// The argument is ignored. The starting bitmap is created on the first call, marked as stock and
// then shared by all memory DCs.
HDC CreateCompatibleDC(HDC) {
  // A memory DC starts on a 1x1 bitmap of its own, as GDI's do, so drawing before a selection is harmless.
  static HBITMAP s_default = [] {
    HBITMAP bitmap = NewBitmap(1, 1);
    LookupAnyObject(bitmap)->m_bStock = true;
    return bitmap;
  }();
  auto* dc = new DeviceContext(nullptr, nullptr);
  dc->m_bMemory = true;
  auto* bitmap = Lookup<BitmapObject>(s_default);
  // The bitmap is selected and its image made the target together, keeping the rule that a memory
  // DC draws into its selected bitmap.
  dc->Swap(dc->m_state.m_pBitmap, bitmap);
  dc->SetTarget(bitmap->Image(), nullptr);
  return static_cast<HDC>(RegisterObject(dc));
}

BOOL DeleteDC(HDC handle) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return FALSE;
  RetireObject(dc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  DeviceContext* dc = LookupDC(handle);
  GdiObject* target = LookupAnyObject(object);
  if (!dc || !target) return nullptr;
  DcState& s = dc->m_state;
  switch (target->Kind()) {
    case GdiKind::Font:
      return dc->Swap(s.m_pFont, static_cast<FontObject*>(target));
    case GdiKind::Brush:
      return dc->Swap(s.m_pBrush, static_cast<BrushObject*>(target));
    case GdiKind::Pen:
      return dc->Swap(s.m_pPen, static_cast<PenObject*>(target));
    case GdiKind::Bitmap: {
      // A surface DC's target is fixed by its creator, so only memory DCs accept a bitmap.
      if (!dc->m_bMemory) return nullptr;
      auto* bitmap = static_cast<BitmapObject*>(target);
      // The user clip survives the change of bitmap: SetTarget intersects it with the new image's
      // area.
      dc->SetTarget(bitmap->Image(), nullptr);
      return dc->Swap(s.m_pBitmap, bitmap);
    }
    case GdiKind::Region:
      // The region is copied rather than selected, so there is no previous object to return; the
      // integer result travels in the handle type.
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(handle, static_cast<HRGN>(object))));
    default:
      return nullptr;
  }
}

// The result is borrowed and its selection count is unchanged. A surface DC has no bitmap, so
// OBJ_BITMAP gives null there.
HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_FONT: return dc->m_state.m_pFont;
    case OBJ_BRUSH: return dc->m_state.m_pBrush;
    case OBJ_PEN: return dc->m_state.m_pPen;
    case OBJ_BITMAP: return dc->m_state.m_pBitmap;
    default: return nullptr;
  }
}

namespace {

// Shared body of the simple setters: stores value in the chosen DcState field and returns the old
// one, or failure when the handle has no DC. Callers validate or mask the value first.
template <typename T>
T Exchange(HDC handle, T DcState::*field, T value, T failure) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return failure;
  T old = dc->m_state.*field;
  dc->m_state.*field = value;
  return old;
}

}  // namespace

// Masking to 24 bits means CLR_INVALID can never be stored, so getting it back always signals
// failure.
COLORREF SetTextColor(HDC dc, COLORREF color) { return Exchange(dc, &DcState::m_crText, color & 0xFFFFFF, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return Exchange(dc, &DcState::m_crBack, color & 0xFFFFFF, CLR_INVALID); }
COLORREF GetTextColor(HDC handle) {
  DeviceContext* dc = LookupDC(handle);
  return dc ? dc->m_state.m_crText : CLR_INVALID;
}
COLORREF GetBkColor(HDC handle) {
  DeviceContext* dc = LookupDC(handle);
  return dc ? dc->m_state.m_crBack : CLR_INVALID;
}
int SetBkMode(HDC dc, int mode) {
  // Both valid modes are nonzero, which leaves 0 free to mean failure.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(dc, &DcState::m_nBkMode, mode, 0);
}
int GetBkMode(HDC handle) {
  DeviceContext* dc = LookupDC(handle);
  return dc ? dc->m_state.m_nBkMode : 0;
}
int SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return Exchange(dc, &DcState::m_nFillMode, mode, 0);
}
int SetStretchBltMode(HDC dc, int mode) {
  // The range runs from BLACKONWHITE to HALFTONE.
  if (mode < 1 || mode > 4) return 0;
  return Exchange(dc, &DcState::m_nStretchMode, mode, 0);
}

int GetDeviceCaps(HDC handle, int index) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return ScreenDpi();
    case BITSPIXEL:
      return 32;
    case HORZRES:
      // The size is that of the DC's own target, not of the screen.
      return dc->m_pTarget ? pixman_image_get_width(dc->m_pTarget) : 0;
    case VERTRES:
      return dc->m_pTarget ? pixman_image_get_height(dc->m_pTarget) : 0;
    default:
      return 0;
  }
}

int SaveDC(HDC handle) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return 0;
  // The order matters: copy, retain, then push. The pushed entry takes over the counts and the
  // region, so the local copy must not be released.
  DcState copy = dc->m_state;
  dc->RetainState(copy);
  dc->m_saved.push_back(copy);
  // Levels count from 1, so the first save returns 1.
  return static_cast<int>(dc->m_saved.size());
}

BOOL RestoreDC(HDC handle, int level) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return FALSE;
  int count = static_cast<int>(dc->m_saved.size());
  // With three saved states, level -1 gives index 2, the newest, and level 2 gives index 1. Level
  // 0 gives -1 and is refused.
  int index = level < 0 ? count + level : level - 1;
  if (index < 0 || index >= count || level == 0) return FALSE;
  // States newer than the requested one are dropped, so they cannot be restored later.
  while (static_cast<int>(dc->m_saved.size()) > index + 1) {
    dc->ReleaseState(dc->m_saved.back());
    dc->m_saved.pop_back();
  }
  // Kept only to compare addresses after the release; it must not be dereferenced.
  BitmapObject* previousBitmap = dc->m_state.m_pBitmap;
  dc->ReleaseState(dc->m_state);
  // The saved entry's counts and region pass to the current state as they are. Retaining them
  // again, or releasing the entry on pop, would upset the counts.
  dc->m_state = dc->m_saved.back();
  dc->m_saved.pop_back();
  // Only a different bitmap needs a new target; otherwise the restored user clip just has to be
  // applied again.
  if (dc->m_bMemory && dc->m_state.m_pBitmap != previousBitmap)
    dc->SetTarget(dc->m_state.m_pBitmap->Image(), nullptr);
  else
    dc->UpdateClip();
  return TRUE;
}

BOOL GetViewportOrgEx(HDC handle, POINT* origin) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc || !origin) return FALSE;
  *origin = dc->m_state.m_ptOrigin;
  return TRUE;
}

BOOL SetViewportOrgEx(HDC handle, int x, int y, POINT* previous) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->m_state.m_ptOrigin;
  // The clip is held in device pixels, so moving the origin does not require UpdateClip.
  dc->m_state.m_ptOrigin = POINT{x, y};
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, POINT* previous) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return FALSE;
  POINT o = dc->m_state.m_ptOrigin;
  return SetViewportOrgEx(handle, o.x + dx, o.y + dy, previous);
}

int SelectClipRgn(HDC handle, HRGN region) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return ERROR;
  pixman_region32_t* data = RegionData(region);
  // A handle without region data fails before anything changes, while a null region removes the
  // user clip.
  if (region && !data) return ERROR;
  dc->m_state.m_bUserClip = data != nullptr;
  // The data is copied, so later changes to the caller's region do not affect the DC.
  if (data) pixman_region32_copy(&dc->m_state.m_userClip, data);
  dc->UpdateClip();
  return RegionComplexity(&dc->m_clip);
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc) return ERROR;
  POINT o = dc->m_state.m_ptOrigin;
  pixman_region32_t rect;
  // The rectangle is logical: with origin (10, 5), 0,0,20,20 becomes device pixels 10,5 to 30,25.
  // A flat or inverted one becomes an empty region and clips everything away.
  if (left < right && top < bottom)
    pixman_region32_init_rect(&rect, left + o.x, top + o.y, right - left, bottom - top);
  else
    pixman_region32_init(&rect);
  // Without a user clip the stored region is stale, so the intersection starts from the whole
  // drawable area.
  if (!dc->m_state.m_bUserClip) pixman_region32_copy(&dc->m_state.m_userClip, &dc->m_area);
  pixman_region32_intersect(&dc->m_state.m_userClip, &dc->m_state.m_userClip, &rect);
  pixman_region32_fini(&rect);
  dc->m_state.m_bUserClip = true;
  dc->UpdateClip();
  return RegionComplexity(&dc->m_clip);
}

int GetClipBox(HDC handle, RECT* box) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc || !box) return ERROR;
  const pixman_box32_t* e = pixman_region32_extents(&dc->m_clip);
  POINT o = dc->m_state.m_ptOrigin;
  // An empty clip reports plain zeros; subtracting the origin would turn them into a misleading
  // position.
  if (!pixman_region32_not_empty(&dc->m_clip))
    *box = RECT{0, 0, 0, 0};
  else
    *box = RECT{e->x1 - o.x, e->y1 - o.y, e->x2 - o.x, e->y2 - o.y};
  return RegionComplexity(&dc->m_clip);
}

COLORREF GetPixel(HDC handle, int x, int y) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc || !dc->m_pTarget) return CLR_INVALID;
  x += dc->m_state.m_ptOrigin.x;
  y += dc->m_state.m_ptOrigin.y;
  // The clip lies inside the target image, so passing this test also proves that x and y are valid
  // indices for the row access below.
  if (!pixman_region32_contains_point(&dc->m_clip, x, y, nullptr)) return CLR_INVALID;
  uint32_t* row = pixman_image_get_data(dc->m_pTarget) + static_cast<size_t>(y) * (pixman_image_get_stride(dc->m_pTarget) / 4);
  return ColorOf(row[x]);
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  DeviceContext* dc = LookupDC(handle);
  if (!dc || !dc->m_pTarget) return CLR_INVALID;
  x += dc->m_state.m_ptOrigin.x;
  y += dc->m_state.m_ptOrigin.y;
  if (!pixman_region32_contains_point(&dc->m_clip, x, y, nullptr)) return CLR_INVALID;
  uint32_t* row = pixman_image_get_data(dc->m_pTarget) + static_cast<size_t>(y) * (pixman_image_get_stride(dc->m_pTarget) / 4);
  // PixelOf swaps red and blue and sets the top byte: 0x0000FF, red, is stored as 0xFFFF0000.
  row[x] = PixelOf(color);
  return color & 0xFFFFFF;
}
