// The caption frame over the movie frame: the window region cut to the letters with their outline band,
// holes left see-through, the line layout at the bottom, taps and focus passed on, and the texts that must
// leave the region empty.
#include "tests/frames/FramesFixture.h"

#include "frames/CWFrameCaption.h"
#include "platform/gdi/Gdi.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "toolkit/ScreenUtil.h"

namespace {

constexpr COLORREF kText = RGB(0, 255, 0);
constexpr COLORREF kBand = RGB(0x25, 0x25, 0x25);

}  // namespace

class CaptionFrameTest : public FramesFixture {
 protected:
  void SetUp() override {
    FramesFixture::SetUp();
    OpenFrames();
    m_caption = std::make_unique<CWFrameCaption>();
    ASSERT_TRUE(m_caption->CreateFrame(nullptr, m_movie->m_hWnd));
    m_caption->Place(kMovieRect, 1, 0, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
  }
  void TearDown() override {
    for (HFONT font : m_fonts) DeleteObject(font);
    if (m_caption->m_hWnd) DestroyWindow(m_caption->m_hWnd);
    m_caption.reset();
    CWFrameCaption::s_mouseState = 0;
    FramesFixture::TearDown();
  }
  // Shows the text in a bold font of that face and size and paints it; the region is then in force.
  void Show(const WCHAR* text, const WCHAR* face = u"Arial", int size = 94) {
    m_fonts.push_back(CreatePointFont(face, size, 700, 0, 0, 1));
    m_caption->SetCaption(text, m_fonts.back(), size, kText, kBand);
    kestu::test::PumpUntilIdle();
  }
  // The window region in screen coordinates' terms: whether the caption covers a point of the movie area.
  bool Covers(int x, int y) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    bool in = GetWindowRgn(m_caption->m_hWnd, region) != ERROR && PtInRegion(region, x - kMovieRect.left, y - kMovieRect.top);
    DeleteObject(region);
    return in;
  }
  // The bounding box of the region within a band of client rows; empty when nothing is there.
  RECT RegionBox(int top = 0, int bottom = 10000) {
    HRGN region = CreateRectRgn(0, 0, 0, 0), band = CreateRectRgn(-10000, top, 10000, bottom);
    RECT box{};
    if (GetWindowRgn(m_caption->m_hWnd, region) != ERROR) {
      CombineRgn(region, region, band, RGN_AND);
      GetRgnBox(region, &box);
    }
    DeleteObject(region);
    DeleteObject(band);
    return box;
  }

  std::unique_ptr<CWFrameCaption> m_caption;
  std::vector<HFONT> m_fonts;
};

TEST_F(CaptionFrameTest, OutlineThicknessGrowsWithTheSize) {
  const struct {
    int size;
    int thickness;
  } cases[] = {{24, 1}, {36, 2}, {50, 3}, {74, 3}, {94, 4}, {0, 1}};
  for (const auto& c : cases) {
    m_caption->SetCaption(nullptr, nullptr, c.size, kText, kBand);
    EXPECT_EQ(m_caption->GetOutlineThickness(), c.thickness) << c.size;
  }
}

