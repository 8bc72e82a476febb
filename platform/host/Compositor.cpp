/*
 * Keeps one picture of the whole desktop up to date by composing the window surfaces over black,
 * redrawing only damaged areas. Update first makes the picture match the monitors' bounds, then
 * takes the pending damage and hands it to Compose, which shares the area out among the windows
 * from the top down and paints from the bottom up. The pixels live in the buffer given to
 * UseBuffer when its size fits, otherwise in memory pixman allocates; replacing the picture
 * damages the whole screen. Damage, window rectangles and clip boxes are in screen coordinates,
 * and subtracting m_bounds' corner gives the position in the picture.
 */
#include "platform/host/Compositor.h"

#include "platform/base/VirtualMemory.h"
#include "platform/win/ComposeList.h"
#include "platform/win/Screen.h"
#include "platform/win/Styles.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <vector>

namespace kestu {
namespace {

// d = (s * m + d * (255 - m)) / 255 per channel, rounded, where m is the constant alpha, or 0 on key pixels.
inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d, std::uint32_t key, std::uint32_t alpha) {
  std::uint32_t m = (s & 0x00FFFFFFu) == key ? 0u : alpha;
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    // The 128 and the two shifts divide by 255 with rounding. With s = 200, d = 100 and m = 128, t
    // is 38428, t >> 8 is 150, and (38428 + 150) >> 8 gives 150. With m = 0 the result is exactly
    // d, so key pixels leave the screen as it was.
    std::uint32_t t = ((s >> shift) & 0xFFu) * m + ((d >> shift) & 0xFFu) * (255u - m) + 128u;
    out |= (((t + (t >> 8)) >> 8) & 0xFFu) << shift;
  }
  return out;
}

#if defined(__x86_64__)
// The same arithmetic in 16-bit lanes, W pixels at a time; V is __m128i or __m256i. Unpacking and packing both
// work within 128-bit halves, so the pixels come back in their places.
// t = s * m + d * (255 - m) + 128; (t + (t >> 8)) >> 8. A statement expression, as a helper function would not inherit the target.
#define KESTU_MIX(P, s16, d16, m16)                                                                              \
  ({                                                                                                             \
    auto m_ = (m16);                                                                                             \
    auto t_ = P##_add_epi16(P##_add_epi16(P##_mullo_epi16((s16), m_), P##_mullo_epi16((d16), P##_sub_epi16(c255, m_))), \
                            c128);                                                                               \
    P##_srli_epi16(P##_add_epi16(t_, P##_srli_epi16(t_, 8)), 8);                                                \
  })
