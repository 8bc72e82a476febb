// The media info panel in a whole program run (headless host, manual clock): shown over the movie area of the
// real main window, filled from a real file and a real graph with two audio tracks, and hidden by Close.
#include "mediainfo/CDlgMediaInfo.h"

#include "platform/host/Host.h"
#include "playback/CEkDShowEVR.h"
#include "playback/CEkSmi2.h"
#include "tests/mediainfo/HomeFile.h"
#include "tests/support/ProgramRun.h"

#include <filesystem>
#include <vector>

namespace {

const CLSID kHaaliSimple = {0x8F43B7D9, 0x9D6B, 0x4F48, {0xBE, 0x18, 0x4D, 0x78, 0x7C, 0x79, 0x5E, 0xEA}};

TEST(MediaInfoProgramTest, FilledFromAFileAndItsGraphOverTheMovieArea) {
  kestu::test::ProgramRun run;
  CDlgMediaInfo* panel = g_mediaInfo;
  ASSERT_NE(panel, nullptr);
  const RECT rc = run.ShowPanel(*panel);
  EXPECT_EQ(std::vector<LONG>({rc.left, rc.top, rc.right, rc.bottom}), std::vector<LONG>({0, 60, 800, 407}));

  const std::u16string path = test::CopyFixture("media/clip-two-audio.mkv");
  panel->ShowFile(path.c_str());
  EXPECT_EQ(std::u16string(panel->m_pValues[0]->m_pszText), u"MKV");
  // The movie player's load, into the movie frame window.
  CEkDShowEVR player;
  ASSERT_EQ(player.Initialize(FindWindow(u"WFrameMovie", nullptr)), 1);
  IBaseFilter* splitter = player.AddFilterByClsid(kHaaliSimple, u"Haali Simple Media Splitter");
  ASSERT_EQ(player.LoadSource(splitter, path.c_str(), 0), 1);
  EXPECT_EQ(panel->CountStreams(&player), 1);
  panel->SelectAudioStream(&player, 1);
  EXPECT_EQ(std::u16string(panel->m_pAudioLabel->m_pszText), u"Audio 2/2");
  CEkSmi2 subtitles;
  ASSERT_GE(subtitles.Load(test::CopyFixture("sami/korean-utf16.smi").c_str()), 1);
  panel->ShowCaptionName(&subtitles);
  kestu::test::PumpUntilIdle();
  std::filesystem::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/media-info-over-movie-area.png"));

  run.TapWidget(rc, panel->m_pClose);
  EXPECT_FALSE(IsWindowVisible(panel->m_hWnd));
  if (splitter) splitter->Release();
  player.Reset();
  EXPECT_EQ(run.Stop(), 0);
}

}  // namespace
