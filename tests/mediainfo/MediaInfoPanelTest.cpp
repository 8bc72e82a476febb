// The media info panel over the movie area on the headless host: the File page from the probes of real
// fixtures, the Filter page and the audio bookkeeping on real filter graphs, the choosers' round trip through
// the movie frame, Close, and its pixels.
#include "mediainfo/CDlgMediaInfo.h"

#include "app/AppGlobals.h"
#include "mediainfo/CEkFilterTable.h"
#include "platform/base/WideText.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ResourceTable.h"
#include "platform/host/Host.h"
#include "playback/CEkDShowEVR.h"
#include "playback/CEkSmi2.h"
#include "res/SkinResources.h"
#include "tests/mediainfo/HomeFile.h"
#include "tests/support/SkinPixels.h"
#include "tests/platform/media/MediaFixture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The panel covers the movie window exactly: 800 wide and 407 - 60 = 347 high. Widget rectangles
// are relative to the panel, so left and top must be added to reach screen coordinates.
constexpr RECT kPanelRect = {0, 60, 800, 407};
const CLSID kHaaliSimple = {0x8F43B7D9, 0x9D6B, 0x4F48, {0xBE, 0x18, 0x4D, 0x78, 0x7C, 0x79, 0x5E, 0xEA}};

// What the stand-in movie frame does with the panel's requests (the movie player's commands).
std::function<void(UINT, int)> g_onMovieRequest;
// Key messages that reached the movie window, in order of arrival.
std::vector<std::pair<UINT, WPARAM>> g_movieKeys;

// Chooser requests go to the current test's handler, with the direction in wParam, and are dropped
// when there is none. Keys are recorded and still get default handling.
LRESULT MovieProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgNextAudioStream || message == kMsgNextSubtitleClass) {
    if (g_onMovieRequest) g_onMovieRequest(message, static_cast<int>(wParam));
    return 0;
  }
  if (message == WM_KEYDOWN || message == WM_KEYUP) g_movieKeys.emplace_back(message, wParam);
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// The fixture as the movie player names it: a Windows path (on drive C:).
std::u16string OnDriveC(const std::string& relative) { return test::CopyFixture(relative); }
std::u16string MediaInfoFixture(const char* name) { return OnDriveC(std::string("mediainfo/") + name); }

// Sets up a movie window with the panel over it for each test. A test that needs a graph calls
// LoadWithSplitter, which keeps the graph and its splitter here until the next load or TearDown.
class MediaInfoPanelTest : public MediaFixture {
 protected:
  void SetUp() override {
    MediaFixture::SetUp();
    RegisterSkinResources();
    // The handler and the key record are globals that outlive a test, so each test starts them
    // empty.
    g_onMovieRequest = nullptr;
    g_movieKeys.clear();
    CEkFrameWnd::s_pszOsClass = u"Vista";
    WNDCLASS wc{};
    wc.lpfnWndProc = MovieProc;
    wc.lpszClassName = u"WFrameMovie";
    RegisterClass(&wc);
    // The movie window has to exist before the panel, which is handed its handle on creation and
    // passes keys and focus back to it.
    m_hMovie = CreateWindowEx(0, u"WFrameMovie", u"WFrameMovie", WS_POPUP, 0, 60, 800, 347, nullptr, nullptr, nullptr,
                              nullptr);
    ShowWindow(m_hMovie, SW_SHOW);
    CEkFrameWnd::s_hDefaultKeyTarget = m_hMovie;
    m_panel = std::make_unique<CDlgMediaInfo>();
    ASSERT_TRUE(m_panel->CreateFrame(nullptr, m_hMovie));
    m_panel->Place(kPanelRect, 1, 1, HWND_NOTOPMOST);
    kestu::test::PumpUntilIdle();
  }
  void TearDown() override {
    // The handler may capture locals of a test that has already returned, so it is dropped before
    // any window is destroyed.
    g_onMovieRequest = nullptr;
    ReleaseGraph();
    // The window goes first, while the panel object behind it still exists.
    if (m_panel->m_hWnd) DestroyWindow(m_panel->m_hWnd);
    m_panel.reset();
    // Mouse and key state is static in the panel class; without this reset a tap or key from one
    // test would carry over into the next.
    CDlgMediaInfo::s_mouseState = 0;
    CDlgMediaInfo::s_upTickSet = FALSE;
    CDlgMediaInfo::s_heldKey = 0;
    CEkFrameWnd::s_hDefaultKeyTarget = nullptr;
    MediaFixture::TearDown();
  }

