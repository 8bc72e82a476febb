// The play list's notices in a whole program run: a batch added from the file browser that does not fit a
// full list, and a list file longer than a list, are told on the screen above the play list panel.
#include "frames/CDlgNotice.h"
#include "library/CDlgFileBrowser.h"
#include "library/CDlgPlayList.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Window.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<PlayListFile> Files(int count, int first = 100000) {
  std::vector<PlayListFile> files;
  for (int i = 0; i < count; ++i) {
    const std::u16string name = kestu::Utf8ToWide("f" + std::to_string(first + i) + ".mp3");
    files.push_back({u"C:\\m\\" + name, name});
  }
  return files;
}

// Whether the notice is the window the user sees at its middle.
bool NoticeOnTop() {
  if (!g_notice || !IsWindowVisible(g_notice->m_hWnd)) return false;
  RECT rc{};
  GetWindowRect(g_notice->m_hWnd, &rc);
  return WindowFromPoint(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}) == g_notice->m_hWnd;
}

TEST(PlayListNoticeTest, FilesLeftOutOfAFullListAreToldAboveThePlayList) {
  kestu::test::ProgramRun run("none");
  ASSERT_TRUE(g_playListDlg && g_fileBrowser && g_notice);
  PlayListStore& store = g_playListDlg->Store();
  store.AppendEntries(Files(CPlayList::kCapacity - 2));
  // As the browser's Add does it: the batch goes in while the browser shows, then the play list comes back.
  kestu::test::ProgramRun::ShowPanel(*g_fileBrowser);
  store.AppendEntries(Files(5, 200000));
  g_fileBrowser->Show(FALSE, 1, HWND_NOTOPMOST);
  g_playListDlg->Show(TRUE, 1, HWND_NOTOPMOST);
  kestu::test::PumpUntilIdle();
  EXPECT_EQ(store.GetCurrent().GetCount(), CPlayList::kCapacity);
  EXPECT_EQ(kestu::WideToUtf8(g_notice->GetText()), "3 files were not added: the list is full");
  EXPECT_TRUE(IsWindowVisible(g_playListDlg->m_hWnd));
  EXPECT_TRUE(NoticeOnTop());
  kestu::test::RunFor(CDlgPlayList::kNoticeMs);
  EXPECT_FALSE(IsWindowVisible(g_notice->m_hWnd));
  EXPECT_EQ(run.Stop(), 0);
}

}  // namespace
