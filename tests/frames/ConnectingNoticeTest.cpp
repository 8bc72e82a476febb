/*
 * Checks the notice that covers the picture while the camera starts: where its text sits, which
 * keys close it or go on to the movie frame, and on which system class its window is layered. Each
 * test builds the three frames through the fixture, and the first three then start the camera,
 * which brings the notice up. Keys are sent straight to the notice window.
 */
#include "tests/frames/FramesFixture.h"

#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace {

using kestu::test::RunFor;

class ConnectingNoticeTest : public FramesFixture {};

TEST_F(ConnectingNoticeTest, CoversThePictureAreaWithACentredText) {
  OpenFrames();
  m_movie->StartCamera(1);
  kestu::test::PumpUntilIdle();
  ASSERT_TRUE(NoticeShown());
  const RECT& box = m_notice->m_pText->m_rcAbs;
  // The notice is placed at 0,60 to 800,423, so it is 800 by 363. Its centre is 400,181 with 363 /
  // 2 rounded down, and the text box reaches 275 and 170 to either side.
  EXPECT_EQ(std::vector<LONG>({box.left, box.top, box.right, box.bottom}),
            std::vector<LONG>({400 - 275, 181 - 170, 400 + 275, 181 + 170}));
  EXPECT_EQ(std::u16string(m_notice->m_pText->m_pszText), u"WebCam Initializing . . .");
  // Black over the picture area, the text in white somewhere on the middle row.
  EXPECT_EQ(kestu::test::ScreenPixel(20, 70), 0u);
  int white = 0;
  for (int x = 200; x < 600; ++x) white += kestu::test::ScreenPixel(x, 60 + 181) == 0xFFFFFF;
  EXPECT_GT(white, 0);
}

TEST_F(ConnectingNoticeTest, EscapeHidesItAndTheCameraStartGoesOn) {
  OpenFrames();
  m_movie->StartCamera(1);
  kestu::test::PumpUntilIdle();
  SetFocus(m_notice->m_hWnd);
  SendMessage(m_notice->m_hWnd, WM_KEYDOWN, 27, 0);
  SendMessage(m_notice->m_hWnd, WM_KEYUP, 27, 0);
  EXPECT_FALSE(NoticeShown());
  EXPECT_EQ(GetFocus(), m_movie->m_hWnd) << "the movie frame is the first shown of the focus candidates";
  // The start goes on by the manual clock, so running past the settle time proves that hiding the
  // notice did not cancel it.
  RunFor(kCameraSettleMs + 10);
  EXPECT_EQ(m_movie->GetCurrentResolution(), 1);
}

TEST_F(ConnectingNoticeTest, OnlyAnEscapeKeyUpAfterItsKeyDownHides) {
  OpenFrames();
  m_movie->StartCamera(1);
  kestu::test::PumpUntilIdle();
  // Each pair has one wrong half: a foreign key down before the Escape up, then an Escape down
  // before a foreign key up.
  SendMessage(m_notice->m_hWnd, WM_KEYDOWN, 65, 0);
  SendMessage(m_notice->m_hWnd, WM_KEYUP, 27, 0);
  EXPECT_TRUE(NoticeShown());
  SendMessage(m_notice->m_hWnd, WM_KEYDOWN, 27, 0);
  SendMessage(m_notice->m_hWnd, WM_KEYUP, 65, 0);
  EXPECT_TRUE(NoticeShown());
}

}  // namespace

namespace {

TEST_F(ConnectingNoticeTest, SeeThroughOnlyOnWin7) {
  struct Case {
    const WCHAR* osClass;
    BOOL layered;
  } cases[] = {{u"Win7", TRUE}, {u"win7", TRUE}, {u"Vista", FALSE}, {u"XP", FALSE}};
  for (const Case& c : cases) {
    // Must come after SetUp, which sets the class back to Vista, and before OpenFrames creates the
    // window.
    CEkFrameWnd::s_pszOsClass = c.osClass;
    OpenFrames();
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    const BOOL layered = GetLayeredWindowAttributes(m_notice->m_hWnd, &key, &alpha, &flags);
    EXPECT_EQ(layered, c.layered) << kestu::WideToUtf8(c.osClass);
    if (layered) {
      EXPECT_EQ(alpha, 140);
    }
    TearDown();
    SetUp();
  }
}

}  // namespace

namespace {

TEST_F(ConnectingNoticeTest, PassesPlaybackKeysToTheMovieFrame) {
  struct Case {
    UINT vk;
    bool passed;
  } cases[] = {{9, true}, {37, true}, {39, true}, {32, true}, {119, true}, {65, false}, {38, false}, {27, false}};
  OpenFrames();
  for (const Case& c : cases) {
    // Cleared so that a key held from the round before cannot count for this one.
    CWFrameMovie::s_heldKey = 0;
    SendMessage(m_notice->m_hWnd, WM_KEYDOWN, c.vk, 0);
    kestu::test::PumpUntilIdle();
    EXPECT_EQ(CWFrameMovie::s_heldKey == c.vk, c.passed) << c.vk;
    SendMessage(m_notice->m_hWnd, WM_KEYUP, c.vk, 0);
    kestu::test::PumpUntilIdle();
  }
}

}  // namespace