  // Taps the middle of the widget. The second that passes first keeps successive taps well apart,
  // and the pump afterwards lets the result arrive before the caller looks at it.
  void TapWidget(const CEkEasyWnd* widget) {
    kestu::test::RunFor(1000);
    const RECT& rc = widget->m_rcAbs;
    kestu::test::Tap(kPanelRect.left + (rc.left + rc.right) / 2, kPanelRect.top + (rc.top + rc.bottom) / 2);
    kestu::test::PumpUntilIdle();
  }

  // The seven File page values in panel order: container, audio codec, sample rate, audio bit
  // rate, video codec, picture size, frame rate.
  std::vector<std::u16string> Values() const {
    std::vector<std::u16string> values;
    for (const CEkEasyText* v : m_panel->m_pValues) values.emplace_back(v->m_pszText);
    return values;
  }

  // The movie player's load of a file through a caller-made splitter: one audio renderer per track, then
  // the panel's bookkeeping with the chosen stream.
  // With reverse, the outputs are rendered last to first, so the graph lists the renderers against the order
  // of the streams.
  void LoadWithSplitter(const std::u16string& file, int audioIndex, bool reverse = false) {
    // Drops the previous graph first, so one test can load again and again, as the chooser handler
    // does. A failed ASSERT in here leaves only this helper, not the calling test.
    ReleaseGraph();
    m_graph = NewGraph();
    // The graph holds its own reference to an added filter, so the caller's is released at once.
    // In reverse no audio renderer is added beforehand, and rendering the pins has to bring them
    // in.
    if (!reverse) AddFilter(m_graph, CLSID_DSoundRender, u"DirectSound")->Release();
    AddFilter(m_graph, CLSID_VideoMixingRenderer9, u"VMR9")->Release();
    m_splitter = AddFilter(m_graph, kHaaliSimple, u"SRC00");
    if (!reverse) {
      ASSERT_TRUE(SUCCEEDED(LoadAndRenderPins(m_graph, m_splitter, file)));
    } else {
      IFileSourceFilter* fs = Query<IFileSourceFilter>(m_splitter, IID_IFileSourceFilter);
      ASSERT_EQ(fs->Load(file.c_str(), nullptr), S_OK);
      fs->Release();
      // The pins are listed after the load, because a splitter's outputs depend on the file.
      std::vector<IPin*> pins = Pins(m_splitter);
      for (auto it = pins.rbegin(); it != pins.rend(); ++it) EXPECT_TRUE(SUCCEEDED(m_graph->Render(*it)));
      ReleaseAll(pins);
    }
    // Keeps the index as asked for, even if it is out of range; the chooser handler steps from it.
    m_audioIndex = audioIndex;
    EXPECT_EQ(m_panel->CountGraphStreams(m_graph), 1);
    m_panel->SelectGraphAudioStream(m_graph, audioIndex);
  }
  // Clearing the pointers makes a second call harmless, which happens when a load is followed by
  // TearDown.
  void ReleaseGraph() {
    if (m_splitter) m_splitter->Release();
    if (m_graph) m_graph->Release();
    m_splitter = nullptr;
    m_graph = nullptr;
  }