TEST_F(CaptionFrameTest, TheHoleOfALetterStaysSeeThroughInsideItsBand) {
  const struct {
    const WCHAR* text;
    const WCHAR* face;
  } cases[] = {{u"o", u"Arial"}, {u"\u3147", u"Gulim"}, {u"\uC624", u"Gulim"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(kestu::WideToUtf8(c.text));
    Show(c.text, c.face);
    const RECT box = RegionBox();
    ASSERT_LT(box.left, box.right);
    const int cx = (box.left + box.right) / 2;
    // Down the middle of the ring: band, letter, hole (the video), letter, band.
    int row = -1;
    for (int y = box.top; y < box.bottom && row < 0; ++y)
      if (!Covers(kMovieRect.left + cx, kMovieRect.top + y)) row = y;
    ASSERT_GT(row, box.top) << "no hole";
    EXPECT_TRUE(Covers(kMovieRect.left + cx, kMovieRect.top + box.top + 1));
    EXPECT_EQ(WindowFromPoint(POINT{kMovieRect.left + cx, kMovieRect.top + row + 2}), m_movie->m_hWnd);
    EXPECT_EQ(WindowFromPoint(POINT{kMovieRect.left + cx, kMovieRect.top + box.top + 1}), m_caption->m_hWnd);
    // On screen: the outline band at the edge, then the letter's colour.
    EXPECT_EQ(kestu::test::ScreenPixel(kMovieRect.left + cx, kMovieRect.top + box.top), kBand);
    bool letter = false;
    for (int y = box.top; y < row; ++y) letter |= kestu::test::ScreenPixel(kMovieRect.left + cx, kMovieRect.top + y) == kText;
    EXPECT_TRUE(letter);
  }
}

TEST_F(CaptionFrameTest, TwoLinesAreCentredWithTheSecondAtTheBottom) {
  Show(u"AB\nCDEFG", u"Arial", 50);
  const RECT all = RegionBox();
  const int height = kMovieRect.bottom - kMovieRect.top;
  ASSERT_LT(all.top, all.bottom);
  EXPECT_GT(all.bottom, height - 80);  // half a line and the outline reserve above the bottom
  EXPECT_LE(all.bottom, height);
  const int middle = (all.top + all.bottom) / 2;
  const RECT first = RegionBox(0, middle), second = RegionBox(middle, height);
  EXPECT_NEAR((first.left + first.right) / 2, 400, 4);
  EXPECT_NEAR((second.left + second.right) / 2, 400, 4);
  EXPECT_GT(second.right - second.left, first.right - first.left);
}

TEST_F(CaptionFrameTest, ATapBetweenLettersReachesTheMovieFrameDirectlyAndOneOnALetterThroughTheCaption) {
  Show(u"H      H");
  const RECT box = RegionBox();
  const int y = kMovieRect.top + (box.top + box.bottom) / 2;
  EXPECT_EQ(WindowFromPoint(POINT{400, y}), m_movie->m_hWnd);
  int letterX = -1;
  for (int x = kMovieRect.left + box.left; x < 400 && letterX < 0; ++x)
    if (WindowFromPoint(POINT{x, y}) == m_caption->m_hWnd) letterX = x;
  ASSERT_GE(letterX, 0);
  kestu::test::Press(letterX + 2, y);
  kestu::test::PumpUntilIdle();
  // The caption keeps no press of its own; the movie frame has it.
  EXPECT_EQ(CWFrameCaption::s_mouseState, 0);
  EXPECT_EQ(CWFrameMovie::s_mouseState, 1);
  kestu::test::Release(letterX + 2, y);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(CWFrameMovie::s_mouseState, 0);
}

TEST_F(CaptionFrameTest, TextsWithNothingToShowLeaveTheRegionEmpty) {
  const std::u16string longLine(2000, u'W');
  const struct {
    const char* name;
    const WCHAR* text;
    bool empty;
  } cases[] = {
      {"no text", nullptr, true},
      {"empty text", u"", true},
      {"spaces only", u"   ", true},
      {"line feeds only", u"\n\n", true},
      {"a 2000-character line", longLine.c_str(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.text, u"Arial", 24);
    const RECT box = RegionBox();
    EXPECT_EQ(box.left >= box.right, c.empty);
    if (!c.empty) {
      EXPECT_LE(box.bottom, kMovieRect.bottom - kMovieRect.top);
    }
  }
  // A window of no size, and a hidden one, show nothing whatever the text.
  Show(u"text");
  m_caption->Place(RECT{0, 60, 0, 60}, 1, 0, HWND_NOTOPMOST);
  m_caption->PaintCaption(m_caption->m_hWnd);
  EXPECT_GE(RegionBox().left, RegionBox().right);
  m_caption->Place(kMovieRect, 0, 0, HWND_NOTOPMOST);
  m_caption->SetCaption(u"text", m_fonts.back(), 94, kText, kBand);
  kestu::test::PumpUntilIdle();
  m_caption->PaintCaption(m_caption->m_hWnd);
  EXPECT_GE(RegionBox().left, RegionBox().right);
}

TEST_F(CaptionFrameTest, FocusIsHandedBackAndKeysGoToTheMovieFrame) {
  g_hFocusFrame = m_movie->m_hWnd;
  g_cursorHideCountdown = 0;
  g_cursorSkipHits = 0;
  SendMessage(m_caption->m_hWnd, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(g_cursorSkipHits, 1);
  EXPECT_EQ(GetFocus(), m_movie->m_hWnd);
  g_cursorHideCountdown = -5;
  SendMessage(m_caption->m_hWnd, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(g_cursorSkipHits, 0);
  g_hFocusFrame = nullptr;
  // A key reaches the movie frame, which keeps it as its held key.
  SendMessage(m_caption->m_hWnd, WM_KEYDOWN, 0x20, 0);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(CWFrameMovie::s_heldKey, 0x20u);
  SendMessage(m_caption->m_hWnd, WM_KEYUP, 0x20, 0);
  kestu::test::PumpUntilIdle();
  g_cursorSkipHits = 0;
  g_cursorHideCountdown = 0;
}
