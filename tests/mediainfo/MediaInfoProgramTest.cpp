// The media info panel in a whole program run (headless host, manual clock): shown over the movie area of the
// real main window, filled from a real file and a real graph with two audio tracks, and hidden by Close.
#include "mediainfo/CDlgMediaInfo.h"

#include "platform/host/Host.h"
#include "platform/media/Com.h"
#include "platform/media/MediaGuids.h"
#include "playback/CEkSmi2.h"
#include "tests/mediainfo/HomeFile.h"
#include "tests/support/ProgramRun.h"

#include <filesystem>
#include <vector>

namespace {

const CLSID kHaaliSimple = {0x8F43B7D9, 0x9D6B, 0x4F48, {0xBE, 0x18, 0x4D, 0x78, 0x7C, 0x79, 0x5E, 0xEA}};

IBaseFilter* AddFilter(IGraphBuilder* graph, const CLSID& clsid, const WCHAR* name) {
  IBaseFilter* filter = nullptr;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
  if (filter) graph->AddFilter(filter, name);
  return filter;
}

// The movie player's load through a caller-made splitter: the file loaded, each output rendered.
IGraphBuilder* LoadTwoTracks(const std::u16string& path) {
  IGraphBuilder* graph = nullptr;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
  if (!graph) return nullptr;
  for (const auto& [clsid, name] : {std::pair{CLSID_DSoundRender, u"DirectSound"}, {CLSID_EnhancedVideoRenderer, u"EVR"}})
    if (IBaseFilter* f = AddFilter(graph, clsid, name)) f->Release();
  IBaseFilter* splitter = AddFilter(graph, kHaaliSimple, u"SRC00");
  IFileSourceFilter* source = nullptr;
  splitter->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&source));
  EXPECT_EQ(source->Load(path.c_str(), nullptr), S_OK);
  source->Release();
  IEnumPins* pins = nullptr;
  splitter->EnumPins(&pins);
  std::vector<IPin*> outputs;
  for (IPin* pin = nullptr; pins->Next(1, &pin, nullptr) == S_OK;) outputs.push_back(pin);
  pins->Release();
  for (IPin* pin : outputs) {
    EXPECT_TRUE(SUCCEEDED(graph->Render(pin)));
    pin->Release();
  }
  splitter->Release();
  return graph;
}

TEST(MediaInfoProgramTest, FilledFromAFileAndItsGraphOverTheMovieArea) {
  kestu::test::ProgramRun run;
  CDlgMediaInfo* panel = g_mediaInfo;
  ASSERT_NE(panel, nullptr);
  const RECT rc = run.ShowPanel(*panel);
  EXPECT_EQ(std::vector<LONG>({rc.left, rc.top, rc.right, rc.bottom}), std::vector<LONG>({0, 60, 800, 407}));

  const std::u16string path = test::CopyFixture("media/clip-two-audio.mkv");
  panel->ShowFile(path.c_str());
  EXPECT_EQ(std::u16string(panel->m_pValues[0]->m_pszText), u"MKV");
  IGraphBuilder* graph = LoadTwoTracks(path);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(panel->CountStreams(graph), 1);
  panel->SelectAudioStream(graph, 1);
  EXPECT_EQ(std::u16string(panel->m_pAudioLabel->m_pszText), u"Audio 2/2");
  CEkSmi2 subtitles;
  ASSERT_GE(subtitles.Load(test::CopyFixture("sami/korean-utf16.smi").c_str()), 1);
  panel->ShowCaptionName(&subtitles);
  kestu::test::PumpUntilIdle();
  std::filesystem::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/media-info-over-movie-area.png"));

  run.TapWidget(rc, panel->m_pClose);
  EXPECT_FALSE(IsWindowVisible(panel->m_hWnd));
  graph->Release();
  EXPECT_EQ(run.Stop(), 0);
}

}  // namespace