  // Which of the splitter's audio outputs (0-based, pin order, connected or not) feeds the connected audio
  // renderer; -1 when none does.
  int PlayedAudioOutput() {
    // A pin counts as audio by the first media type it offers. The counter also advances for
    // unconnected audio pins, so the result is the stream's place in the file: with the first of
    // two outputs cut off, the second still gives 1. If several outputs played, the last would
    // win, which is why the tests count the renderers as well.
    int audioOutput = -1, seen = 0;
    for (IPin* pin : Pins(m_splitter)) {
      IEnumMediaTypes* types = nullptr;
      AM_MEDIA_TYPE* mt = nullptr;
      bool audio = false;
      if (SUCCEEDED(pin->EnumMediaTypes(&types)) && types->Next(1, &mt, nullptr) == S_OK) {
        audio = mt->majortype == MEDIATYPE_Audio;
        DeleteMediaType(mt);
      }
      if (types) types->Release();
      IPin* peer = nullptr;
      if (audio) {
        if (pin->ConnectedTo(&peer) == S_OK && ReachesAudioRenderer(peer)) audioOutput = seen;
        ++seen;
      }
      if (peer) peer->Release();
      pin->Release();
    }
    return audioOutput;
  }
  // Follows the graph downstream from this input: if its filter is not the audio renderer, the
  // search goes on through each connected output. A filter with no connected output ends that
  // branch.
  static bool ReachesAudioRenderer(IPin* input) {
    PIN_INFO info{};
    input->QueryPinInfo(&info);
    CLSID clsid{};
    info.pFilter->GetClassID(&clsid);
    bool found = clsid == CLSID_DSoundRender;
    // The loop does not stop once a renderer is found, because the remaining pins still have to be
    // released.
    for (IPin* pin : Pins(info.pFilter)) {
      PIN_DIRECTION dir;
      IPin* peer = nullptr;
      if (!found && SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_OUTPUT && pin->ConnectedTo(&peer) == S_OK)
        found = ReachesAudioRenderer(peer);
      if (peer) peer->Release();
      pin->Release();
    }
    // QueryPinInfo returned the filter with a reference, which is given back here.
    info.pFilter->Release();
    return found;
  }

  HWND m_hMovie = nullptr;
  std::unique_ptr<CDlgMediaInfo> m_panel;
  CEkFilterTable m_table;
  // Both raw pointers hold a reference each, given back by ReleaseGraph.
  IGraphBuilder* m_graph = nullptr;
  IBaseFilter* m_splitter = nullptr;
  int m_audioIndex = 0;
};

TEST_F(MediaInfoPanelTest, FileFieldsFollowEachFileAndNeverKeepStaleOnes) {
  const std::vector<std::u16string> empty(7);
  // The order matters because one panel shows all the files in turn. Files that must leave the
  // page empty follow files that fill it, so a value left over from the file before would show. A
  // WAV is reported as AVI with its other fields empty or zero, and a missing file empties the
  // page like an unsupported one.
  const struct {
    std::u16string path;
    std::vector<std::u16string> values;
  } cases[] = {
      {MediaInfoFixture("xvid-mp3.avi"),
       {u"AVI", u"MPEG Layer III", u"44.1 KHz", u"128 Kbps", u"XVID", u"320 x 240", u"25.00"}},
      {OnDriveC("media/clip-h264-aac.mp4"), empty},
      {MediaInfoFixture("h264-aac.mkv"),
       {u"MKV", u"AAC", u"48.0 KHz", u"0 Kbps", u"MPEG-4 AVC", u"1280 x 720", u"23.98"}},
      {MediaInfoFixture("tone.mp3"), empty},
      {MediaInfoFixture("opencv-xvid.avi"), {u"AVI", u"", u"0.0 KHz", u"0 Kbps", u"XVID", u"320 x 240", u"12.00"}},
      {MediaInfoFixture("tone.wav"), {u"AVI", u"", u"0.0 KHz", u"0 Kbps", u"", u"0 x 0", u"0.00"}},
      {OnDriveC("media/not-media.avi"), empty},
      {u"C:\\missing.mkv", empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kestu::WideToUtf8(c.path));
    m_panel->ShowFile(c.path.c_str());
    EXPECT_EQ(Values(), c.values);
  }
}