// A key match sets the whole 32-bit lane, and andnot turns it into a zero alpha; other lanes keep
// alpha in both 16-bit halves, which the unpack doubles to cover a pixel's four channels. The
// largest sum, 255 * 255 + 128 + 254 = 65407, still fits an unsigned 16-bit lane. The loop stops
// before a partial vector, leaving x at the first pixel not done.
#define KESTU_BLEND_BODY(V, P, W)                                                                               \
  const V keyV = P##_set1_epi32(static_cast<int>(key));                                                         \
  const V rgb = P##_set1_epi32(0x00FFFFFF);                                                                     \
  const V alphaPair = P##_set1_epi32(static_cast<int>(alpha | (alpha << 16)));                                  \
  const V c255 = P##_set1_epi16(255), c128 = P##_set1_epi16(128), zero = P##_setzero_si##W();                   \
  const V opaque = P##_set1_epi32(static_cast<int>(0xFF000000u));                                               \
  constexpr int kStep = W / 32;                                                                                  \
  for (; x + kStep <= count; x += kStep) {                                                                       \
    V sv = P##_loadu_si##W(reinterpret_cast<const V*>(src + x));                                                \
    V dv = P##_loadu_si##W(reinterpret_cast<const V*>(dst + x));                                                \
    V m32 = P##_andnot_si##W(P##_cmpeq_epi32(P##_and_si##W(sv, rgb), keyV), alphaPair);                         \
    V lo = KESTU_MIX(P, P##_unpacklo_epi8(sv, zero), P##_unpacklo_epi8(dv, zero), P##_unpacklo_epi32(m32, m32)); \
    V hi = KESTU_MIX(P, P##_unpackhi_epi8(sv, zero), P##_unpackhi_epi8(dv, zero), P##_unpackhi_epi32(m32, m32)); \
    P##_storeu_si##W(reinterpret_cast<V*>(dst + x), P##_or_si##W(P##_packus_epi16(lo, hi), opaque));            \
  }

// Only this function is built for AVX2, so the caller must check the processor first. It blends 8
// pixels a step and returns how many it did: 16 for a count of 21.
__attribute__((target("avx2"))) int BlendRowAvx2(const std::uint32_t* src, std::uint32_t* dst, int count,
                                                 std::uint32_t key, std::uint32_t alpha) {
  int x = 0;
  KESTU_BLEND_BODY(__m256i, _mm256, 256)
  return x;
}

// SSE2 belongs to every x86-64 processor, so this needs no check. It takes 4 pixels a step and
// returns the number done.
int BlendRowSse2(const std::uint32_t* src, std::uint32_t* dst, int count, std::uint32_t key, std::uint32_t alpha) {
  int x = 0;
  KESTU_BLEND_BODY(__m128i, _mm, 128)
  return x;
}
#undef KESTU_BLEND_BODY
#undef KESTU_MIX
#endif

void BlendRow(const std::uint32_t* src, std::uint32_t* dst, int count, std::uint32_t key, std::uint32_t alpha) {
  int x = 0;
#if defined(__x86_64__)
  static const bool s_avx2 = __builtin_cpu_supports("avx2");
  x = s_avx2 ? BlendRowAvx2(src, dst, count, key, alpha) : BlendRowSse2(src, dst, count, key, alpha);
#endif
  // Finishes what the vector loop left, such as the last 5 of 21 pixels after AVX2; on other
  // processors x is still 0 and the whole row is done here.
  for (; x < count; ++x) dst[x] = BlendPixel(src[x], dst[x], key, alpha);
}

// Blends a layered window's pixels inside box onto the screen. The box must lie within both the
// window and bounds, as nothing is clipped here.
void BlendLayered(const ComposeItem& item, pixman_image_t* screen, const RECT& bounds, const pixman_box32_t& box) {
  const auto* src = reinterpret_cast<const std::uint8_t*>(pixman_image_get_data(item.m_pSurface));
  int srcStride = pixman_image_get_stride(item.m_pSurface);
  auto* dst = reinterpret_cast<std::uint8_t*>(pixman_image_get_data(screen));
  int dstStride = pixman_image_get_stride(screen);
  // A key outside 24 bits never matches.
  std::uint32_t key = (item.m_dwLayered & LWA_COLORKEY) ? item.m_keyPixel : 0xFFFFFFFFu;
  // Without LWA_ALPHA the weight is 255, so pixels other than the key simply replace what is
  // below.
  std::uint32_t alpha = (item.m_dwLayered & LWA_ALPHA) ? item.m_alpha : 255u;
  for (int y = box.y1; y < box.y2; ++y) {
    // Strides are in bytes, so the row is found on byte pointers before the column is added in
    // pixels. For a window at left 100, bounds.left -50 and box.x1 130, the source column is 30
    // and the destination column 180.
    const auto* s = reinterpret_cast<const std::uint32_t*>(src + static_cast<size_t>(y - item.m_rect.top) * srcStride) +
                    (box.x1 - item.m_rect.left);
    auto* d = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y - bounds.top) * dstStride) + (box.x1 - bounds.left);
    BlendRow(s, d, box.x2 - box.x1, key, alpha);
  }
}

// The window's pixels inside box (screen coordinates) onto the screen; the screen ignores the alpha byte.
void CopyBox(const ComposeItem& item, pixman_image_t* screen, const RECT& bounds, const pixman_box32_t& box) {
  const auto* src = reinterpret_cast<const std::uint8_t*>(pixman_image_get_data(item.m_pSurface));
  int srcStride = pixman_image_get_stride(item.m_pSurface);
  auto* dst = reinterpret_cast<std::uint8_t*>(pixman_image_get_data(screen));
  int dstStride = pixman_image_get_stride(screen);
  size_t bytes = 4 * static_cast<size_t>(box.x2 - box.x1);
  for (int y = box.y1; y < box.y2; ++y)
    std::memcpy(dst + static_cast<size_t>(y - bounds.top) * dstStride + 4 * static_cast<size_t>(box.x1 - bounds.left),
                src + static_cast<size_t>(y - item.m_rect.top) * srcStride + 4 * static_cast<size_t>(box.x1 - item.m_rect.left),
                bytes);
}

}  // namespace

Compositor& Compositor::Get() {
  // Never destroyed: a host detaching its buffer in its own destructor, late in the exit, still finds it.
  static Compositor& s_compositor = *new Compositor();
  return s_compositor;
}

// Pixman does not free bits it was handed, so a host buffer survives this; only memory pixman
// allocated goes with the image.
Compositor::~Compositor() {
  if (m_pScreen) pixman_image_unref(m_pScreen);
}

// Only records the buffer; EnsureScreen decides at the next update whether it fits. The bits must
// stay valid until another call replaces them, and stride is in bytes. Repeating the same
// arguments keeps the current picture and causes no redraw.
void Compositor::UseBuffer(void* bits, int width, int height, int stride) {
  if (bits == m_pHostBits && width == m_hostWidth && height == m_hostHeight && stride == m_hostStride) return;
  m_pHostBits = bits;
  m_hostWidth = width;
  m_hostHeight = height;
  m_hostStride = stride;
  // The next update picks the picture again and recomposes it whole.
  if (m_pScreen) pixman_image_unref(m_pScreen);
  // A null picture makes EnsureScreen build a new one even when the monitors have not changed.
  m_pScreen = nullptr;
}

