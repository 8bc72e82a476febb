// The list and the tree at their full size: repainting a 1,000-row list that shows 8 rows, one marquee
// step of its cursor row, sorting 1,000 Korean and Latin names (beside the exchange sort it replaced,
// same rows and comparison), and opening a tree node with 1,000 children.
#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/gdi/Gdi.h"
#include "res/SkinResources.h"
#include "toolkit/CEkEasyList.h"
#include "toolkit/CEkEasyTree.h"
#include "toolkit/ScreenUtil.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// 1,000 names mixing Hangul, kana and Latin, in a fixed random order.
std::vector<std::u16string> Names() {
  const char16_t* words[] = {u"\uB178\uB798", u"Morning", u"\u6B4C", u"night", u"\uBC14\uB2E4", u"Zebra",
                             u"\uC0AC\uB791", u"apple",   u"\u6D77", u"Live",  u"\uAC00\uC744", u"track"};
  std::mt19937 random(7);
  std::vector<std::u16string> names;
  for (int i = 0; i < 1000; ++i) {
    std::u16string name = words[random() % 12];
    name += u' ';
    name += words[random() % 12];
    name += u' ';
    name += kestu::Utf8ToWide(std::to_string(random() % 1000));
    name += u".mp3";
    names.push_back(name);
  }
  return names;
}

struct Surface {
  Surface() : dc(CreateCompatibleDC(nullptr)), bmp(CreateCompatibleBitmap(dc, 800, 480)) { SelectObject(dc, bmp); }
  ~Surface() {
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  HDC dc;
  HBITMAP bmp;
};

// A play list as the panel sets it up: 8 rows of 36 pixels, marker and grid, the cursor on a long name.
struct PlayList {
  PlayList() {
    RegisterSkinResources();
    list.m_hFont = CreatePointFont(u"", 14, 400, 0, 0, 1);
    list.SetRowColors(RGB(198, 198, 198), RGB(26, 26, 26), RGB(54, 54, 54));
    list.SetCursorColors(RGB(233, 233, 233), RGB(45, 94, 172));
    list.m_bGridMode = 1;
    list.m_bShowHeader = 0;
    list.m_nRowHeight = 36;
    list.m_bMarkerColumn = 1;
    list.m_hBmpMarker = LoadBitmap(nullptr, 10017);
    list.m_hBmpMarkerMask = LoadBitmap(nullptr, 10018);
    list.InsertColumn(0, 776, 0, u"");
    for (const std::u16string& name : Names()) list.InsertItem(-1, name.c_str());
    list.SetItemText(2, 0, u"\uC5EC\uB984 \uCD95\uC81C \uB77C\uC774\uBE0C \u590F\u796D\u308A live recording, the long extended festival edition.mp3");
    list.Move(0, 0, 800, 8 * 36);
    list.SetCursor(nullptr, nullptr, 2, 0);
    list.SetMark(nullptr, nullptr, 4, 0);
  }
  CEkEasyList list;
  Surface surface;
};

void BM_ListFullRepaint1000Rows8Shown(benchmark::State& state) {
  PlayList p;
  for (auto _ : state) p.list.Draw(nullptr, p.surface.dc);
}
BENCHMARK(BM_ListFullRepaint1000Rows8Shown)->Unit(benchmark::kMicrosecond);

void BM_ListMarqueeStep(benchmark::State& state) {
  PlayList p;
  p.list.SetColumnWidth(0, 400);  // the long name no longer fits, so every step draws
  p.list.Draw(nullptr, p.surface.dc);
  if (!p.list.CursorTextScrolls(nullptr, 2)) state.SkipWithError("the cursor row's text fits its cell");
  for (auto _ : state) {
    if (p.list.CursorTextScrolls(nullptr, 2)) p.list.DrawRow(nullptr, p.surface.dc, 2);
  }
}
BENCHMARK(BM_ListMarqueeStep)->Unit(benchmark::kMicrosecond);

void BM_SortItems1000(benchmark::State& state) {
  const std::vector<std::u16string> names = Names();
  CEkEasyList list;
  for (auto _ : state) {
    state.PauseTiming();
    list.DeleteAllItems();
    for (const std::u16string& name : names) list.InsertItem(-1, name.c_str());
    list.SetCursor(nullptr, nullptr, 500, 0);
    state.ResumeTiming();
    list.SortItems(1, 0, -1);
  }
}
BENCHMARK(BM_SortItems1000)->Unit(benchmark::kMicrosecond);

// The exchange sort on records of the list's row size with the same comparison, for comparison only.
struct RowLike {
  const WCHAR* text;
  char rest[sizeof(CEkEasyList::Row) - sizeof(const WCHAR*)];
};

void BM_ExchangeSort1000(benchmark::State& state) {
  const std::vector<std::u16string> names = Names();
  std::vector<RowLike> rows(names.size());
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < names.size(); ++i) rows[i].text = names[i].c_str();
    state.ResumeTiming();
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t j = i + 1; j < rows.size(); ++j)
        if (kestu::CompareNoCaseAZ(rows[i].text, rows[j].text) > 0) std::swap(rows[i], rows[j]);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_ExchangeSort1000)->Unit(benchmark::kMicrosecond);

void BM_TreeExpand1000Children(benchmark::State& state) {
  CEkEasyTree tree;
  tree.Move(0, 0, 300, 423);
  tree.InsertNode(nullptr, u"Documents", 1);
  CEkEasyTree::Node* folder = tree.InsertNode(nullptr, u"Music", 1);
  tree.InsertNode(nullptr, u"Desktop", 1);
  for (const std::u16string& name : Names()) tree.InsertNode(folder, name.c_str(), 1);
  tree.SetCursor(nullptr, nullptr, 2, 0);
  for (auto _ : state) {
    tree.ExpandNode(folder);
    state.PauseTiming();
    tree.CollapseNode(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreeExpand1000Children)->Unit(benchmark::kMicrosecond);

}  // namespace