TEST_F(MediaInfoPanelTest, FilterPageListsOnlyConnectedFiltersEachWithAnEmptyLine) {
  IGraphBuilder* graph = NewGraph();
  AddFilter(graph, CLSID_DSoundRender, u"DirectSound")->Release();
  AddFilter(graph, CLSID_VideoMixingRenderer9, u"VMR9")->Release();
  // Added but never connected, so its name must not turn up in the list.
  AddFilter(graph, CLSID_EnhancedVideoRenderer, u"unused")->Release();
  ASSERT_TRUE(SUCCEEDED(graph->RenderFile(Fixture("clip-h264-aac.mp4").c_str(), nullptr)));
  EXPECT_EQ(m_panel->CountGraphStreams(graph), 1);
  EXPECT_EQ(m_panel->m_iCountAudio, 1);
  EXPECT_EQ(m_panel->m_iCountVideo, 1);
  const std::u16string text = m_panel->m_pFilterText->m_pszText;
  EXPECT_EQ(text, m_panel->m_szFilterText);
  // Counts the filters with at least one connected pin directly from the graph, as a figure
  // independent of the panel's own.
  int connected = 0;
  for (IBaseFilter* f : Filters(graph)) {
    bool any = false;
    for (IPin* p : Pins(f)) {
      IPin* peer = nullptr;
      if (p->ConnectedTo(&peer) == S_OK) {
        any = true;
        peer->Release();
      }
      p->Release();
    }
    connected += any;
    f->Release();
  }
  int blocks = 0;
  // Each listed filter ends in one empty line, so these four characters mark one entry. The search
  // resumes four further on, past the mark just found.
  for (size_t at = text.find(u"\r\n\r\n"); at != std::u16string::npos; at = text.find(u"\r\n\r\n", at + 4)) ++blocks;
  EXPECT_EQ(blocks, connected);
  EXPECT_EQ(text.find(u"Enhanced Video Renderer"), std::u16string::npos);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(text.rfind(u"DirectSound\r\n\r\n", 0), 0u) << "renderers come first, in the graph's order";
  EXPECT_NE(text.find(u"File Source (Async.)\r\n\r\n"), std::u16string::npos);
  EXPECT_EQ(text.find(u"\r\n\r\n\r\n\r\n"), std::u16string::npos) << "every listed filter has a name";
  EXPECT_EQ(text.substr(text.size() - 4), u"\r\n\r\n");
  graph->Release();

  // Without a graph the list is empty and nothing is counted.
  EXPECT_EQ(m_panel->CountGraphStreams(nullptr), 0);
  EXPECT_EQ(std::u16string(m_panel->m_pFilterText->m_pszText), u"");
  EXPECT_EQ(m_panel->m_iCountAudio, 0);
}

TEST_F(MediaInfoPanelTest, TwoAudioStreamsKeepOnlyTheChosenChain) {
  // An index outside the two streams, 5 or -1, falls back to the first. The reverse cases list the
  // renderers against the stream order, so a choice made by renderer order would keep the wrong
  // track.
  const struct {
    int index;
    bool reverse;
    const char16_t* label;
    int played;  // the splitter's audio output that still reaches a renderer
  } cases[] = {{0, false, u"Audio 1/2", 0}, {1, false, u"Audio 2/2", 1}, {5, false, u"Audio 1/2", 0},
               {-1, false, u"Audio 1/2", 0}, {0, true, u"Audio 1/2", 0}, {1, true, u"Audio 2/2", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.index << (c.reverse ? " reverse" : ""));
    LoadWithSplitter(Fixture("clip-two-audio.mkv"), c.index, c.reverse);
    EXPECT_EQ(m_panel->m_iCountAudio, 2) << "the count still stands for every stream of the file";
    EXPECT_EQ(std::u16string(m_panel->m_pAudioLabel->m_pszText), c.label);
    EXPECT_EQ(CountFilters(m_graph, CLSID_DSoundRender, false), 1) << "the other renderer is gone from the graph";
    EXPECT_EQ(PlayedAudioOutput(), c.played);
    for (int i = 0; i < m_table.Count(); ++i) EXPECT_EQ(m_table.At(i).pFilter, nullptr) << "references released";
  }
  // What is left plays to its end.
  IMediaControl* control = Query<IMediaControl>(m_graph, IID_IMediaControl);
  // Uses the graph of the last case. It reports completion only when its renderers have finished,
  // so the cut must leave a working chain.
  control->Run();
  EXPECT_EQ(WaitEvent(m_graph, 5000), EC_COMPLETE);
  control->Stop();
  control->Release();
}

