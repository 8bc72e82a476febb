// The sample panel on the headless screen: every row kind drawn from the skin, taps on glyphs, check
// boxes, rows and page buttons, and the cursor rows' marquee on the manual clock.
#include "tests/toolkit/SamplePanel.h"

#include "platform/base/WideText.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Window.h"
#include "res/SkinResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace kestu::test;

// Geometry of an 800 x 480 panel: the tree from x 12, the list from x 332 with a 30-pixel header,
// rows 36 high; the list's text starts after the 32-pixel marker, 16-pixel check and 36-pixel icon.
constexpr int kListX = 332, kHeader = 30, kRow = 36;
constexpr int kListText = kListX + 32 + 16 + 36;
int ListRowY(int row) { return kHeader + kRow * row + kRow / 2; }
int TreeRowY(int row) { return kRow * row + kRow / 2; }

class SamplePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessHost();
    RegisterSkinResources();
    CEkFrameWnd::s_pszOsClass = u"Vista";
    CSamplePanel::s_mouseState = 0;
    CSamplePanel::s_upTickSet = FALSE;
    CSamplePanel::s_lastUpBox = RECT{-100, -100, -100, -100};
    m_panel = std::make_unique<CSamplePanel>();
    ASSERT_NE(m_panel->CreateFrame(nullptr, nullptr), nullptr);
    m_panel->Place(RECT{0, 0, 800, 480}, 1, 0, HWND_NOTOPMOST);
    RunFor(10);
    PumpUntilIdle();
  }
  void TearDown() override {
    if (m_panel && m_panel->m_hWnd) DestroyWindow(m_panel->m_hWnd);
    m_panel.reset();
  }
  static std::vector<COLORREF> Area(int left, int top, int right, int bottom) {
    std::vector<COLORREF> pixels;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) pixels.push_back(ScreenPixel(x, y));
    return pixels;
  }
  std::unique_ptr<CSamplePanel> m_panel;
};

TEST_F(SamplePanelTest, ScreenshotShowsEveryRowKind) {
  CEkEasyList& list = *m_panel->m_pList;
  EXPECT_EQ(list.GetCount(), CSamplePanel::kListRows);
  EXPECT_EQ(m_panel->m_pTree->GetVisibleCount(), 9);
  EXPECT_EQ(ScreenPixel(kListX + 200, 3), RGB(115, 23, 152));                 // header
  EXPECT_EQ(ScreenPixel(735, ListRowY(3) - 16), RGB(45, 94, 172));                // list cursor row
  EXPECT_EQ(ScreenPixel(735, ListRowY(4)), RGB(26, 26, 26));                  // plain row
  EXPECT_EQ(ScreenPixel(270, TreeRowY(3) - 16), RGB(45, 94, 172));                // tree cursor row
  EXPECT_NE(ScreenPixel(kListX + 16, ListRowY(2) - 1), RGB(26, 26, 26));      // play marker
  std::filesystem::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/toolkit-lists-sample.png"));
}

TEST_F(SamplePanelTest, CursorRowsScrollOnTheTimerUntilTheCursorMovesToAShortRow) {
  CEkEasyList& list = *m_panel->m_pList;
  const int length = static_cast<int>(kestu::WideLength(list.GetItemTexts(3)[0]));
  const int top = kHeader + kRow * 3;
  const auto start = Area(kListText, top, 740, top + kRow - 1);
  RunFor(500);
  EXPECT_NE(Area(kListText, top, 740, top + kRow - 1), start);
  // The text and its five spaces take one tick per character; the painted first step was the start.
  RunFor(500 * (length + 4));
  EXPECT_EQ(Area(kListText, top, 740, top + kRow - 1), start);

  Tap(kListText + 40, ListRowY(4));
  PumpUntilIdle();
  EXPECT_EQ(list.GetCursor(), 4);
  const int top4 = kHeader + kRow * 4;
  const auto still = Area(kListText, top4, 740, top4 + kRow - 1);
  RunFor(1500);
  EXPECT_EQ(Area(kListText, top4, 740, top4 + kRow - 1), still);
  EXPECT_FALSE(list.CursorTextScrolls(m_panel->m_hWnd, 4));
}

TEST_F(SamplePanelTest, TapsOpenFoldersTickBoxesMarkRowsAndPage) {
  CEkEasyTree& tree = *m_panel->m_pTree;
  CEkEasyList& list = *m_panel->m_pList;
  Tap(12 + 24 + 12, TreeRowY(5));  // the glyph of Pictures, one level in
  PumpUntilIdle();
  EXPECT_EQ(tree.GetVisibleCount(), 10);
  Tap(12 + 12, TreeRowY(0));  // closing Documents hides two levels below it
  PumpUntilIdle();
  EXPECT_EQ(tree.GetVisibleCount(), 3);
  EXPECT_EQ(tree.GetCursor(), 0);  // the cursor was inside and moved to the folder

  RunFor(1000);  // past the double-tap window
  Tap(kListX + 32 + 8, ListRowY(0));
  PumpUntilIdle();
  EXPECT_EQ(list.GetItemCheck(0), 1);
  RunFor(1000);
  Tap(kListText + 40, ListRowY(6));
  Tap(kListText + 40, ListRowY(6));
  PumpUntilIdle();
  EXPECT_EQ(list.GetCursor(), 6);
  EXPECT_EQ(list.GetMark(), 6);
  RunFor(1000);
  Tap(770, 260);  // list page down
  PumpUntilIdle();
  EXPECT_EQ(list.GetTop(), list.GetPageSlots());
}

}  // namespace
