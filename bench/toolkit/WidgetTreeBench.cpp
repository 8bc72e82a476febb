// A frame-sized tree of 30 widgets on skin bitmaps: full repaint into a memory surface, and one press
// hit-tested through the whole tree.
#include "platform/gdi/Gdi.h"
#include "res/SkinResources.h"
#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyText.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The root, the bar and the two loops' widgets make the frame; the bar and the texts are children
// of the root, the buttons children of the bar.
struct Tree {
  Tree() {
    RegisterSkinResources();
    root.Move(0, 0, 800, 480);
    auto* bar = static_cast<CEkEasyIcon*>(root.AddChild(new CEkEasyIcon(LoadBitmap(nullptr, 12003))));
    bar->Move(0, 423, 800, 57);
    // Starts at 2 for the root and the bar, so the loops add 18 buttons and 10 texts, 30 widgets
    // in all.
    int made = 2;
    for (int i = 0; made < 20; ++i, ++made) {
      auto* b = bar->AddChild(new CEkEasyButton(LoadBitmap(nullptr, 12017), LoadBitmap(nullptr, 12018),
                                                LoadBitmap(nullptr, 12019)));
      // Left edges run from 10 to 690, so the last button ends at 728, inside the 800-pixel bar.
      b->Move(10 + 40 * i, 9, 38, 38);
    }
    for (int i = 0; made < 30; ++i, ++made) {
      auto* t = static_cast<CEkEasyText*>(root.AddChild(new CEkEasyText(u"00:12:34 / 01:02:03", RGB(198, 198, 198), u"", 10, 400, 0, 0, 1)));
      t->m_bParentBack = 0;
      // The tenth text spans 352 to 382 and stays above the bar at 423.
      t->Move(10, 10 + 38 * i, 300, 30);
    }
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateCompatibleBitmap(dc, 800, 480);
    SelectObject(dc, bmp);
  }
  ~Tree() {
    // The DC goes first because GDI does not delete a bitmap that is still selected into one.
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  CEkEasyIcon root;
  HDC dc;
  HBITMAP bmp;
};

void BM_FullRepaint30Widgets(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) tree.root.Draw(nullptr, tree.dc);
}
BENCHMARK(BM_FullRepaint30Widgets)->Unit(benchmark::kMicrosecond);

void BM_PressHitTest30Widgets(benchmark::State& state) {
  Tree tree;
  // The point lies 17 pixels down the bar, on the tenth button (370 to 408 across), so the search
  // has to go down to the third level. DoNotOptimize keeps the unused result from being dropped.
  for (auto _ : state) benchmark::DoNotOptimize(tree.root.HitTest(nullptr, 400, 440, kEasyMove));
}
BENCHMARK(BM_PressHitTest30Widgets);

}  // namespace

BENCHMARK_MAIN();