// The movie player's own load: the player's splitter renders each track, the panel counts the player's graph and
// keeps the chosen track, and what is left plays to its end.
TEST_F(MediaInfoPanelTest, ThePlayersGraphIsCountedAndKeepsTheChosenTrack) {
  CEkDShowEVR player;
  // The player has no graph before Initialize, and a null player is treated the same way: nothing
  // to count.
  EXPECT_EQ(m_panel->CountStreams(&player), 0) << "no graph yet";
  EXPECT_EQ(m_panel->CountStreams(nullptr), 0);
  ASSERT_EQ(player.Initialize(m_hwnd), 1);
  IBaseFilter* splitter = player.AddFilterByClsid(kHaaliSimple, u"Haali Simple Media Splitter");
  ASSERT_NE(splitter, nullptr);
  ASSERT_EQ(player.LoadSource(splitter, OnDriveC("media/clip-two-audio.mkv").c_str(), 0), 1);
  EXPECT_EQ(m_panel->CountStreams(&player), 1);
  EXPECT_EQ(m_panel->m_iCountAudio, 2);
  EXPECT_EQ(m_panel->m_iCountVideo, 1);
  m_panel->SelectAudioStream(&player, 1);
  EXPECT_EQ(std::u16string(m_panel->m_pAudioLabel->m_pszText), u"Audio 2/2");
  EXPECT_EQ(CountFilters(player.GetGraphBuilder(), CLSID_DSoundRender, false), 1);
  ASSERT_EQ(player.Run(), 1);
  EXPECT_EQ(WaitEvent(player.GetGraphBuilder(), 5000), EC_COMPLETE);
  player.Stop();
  // The test's own reference to the splitter is given back before Reset takes the graph away.
  splitter->Release();
  EXPECT_EQ(player.Reset(), 1);
  m_panel->SelectAudioStream(&player, 0);
  EXPECT_EQ(std::u16string(m_panel->m_pAudioLabel->m_pszText), u"Audio 1") << "no graph: nothing to choose from";
}

