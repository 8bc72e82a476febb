#include "platform/host/Compositor.h"

#include "platform/win/ComposeList.h"
#include "platform/win/Screen.h"
#include "platform/win/Styles.h"

#include <algorithm>
#include <vector>

namespace kestu {
namespace {

// (s * a + d * (255 - a)) / 255 per channel, rounded.
inline std::uint32_t BlendChannel(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
  std::uint32_t x = s * a + d * (255 - a) + 128;
  return (x + (x >> 8)) >> 8;
}

void BlendLayered(const ComposeItem& item, pixman_image_t* screen, const RECT& bounds, const pixman_box32_t& box) {
  auto* src = reinterpret_cast<std::uint8_t*>(pixman_image_get_data(item.m_pSurface));
  int srcStride = pixman_image_get_stride(item.m_pSurface);
  auto* dst = reinterpret_cast<std::uint8_t*>(pixman_image_get_data(screen));
  int dstStride = pixman_image_get_stride(screen);
  bool keyed = item.m_dwLayered & LWA_COLORKEY;
  std::uint32_t a = (item.m_dwLayered & LWA_ALPHA) ? item.m_alpha : 255;
  for (int y = box.y1; y < box.y2; ++y) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(src + static_cast<size_t>(y - item.m_rect.top) * srcStride) -
                    item.m_rect.left;
    auto* d = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y - bounds.top) * dstStride) - bounds.left;
    for (int x = box.x1; x < box.x2; ++x) {
      std::uint32_t sp = s[x] & 0x00FFFFFFu;
      if (keyed && sp == item.m_keyPixel) continue;
      if (a == 255) {
        d[x] = sp | 0xFF000000u;
        continue;
      }
      std::uint32_t dp = d[x];
      d[x] = 0xFF000000u | (BlendChannel(sp >> 16, (dp >> 16) & 0xFF, a) << 16) |
             (BlendChannel((sp >> 8) & 0xFF, (dp >> 8) & 0xFF, a) << 8) | BlendChannel(sp & 0xFF, dp & 0xFF, a);
    }
  }
}

// The part of the window that shows: its rectangle cut by its window region.
void WindowShape(const ComposeItem& item, pixman_region32_t* out) {
  const RECT& r = item.m_rect;
  pixman_region32_init_rect(out, r.left, r.top, static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
  if (item.m_pRegion) {
    pixman_region32_t shape;
    pixman_region32_init(&shape);
    pixman_region32_copy(&shape, const_cast<pixman_region32_t*>(item.m_pRegion));
    pixman_region32_translate(&shape, r.left, r.top);
    pixman_region32_intersect(out, out, &shape);
    pixman_region32_fini(&shape);
  }
}

}  // namespace

Compositor& Compositor::Get() {
  static Compositor s_compositor;
  return s_compositor;
}

Compositor::~Compositor() {
  if (m_pScreen) pixman_image_unref(m_pScreen);
}

void Compositor::EnsureScreen() {
  std::vector<RECT> monitors = Monitors();
  RECT all = monitors[0];
  for (const RECT& m : monitors) {
    all.left = std::min(all.left, m.left);
    all.top = std::min(all.top, m.top);
    all.right = std::max(all.right, m.right);
    all.bottom = std::max(all.bottom, m.bottom);
  }
  if (m_pScreen && all.left == m_bounds.left && all.top == m_bounds.top && all.right == m_bounds.right &&
      all.bottom == m_bounds.bottom)
    return;
  if (m_pScreen) pixman_image_unref(m_pScreen);
  m_bounds = all;
  m_pScreen = pixman_image_create_bits(PIXMAN_x8r8g8b8, all.right - all.left, all.bottom - all.top, nullptr, 0);
  AddScreenDamage(all);
}