void Compositor::EnsureScreen() {
  RECT all = BoundsOf(Monitors());
  if (m_pScreen && all.left == m_bounds.left && all.top == m_bounds.top && all.right == m_bounds.right &&
      all.bottom == m_bounds.bottom)
    return;
  if (m_pScreen) pixman_image_unref(m_pScreen);
  m_bounds = all;
  int width = all.right - all.left, height = all.bottom - all.top;
  // The host buffer is used only at exactly the desktop's size. A 1920x1080 buffer with two such
  // monitors side by side (3840x1080) is passed over, and the picture gets its own memory.
  if (m_pHostBits && m_hostWidth == width && m_hostHeight == height) {
    m_pScreen = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, static_cast<std::uint32_t*>(m_pHostBits),
                                         m_hostStride);
  } else {
    m_pScreen = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0);
    // The first composition writes every pixel.
    if (m_pScreen)
      PrepareForWriting(pixman_image_get_data(m_pScreen),
                        static_cast<size_t>(pixman_image_get_stride(m_pScreen)) * pixman_image_get_height(m_pScreen));
  }
  // The new picture holds nothing composed yet. Update takes the damage after this call, so the
  // same update fills it.
  AddScreenDamage(all);
}

// Returns whether anything was recomposed. If given, changed must already be initialised; it
// receives the damage in screen coordinates.
bool Compositor::Update(pixman_region32_t* changed) {
  EnsureScreen();
  pixman_region32_t damage;
  pixman_region32_init(&damage);
  bool any = TakeScreenDamage(&damage);
  if (any) {
    // Damage may reach beyond the monitors. CopyBox and BlendLayered compute addresses without
    // checks, so this cut keeps their writes inside the picture.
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

// Area must already be cut to m_bounds.
void Compositor::Compose(pixman_region32_t* area) {
  std::vector<ComposeItem> items = ComposeListBottomToTop();
  size_t n = items.size();
  // Top down: each window gets what is still uncovered of its shape; opaque windows cover what lies below.
  std::vector<pixman_region32_t> clips(n);
  pixman_region32_t remaining;
  pixman_region32_init(&remaining);
  pixman_region32_copy(&remaining, area);
  for (size_t i = n; i-- > 0;) {
    WindowScreenShape(items[i].m_rect, items[i].m_pRegion, &clips[i]);
    pixman_region32_intersect(&clips[i], &clips[i], &remaining);
    // A layered window is not subtracted, because what lies below it is needed for the blend.
    // Opaque windows' clips therefore never overlap one another, and hidden pixels are not copied.
    if (!items[i].m_dwLayered) pixman_region32_subtract(&remaining, &remaining, &clips[i]);
  }
  // What remains is covered by no opaque window. It moves to picture coordinates, as a monitor
  // left of the origin makes m_bounds.left negative: x = -1920 becomes column 0.
  pixman_region32_translate(&remaining, -m_bounds.left, -m_bounds.top);
  pixman_image_set_clip_region32(m_pScreen, &remaining);
  pixman_color_t black = {0, 0, 0, 0xFFFF};
  pixman_box32_t whole = {0, 0, m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top};
  // Filling before any window is drawn matters: each damaged pixel then starts from black or an
  // opaque copy, so a layered window does not blend over its own earlier result.
  pixman_image_fill_boxes(PIXMAN_OP_SRC, m_pScreen, &black, 1, &whole);
  pixman_image_set_clip_region32(m_pScreen, nullptr);
  pixman_region32_fini(&remaining);

  // Bottom up; both pictures hold 32-bit pixels, so opaque boxes are plain row copies.
  for (size_t i = 0; i < n; ++i) {
    int count = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(&clips[i], &count);
    for (int b = 0; b < count; ++b) {
      if (items[i].m_dwLayered)
        BlendLayered(items[i], m_pScreen, m_bounds, boxes[b]);
      else
        CopyBox(items[i], m_pScreen, m_bounds, boxes[b]);
    }
    pixman_region32_fini(&clips[i]);
  }
}

// Composes pending damage first, so the value read is current. Points outside the desktop give 0,
// the same as black; otherwise red is in bits 16 to 23 and blue in the lowest byte, with the
// unused top byte cleared.
DWORD Compositor::Pixel(int x, int y) {
  Update(nullptr);
  if (x < m_bounds.left || y < m_bounds.top || x >= m_bounds.right || y >= m_bounds.bottom) return 0;
  const auto* row = reinterpret_cast<const std::uint8_t*>(pixman_image_get_data(m_pScreen)) +
                    static_cast<size_t>(y - m_bounds.top) * pixman_image_get_stride(m_pScreen);
  return reinterpret_cast<const std::uint32_t*>(row)[x - m_bounds.left] & 0x00FFFFFFu;
}

}  // namespace kestu