TEST_F(MediaInfoPanelTest, EightAudioStreamsKeepTheIndexInRange) {
  // With eight streams, index 7 is the last valid one; 8 equals the count and falls back to the
  // first.
  const struct {
    int index;
    const char16_t* label;
    int played;
  } cases[] = {{7, u"Audio 8/8", 7}, {3, u"Audio 4/8", 3}, {8, u"Audio 1/8", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    LoadWithSplitter(MediaInfoFixture("clip-eight-audio.mkv"), c.index);
    EXPECT_EQ(m_panel->m_iCountAudio, 8);
    EXPECT_EQ(std::u16string(m_panel->m_pAudioLabel->m_pszText), c.label);
    EXPECT_EQ(CountFilters(m_graph, CLSID_DSoundRender, false), 1);
    EXPECT_EQ(PlayedAudioOutput(), c.played);
  }
}

TEST_F(MediaInfoPanelTest, OneOrNoAudioStreamRemovesNothing) {
  // One file has a single audio stream and the other has none. Index 3 is out of range for both,
  // and no filter may go.
  for (const auto& file : {Fixture("clip-h264-aac.mp4"), MediaInfoFixture("opencv-xvid.avi")}) {
    SCOPED_TRACE(kestu::WideToUtf8(file));
    IGraphBuilder* graph = NewGraph();
    AddFilter(graph, CLSID_DSoundRender, u"DirectSound")->Release();
    AddFilter(graph, CLSID_VideoMixingRenderer9, u"VMR9")->Release();
    ASSERT_TRUE(SUCCEEDED(graph->RenderFile(file.c_str(), nullptr)));
    std::vector<IBaseFilter*> filters = Filters(graph);
    const size_t before = filters.size();
    ReleaseAll(filters);
    // Plants a label that would be wrong for these files, so "Audio 1" below has to come from the
    // panel.
    m_panel->m_pAudioLabel->SetText(u"Audio 2/2");
    EXPECT_EQ(m_panel->CountGraphStreams(graph), 1);
    m_panel->SelectGraphAudioStream(graph, 3);
    EXPECT_EQ(std::u16string(m_panel->m_pAudioLabel->m_pszText), u"Audio 1");
    std::vector<IBaseFilter*> after = Filters(graph);
    EXPECT_EQ(after.size(), before);
    ReleaseAll(after);
    graph->Release();
  }
}

// The arrows and Tab ask the movie frame, which re-opens the file with the next stream (or cycles the caption
// class) and hands the result back to the panel, as the movie player does.
TEST_F(MediaInfoPanelTest, ChoosersStepThroughTheMovieFrameAndWrap) {
  CEkSmi2 subtitles;
  ASSERT_GE(subtitles.Load(OnDriveC("sami/korean-cp949.smi").c_str()), 1);
  // Plays the movie player's part: a caption request cycles the class and shows its name, an audio
  // request loads the file again with another index.
  g_onMovieRequest = [&](UINT message, int direction) {
    if (message == kMsgNextSubtitleClass) {
      subtitles.CycleClass(direction);
      m_panel->ShowCaptionName(&subtitles);
      return;
    }
    const int count = m_panel->m_iCountAudio;
    if (count <= 1) return;
    // Going back adds count - 1 instead of subtracting 1, so the sum never turns negative: with
    // two streams, back from 0 is (0 + 1) % 2 = 1.
    LoadWithSplitter(Fixture("clip-two-audio.mkv"), (m_audioIndex + (direction > 0 ? 1 : count - 1)) % count);
  };
  LoadWithSplitter(Fixture("clip-two-audio.mkv"), 0);
  m_panel->ShowCaptionName(&subtitles);
  // Copied into a string because the label's text changes with the taps that follow.
  const std::u16string first = m_panel->m_pCaptionLabel->m_pszText;

  std::vector<std::u16string> labels;
  auto audio = [&] { return std::u16string(m_panel->m_pAudioLabel->m_pszText); };
  // Starting at stream 1, two steps forward reach 2 and wrap to 1, one step back wraps to 2, and
  // Tab moves on to 1 again.
  TapWidget(m_panel->m_pAudioNext);
  labels.push_back(audio());
  TapWidget(m_panel->m_pAudioNext);
  labels.push_back(audio());
  TapWidget(m_panel->m_pAudioPrev);
  labels.push_back(audio());
  kestu::test::Key(VK_TAB);
  kestu::test::PumpUntilIdle();
  labels.push_back(audio());
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Audio 2/2", u"Audio 1/2", u"Audio 2/2", u"Audio 1/2"}));

  std::vector<std::u16string> names;
  for (int i = 0; i < 3; ++i) {
    TapWidget(m_panel->m_pCaptionNext);
    names.emplace_back(m_panel->m_pCaptionLabel->m_pszText);
  }
  // Three steps must visit each of the three names once and end on the one shown at first. The
  // order between them is left open.
  EXPECT_EQ(std::set<std::u16string>(names.begin(), names.end()),
            (std::set<std::u16string>{u"NONE", u"korean", u"english"}));
  EXPECT_EQ(names.back(), first);
  TapWidget(m_panel->m_pCaptionPrev);
  // One step back from the last name must give the one before it.
  EXPECT_EQ(std::u16string(m_panel->m_pCaptionLabel->m_pszText), names[1]);
  m_panel->ShowCaptionName(nullptr);
  EXPECT_EQ(std::u16string(m_panel->m_pCaptionLabel->m_pszText), u"NONE");
}

TEST_F(MediaInfoPanelTest, KeysGoOnToTheMovieFrameAndEscapeCloses) {
  ASSERT_EQ(GetFocus(), m_panel->m_hWnd);
  for (int vk : {VK_LEFT, VK_RIGHT, int{'A'}, VK_SPACE, VK_F8}) kestu::test::Key(vk);
  kestu::test::PumpUntilIdle();
  // The arrows arrive only as key-down, Space and F8 as both down and up, and the letter A not at
  // all.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_SPACE},
      {WM_KEYUP, VK_SPACE},  {WM_KEYDOWN, VK_F8},    {WM_KEYUP, VK_F8},
  };
  EXPECT_EQ(g_movieKeys, expected);
  // Escape hides the panel and must give the focus back to the movie window.
  kestu::test::Key(VK_ESCAPE);
  kestu::test::PumpUntilIdle();
  EXPECT_FALSE(IsWindowVisible(m_panel->m_hWnd));
  EXPECT_EQ(GetFocus(), m_hMovie);
}

