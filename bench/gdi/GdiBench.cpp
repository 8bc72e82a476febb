// Text drawing with a warm glyph cache, and full-screen fill and blit against the same raw pixman calls.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"

#include <benchmark/benchmark.h>

namespace {

// Times drawing calls into an off-screen 800x480 surface, with no window or host involved. A
// benchmark builds its own Screen, prepares its font, brush or bitmaps before the timed loop, and
// releases the brush or bitmaps it made after it. FillRectFull pairs with RawPixmanFill and
// BitBltFull with RawPixmanBlit: both of a pair cover the same pixels, so the difference is what
// the GDI layer adds. Nothing reads the pixels back, so ClobberMemory makes the compiler treat the
// writes as needed.
constexpr int kWidth = 800, kHeight = 480;

struct Screen {
  Screen() {
    // With null bits and stride 0 pixman allocates the pixels itself and frees them with the last
    // reference.
    surface = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, 0);
    dc = kestu::CreateSurfaceDC(surface, nullptr);
  }
  ~Screen() {
    // The DC draws on the surface, so it goes first.
    kestu::DestroySurfaceDC(dc);
    pixman_image_unref(surface);
  }
  pixman_image_t* surface;
  HDC dc;
};

void TextLine(benchmark::State& state) {
  Screen screen;
  // A negative height asks for 16 pixels of character height, not of cell height with its internal
  // leading.
  HFONT font = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
  SelectObject(screen.dc, font);
  SetBkMode(screen.dc, TRANSPARENT);
  const char16_t text[] = u"The quick brown fox jumps over";  // 30 characters
  TextOut(screen.dc, 10, 10, text, 30);  // warms the glyph cache
  for (auto _ : state) {
    TextOut(screen.dc, 10, 10, text, 30);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TextLine);

void DrawTextCentred(benchmark::State& state) {
  Screen screen;
  HFONT font = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Gulim");
  SelectObject(screen.dc, font);
  SetBkMode(screen.dc, TRANSPARENT);
  RECT r{0, 0, 400, 40};
  // Hangul ahead of Latin makes one line mix two scripts.
  const char16_t text[] = u"\uD55C\uAE00 subtitle line with Latin 123";  // 30 characters
  // Draws once outside the timing to warm the cache. DT_VCENTER takes effect only together with
  // DT_SINGLELINE.
  DrawText(screen.dc, text, 30, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  for (auto _ : state) {
    DrawText(screen.dc, text, 30, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DrawTextCentred);

void FillRectFull(benchmark::State& state) {
  Screen screen;
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  RECT all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    FillRect(screen.dc, &all, brush);
    benchmark::ClobberMemory();
  }
  DeleteObject(brush);
}
BENCHMARK(FillRectFull);

void RawPixmanFill(benchmark::State& state) {
  Screen screen;
  // Pixman channels have 16 bits, so each byte is doubled: 10 is 0x0A and becomes 0x0A0A. This is
  // the RGB(10, 20, 30) of FillRectFull.
  pixman_color_t color{0x0A0A, 0x1414, 0x1E1E, 0xFFFF};
  pixman_box32_t box{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    pixman_image_fill_boxes(PIXMAN_OP_SRC, screen.surface, &color, 1, &box);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(RawPixmanFill);

void BitBltFull(benchmark::State& state) {
  Screen screen;
  HDC memory = CreateCompatibleDC(screen.dc);
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, kWidth, kHeight);
  // A new memory DC holds a 1x1 bitmap, so the full-size one must be selected before the blit.
  SelectObject(memory, bitmap);
  for (auto _ : state) {
    BitBlt(screen.dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  // The DC goes first because a bitmap still selected into a DC can't be deleted.
  DeleteDC(memory);
  DeleteObject(bitmap);
}
BENCHMARK(BitBltFull);

void RawPixmanBlit(benchmark::State& state) {
  Screen screen;
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, kWidth, kHeight);
  // The image belongs to the bitmap's lifetime here: it is used only before DeleteObject and not
  // unreferenced.
  pixman_image_t* source = kestu::BitmapImage(bitmap);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, screen.surface, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  DeleteObject(bitmap);
}
BENCHMARK(RawPixmanBlit);

void MaskedIcon(benchmark::State& state) {
  Screen screen;
  HDC memory = CreateCompatibleDC(screen.dc);
  HBITMAP image = CreateCompatibleBitmap(screen.dc, 32, 32), mask = CreateCompatibleBitmap(screen.dc, 32, 32);
  for (auto _ : state) {
    // Both selections are part of the measured cost, since one memory DC serves mask and image in
    // turn.
    SelectObject(memory, mask);
    // The order matters: AND keeps the screen where the mask is white and clears it where it is
    // black, then OR adds the image's colours to the cleared pixels.
    BitBlt(screen.dc, 100, 100, 32, 32, memory, 0, 0, SRCAND);
    SelectObject(memory, image);
    BitBlt(screen.dc, 100, 100, 32, 32, memory, 0, 0, SRCPAINT);
    benchmark::ClobberMemory();
  }
  DeleteDC(memory);
  DeleteObject(image);
  DeleteObject(mask);
}
BENCHMARK(MaskedIcon);

}  // namespace

BENCHMARK_MAIN();
