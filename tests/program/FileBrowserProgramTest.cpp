// The file browser in a whole program run (headless host, manual clock): F8 brings the play list panel, its
// Add the browser, Esc returns to the play list, and F8 there closes it and gives the control bar back; the
// desktop is read when the browser first opens, and no user folder is made by looking.
#include "frames/CWFrameControlBar.h"
#include "frames/CWFrameMovie.h"
#include "frames/CkestuCamWnd.h"
#include "library/CDlgFileBrowser.h"
#include "library/CDlgPlayList.h"
#include "platform/host/Host.h"
#include "platform/host/TestDriver.h"
#include "platform/sys/SpecialFolders.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Key(HWND hWnd, int vk) {
  SendMessage(hWnd, WM_KEYDOWN, vk, 0);
  SendMessage(hWnd, WM_KEYUP, vk, 0);
  kestu::test::PumpUntilIdle();
}

TEST(FileBrowserProgramTest, ThePlayListsAddOpensTheBrowserAndF8GivesTheControlBarBack) {
  kestu::test::ProgramRun run;
  ASSERT_TRUE(g_playListDlg && g_fileBrowser && g_controlBar && g_movieFrame);
  EXPECT_TRUE(IsWindowVisible(g_controlBar->m_hWnd));
  Key(g_movieFrame->m_hWnd, VK_F8);
  ASSERT_TRUE(IsWindowVisible(g_playListDlg->m_hWnd));
  // Any layout from now on (a restore, the camera settling) keeps the panel and takes the control bar away.
  g_mainWindow->Relayout();
  EXPECT_FALSE(IsWindowVisible(g_controlBar->m_hWnd));
  RECT rc{};
  GetWindowRect(g_playListDlg->m_hWnd, &rc);
  run.TapWidget(rc, g_playListDlg->m_pAdd);
  EXPECT_FALSE(IsWindowVisible(g_playListDlg->m_hWnd));
  ASSERT_TRUE(IsWindowVisible(g_fileBrowser->m_hWnd));
  RECT browser{};
  GetWindowRect(g_fileBrowser->m_hWnd, &browser);
  EXPECT_EQ(std::vector<LONG>({browser.left, browser.top, browser.right, browser.bottom}),
            std::vector<LONG>({0, 60, 800, 480}));
  EXPECT_GT(g_fileBrowser->m_pList->GetCount(), 1);  // documents, the computer, the desktop's contents
  std::filesystem::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/file-browser-in-program.png"));

  Key(g_fileBrowser->m_hWnd, VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(g_fileBrowser->m_hWnd));
  ASSERT_TRUE(IsWindowVisible(g_playListDlg->m_hWnd));
  EXPECT_EQ(g_playListDlg->GetReopenFlag(), 1);
  // F8 in the panel goes to the movie frame, which closes the panel.
  Key(g_playListDlg->m_hWnd, VK_F8);
  EXPECT_FALSE(IsWindowVisible(g_playListDlg->m_hWnd));
  EXPECT_EQ(g_playListDlg->GetReopenFlag(), 0);
  EXPECT_TRUE(IsWindowVisible(g_controlBar->m_hWnd));
  EXPECT_EQ(run.Stop(), 0);
}

std::vector<std::u16string> ListTexts(const CEkEasyList& list) {
  std::vector<std::u16string> texts;
  for (int row = 0; row < list.GetCount(); ++row) texts.push_back(list.GetItemTexts(row)[0]);
  return texts;
}

TEST(FileBrowserProgramTest, TheDesktopIsReadAtTheFirstOpeningAndNoUserFolderIsMade) {
  const std::string desktop = *kestu::SpecialFolderLinuxPath(CSIDL_DESKTOP);
  const std::string documents = *kestu::SpecialFolderLinuxPath(CSIDL_PERSONAL);
  std::filesystem::remove_all(desktop);
  std::filesystem::remove_all(documents);
  kestu::test::ProgramRun run;
  ASSERT_TRUE(g_playListDlg && g_fileBrowser && g_movieFrame);
  EXPECT_FALSE(std::filesystem::exists(desktop));
  EXPECT_FALSE(std::filesystem::exists(documents));
  // The start read no desktop: the tree holds its top node only.
  EXPECT_EQ(g_fileBrowser->m_pTree->GetVisibleCount(), 1);

  // What the desktop holds when the browser first opens is what it shows.
  std::filesystem::create_directories(desktop + "/Films");
  std::ofstream(desktop + "/clip.avi") << "x";
  Key(g_movieFrame->m_hWnd, VK_F8);
  RECT rc{};
  GetWindowRect(g_playListDlg->m_hWnd, &rc);
  run.TapWidget(rc, g_playListDlg->m_pAdd);
  ASSERT_TRUE(IsWindowVisible(g_fileBrowser->m_hWnd));
  const std::vector<std::u16string> texts = ListTexts(*g_fileBrowser->m_pList);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2], u"Films");
  EXPECT_EQ(texts[3], u"clip.avi");
  EXPECT_EQ(g_fileBrowser->m_pTree->GetVisibleCount(), 4);  // the desktop, documents, the computer, Films
  EXPECT_EQ(run.Stop(), 0);
  EXPECT_FALSE(std::filesystem::exists(documents));
}

}  // namespace