TEST_F(MediaInfoPanelTest, ResetInfoEmptiesBothPages) {
  // The file values, the filter list and the audio label are filled first, so the checks after the
  // reset cannot pass on a panel that was empty anyway.
  m_panel->ShowFile(MediaInfoFixture("xvid-mp3.avi").c_str());
  LoadWithSplitter(Fixture("clip-two-audio.mkv"), 1);
  CEkSmi2 subtitles;
  subtitles.Load(OnDriveC("sami/korean-utf16.smi").c_str());
  subtitles.CycleClass(1);
  m_panel->ShowCaptionName(&subtitles);
  m_panel->ResetInfo();
  EXPECT_EQ(Values(), std::vector<std::u16string>(7));
  EXPECT_EQ(std::u16string(m_panel->m_pFilterText->m_pszText), u"");
  EXPECT_EQ(std::u16string(m_panel->m_pAudioLabel->m_pszText), u"Audio 1");
  EXPECT_EQ(std::u16string(m_panel->m_pCaptionLabel->m_pszText), u"NONE");
}

TEST_F(MediaInfoPanelTest, CloseIsInsideThePanelAndShowsItsSkin) {
  const RECT box = m_panel->m_pBox->m_rcAbs;
  // The box starts 275 left of the panel's middle, 800 / 2 = 400, and 170 above half its height.
  // Integer division makes 347 / 2 = 173, so the top is 3.
  EXPECT_EQ(box.left, 400 - 275);
  EXPECT_EQ(box.top, 347 / 2 - 170);
  const RECT close = m_panel->m_pClose->m_rcAbs;
  EXPECT_TRUE(close.left >= box.left && close.right <= box.right && close.top >= box.top && close.bottom <= box.bottom);
  EXPECT_LE(close.bottom, 347);
  EXPECT_GE(close.left, m_panel->m_pTabBar->m_rcAbs.right) << "clear of the tabs";
  EXPECT_LE(close.bottom, m_panel->m_pFilePage->m_rcAbs.top) << "clear of the pages";
  // Compares the 80 by 30 button on screen with its skin bitmap and allows no differing pixel.
  EXPECT_EQ(kestu::test::ScreenPixelsDifferingFromBitmap(g_hInstance, 15003, kPanelRect.left + close.left,
                                                        kPanelRect.top + close.top, 80, 30),
            0);
  TapWidget(m_panel->m_pClose);
  EXPECT_FALSE(IsWindowVisible(m_panel->m_hWnd));
  EXPECT_EQ(GetFocus(), m_hMovie);
}

TEST_F(MediaInfoPanelTest, ScreenshotsOfBothPages) {
  m_panel->ShowFile(MediaInfoFixture("h264-aac.mkv").c_str());
  LoadWithSplitter(Fixture("clip-two-audio.mkv"), 1);
  CEkSmi2 subtitles;
  subtitles.Load(OnDriveC("sami/korean-cp949.smi").c_str());
  m_panel->ShowCaptionName(&subtitles);
  kestu::test::PumpUntilIdle();
  // The value text is drawn in the panel's colour inside its box.
  const RECT value = m_panel->m_pValues[0]->m_rcAbs;
  // Counts pixels of exactly the text colour in the first 60 columns of the first value. A low
  // threshold shows that text was drawn without depending on the shape of the letters.
  int lit = 0;
  for (int y = value.top; y < value.bottom; ++y)
    for (int x = value.left; x < value.left + 60; ++x)
      lit += kestu::test::ScreenPixel(kPanelRect.left + x, kPanelRect.top + y) == 0xBCBCBC;
  EXPECT_GT(lit, 10);
  // The folder is relative to the working directory. The pictures are only saved, not compared
  // with a reference.
  fs::create_directories("screenshots");
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/media-info-file-page.png"));
  // The tabs swap the pages: the File page must be hidden while the Filter page shows, and come
  // back afterwards.
  TapWidget(m_panel->m_pFilterTab);
  EXPECT_FALSE(m_panel->m_pFilePage->IsShown());
  EXPECT_TRUE(m_panel->m_pFilterPage->IsShown());
  EXPECT_TRUE(kestu::SaveScreenPng("screenshots/media-info-filter-page.png"));
  TapWidget(m_panel->m_pFileTab);
  EXPECT_TRUE(m_panel->m_pFilePage->IsShown());
}

}  // namespace
