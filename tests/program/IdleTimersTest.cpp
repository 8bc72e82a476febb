// The program's housekeeping timers (main window, control bar, movie frame, the panels' marquees) in a
// whole program run on the manual clock: while nothing changes on screen they wake the process together,
// once a second; while a file plays, or once it runs again, they follow it at their own rate.
#include "frames/CWFrameControlBar.h"
#include "frames/CWFrameMovie.h"
#include "library/CDlgPlayList.h"
#include "platform/base/PlatformConfig.h"
#include "platform/host/TestDriver.h"
#include "platform/win/Messages.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(IdleTimersTest, NothingChangingWakesOnceASecondAndPlaybackWakesTheTimersAgain) {
  kestu::PlatformConfigOverride("media", "audio", "null");
  kestu::test::ProgramRun run;
  ASSERT_TRUE(g_playListDlg && g_controlBar && g_movieFrame);
  std::filesystem::copy_file(std::filesystem::path(KESTU_TEST_DATA) / "media" / "clip-100s-gop4.mp4",
                             run.Folder() / "long.mp4");
  g_playListDlg->Store().AppendEntries({{u"C:\\program\\long.mp4", u"long.mp4"}});

  // The camera view with no camera, then the play list panel shown: nothing moves.
  kestu::test::RunFor(2000);
  EXPECT_LE(kestu::test::RunFor(10000), 10u) << "no camera, nothing played";
  run.ShowPanel(*g_playListDlg);
  kestu::test::RunFor(2000);
  EXPECT_LE(kestu::test::RunFor(10000), 10u) << "the play list panel shown";

  // Playing: the watch and the seek row tick at 250 ms again at once.
  ASSERT_EQ(g_playListPanel->PlayEntry(0, 0), 1);
  ASSERT_TRUE(g_movieFrame->IsRunning());
  EXPECT_GE(kestu::test::RunFor(2000), 8u) << "a running file is followed";
  EXPECT_TRUE(g_controlBar->IsSeekRowShown());

  // Paused: after a second the timers fall back to once a second, all on the same tick.
  EXPECT_EQ(g_controlBar->TogglePlayPause(), 1);
  ASSERT_FALSE(g_movieFrame->IsRunning());
  kestu::test::RunFor(2000);
  EXPECT_LE(kestu::test::RunFor(10000), 10u) << "paused";
  EXPECT_TRUE(g_controlBar->IsSeekRowShown()) << "still open";

  // Running again through the movie frame (a key, the floating icon): followed at once.
  g_movieFrame->Run();
  EXPECT_GE(kestu::test::RunFor(2000), 8u) << "running again";

  // The media closed while its timers were slow: the seek row still goes within a second.
  g_movieFrame->Pause();
  kestu::test::RunFor(3000);
  g_movieFrame->CloseMedia();
  kestu::test::RunFor(1000);
  EXPECT_FALSE(g_controlBar->IsSeekRowShown());
  EXPECT_EQ(run.Stop(), 0);
}

}  // namespace