bool Compositor::Update(pixman_region32_t* changed) {
  EnsureScreen();
  pixman_region32_t damage;
  pixman_region32_init(&damage);
  bool any = TakeScreenDamage(&damage);
  if (any) {
    pixman_region32_intersect_rect(&damage, &damage, m_bounds.left, m_bounds.top,
                                   static_cast<unsigned>(m_bounds.right - m_bounds.left),
                                   static_cast<unsigned>(m_bounds.bottom - m_bounds.top));
    any = pixman_region32_not_empty(&damage);
    if (any) Compose(&damage);
  }
  if (changed) pixman_region32_copy(changed, &damage);
  pixman_region32_fini(&damage);
  return any;
}

void Compositor::Compose(pixman_region32_t* area) {
  std::vector<ComposeItem> items = ComposeListBottomToTop();
  size_t n = items.size();
  // Top down: each window gets what is still uncovered of its shape; opaque windows cover what lies below.
  std::vector<pixman_region32_t> clips(n);
  pixman_region32_t remaining;
  pixman_region32_init(&remaining);
  pixman_region32_copy(&remaining, area);
  for (size_t i = n; i-- > 0;) {
    WindowShape(items[i], &clips[i]);
    pixman_region32_intersect(&clips[i], &clips[i], &remaining);
    if (!items[i].m_dwLayered) pixman_region32_subtract(&remaining, &remaining, &clips[i]);
  }
  pixman_region32_translate(&remaining, -m_bounds.left, -m_bounds.top);
  pixman_image_set_clip_region32(m_pScreen, &remaining);
  pixman_color_t black = {0, 0, 0, 0xFFFF};
  pixman_box32_t whole = {0, 0, m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top};
  pixman_image_fill_boxes(PIXMAN_OP_SRC, m_pScreen, &black, 1, &whole);
  pixman_region32_fini(&remaining);

  for (size_t i = 0; i < n; ++i) {
    const ComposeItem& item = items[i];
    if (pixman_region32_not_empty(&clips[i])) {
      if (item.m_dwLayered) {
        int count = 0;
        pixman_box32_t* boxes = pixman_region32_rectangles(&clips[i], &count);
        pixman_image_set_clip_region32(m_pScreen, nullptr);
        for (int b = 0; b < count; ++b) BlendLayered(item, m_pScreen, m_bounds, boxes[b]);
      } else {
        // Window pixels are opaque whatever their alpha byte says.
        pixman_image_t* opaque = pixman_image_create_bits(
            PIXMAN_x8r8g8b8, pixman_image_get_width(item.m_pSurface), pixman_image_get_height(item.m_pSurface),
            pixman_image_get_data(item.m_pSurface), pixman_image_get_stride(item.m_pSurface));
        pixman_region32_translate(&clips[i], -m_bounds.left, -m_bounds.top);
        pixman_image_set_clip_region32(m_pScreen, &clips[i]);
        const pixman_box32_t* e = pixman_region32_extents(&clips[i]);
        int ox = item.m_rect.left - m_bounds.left, oy = item.m_rect.top - m_bounds.top;
        pixman_image_composite32(PIXMAN_OP_SRC, opaque, nullptr, m_pScreen, e->x1 - ox, e->y1 - oy, 0, 0, e->x1, e->y1,
                                 e->x2 - e->x1, e->y2 - e->y1);
        pixman_image_unref(opaque);
      }
    }
    pixman_region32_fini(&clips[i]);
  }
  pixman_image_set_clip_region32(m_pScreen, nullptr);
}

DWORD Compositor::Pixel(int x, int y) {
  Update(nullptr);
  if (x < m_bounds.left || y < m_bounds.top || x >= m_bounds.right || y >= m_bounds.bottom) return 0;
  const auto* row = reinterpret_cast<const std::uint8_t*>(pixman_image_get_data(m_pScreen)) +
                    static_cast<size_t>(y - m_bounds.top) * pixman_image_get_stride(m_pScreen);
  return reinterpret_cast<const std::uint32_t*>(row)[x - m_bounds.left] & 0x00FFFFFFu;
}

}  // namespace kestu
