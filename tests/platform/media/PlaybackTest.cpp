// Playback on GStreamer's real clock: clips of two seconds, played through the clocked null audio output.
#include "MediaFixture.h"

#include "platform/media/FilterGraph.h"
#include "platform/media/GstFilter.h"

#include <memory>

namespace {

struct Player {
  IGraphBuilder* graph;
  IMediaControl* control;
  IMediaSeeking* seeking;
  IMediaEventEx* events;
};

}  // namespace

class PlaybackTest : public MediaFixture {
 protected:
  // The movie player's graph: DirectSound and a windowless VMR-9 already in it, then the file rendered.
  Player Open(const char* fixture) {
    Player p{NewGraph(), nullptr, nullptr, nullptr};
    p.control = Query<IMediaControl>(p.graph, IID_IMediaControl);
    p.seeking = Query<IMediaSeeking>(p.graph, IID_IMediaSeeking);
    p.events = Query<IMediaEventEx>(p.graph, IID_IMediaEventEx);
    p.events->SetNotifyFlags(0);
    p.events->SetNotifyWindow(reinterpret_cast<OAHWND>(m_hwnd), WM_GRAPHEVENT, 77);
    AddFilter(p.graph, CLSID_DSoundRender, u"DirectSound")->Release();
    IBaseFilter* vmr = AddFilter(p.graph, CLSID_VideoMixingRenderer9, u"VMR9");
    IVMRWindowlessControl9* wc = Query<IVMRWindowlessControl9>(vmr, IID_IVMRWindowlessControl9);
    wc->SetVideoClippingWindow(m_hwnd);
    wc->Release();
    vmr->Release();
    EXPECT_TRUE(SUCCEEDED(p.graph->RenderFile(Fixture(fixture).c_str(), nullptr))) << fixture;
    return p;
  }
  static void Close(Player& p) {
    p.control->Stop();
    p.control->Release();
    p.seeking->Release();
    p.events->Release();
    p.graph->Release();
  }
};

TEST_F(PlaybackTest, ClipsPlayToCompletionAndPostOneMessagePerEvent) {
  for (const char* fixture : {"clip-h264-aac.mp4", "clip-xvid-mp3.avi", "tone.wav"}) {
    SCOPED_TRACE(fixture);
    s_events.clear();
    Player p = Open(fixture);
    ASSERT_TRUE(SUCCEEDED(p.control->Run()));
    EXPECT_EQ(WaitEvent(p.graph, 10000), EC_COMPLETE);
    // One WM_GRAPHEVENT per event, carrying the instance data.
    EXPECT_EQ(s_events, std::vector<LPARAM>{77});
    // Nothing else queued.
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    EXPECT_EQ(p.events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    EXPECT_EQ(code, 0);
    Close(p);
  }
}

TEST_F(PlaybackTest, PositionsAreInHundredNanosecondsAndSeeksLandOnKeyFrames) {
  Player p = Open("clip-h264-aac.mp4");
  DWORD caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetDuration;
  EXPECT_EQ(p.seeking->CheckCapabilities(&caps), S_OK);
  EXPECT_EQ(p.seeking->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME), S_OK);
  EXPECT_EQ(p.seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);
  LONGLONG duration = 0;
  ASSERT_EQ(p.seeking->GetDuration(&duration), S_OK);
  EXPECT_NEAR(duration, 20000000, 500000);  // two seconds
  p.control->Run();
  p.control->Pause();
  OAFilterState state = -1;
  EXPECT_EQ(p.control->GetState(2000, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  // Key frames every half second: 1.2 s lands on 1.0 s.
  LONGLONG target = 12000000;
  ASSERT_EQ(p.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                                    AM_SEEKING_NoPositioning),
            S_OK);
  LONGLONG now = -1;
  p.seeking->GetCurrentPosition(&now);
  EXPECT_NEAR(now, 10000000, 100000);
  // Paused, the position stays.
  LONGLONG later = -1;
  p.seeking->GetCurrentPosition(&later);
  EXPECT_EQ(later, now);
  p.control->Run();
  EXPECT_EQ(WaitEvent(p.graph, 5000), EC_COMPLETE);
  Close(p);
}

TEST_F(PlaybackTest, BadlyInterleavedFilePrerollsSeeksAndEnds) {
  // The sound's first data lies behind 1.5 s of pictures: the picture's queue has to take them all before
  // the sound's renderer can pre-roll, again after each seek.
  Player p = Open("clip-audio-late.mkv");
  EXPECT_EQ(CountFilters(p.graph, CLSID_DSoundRender), 1);
  p.control->Pause();
  OAFilterState state = -1;
  EXPECT_EQ(p.control->GetState(5000, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  LONGLONG target = 0;
  ASSERT_EQ(p.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  EXPECT_EQ(p.control->GetState(5000, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  p.control->Run();
  EXPECT_EQ(WaitEvent(p.graph, 10000), EC_COMPLETE);
  Close(p);
}

TEST_F(PlaybackTest, VolumeTakesHundredthsOfADecibel) {
  Player p = Open("tone.wav");
  IBasicAudio* audio = Query<IBasicAudio>(p.graph, IID_IBasicAudio);
  struct Case {
    LONG volume;
    HRESULT expected;
  };
  for (Case c : {Case{0, S_OK}, Case{-2000, S_OK}, Case{-10000, S_OK}, Case{1, E_INVALIDARG}, Case{-10001, E_INVALIDARG}}) {
    EXPECT_EQ(audio->put_Volume(c.volume), c.expected) << c.volume;
  }
  LONG volume = 1;
  audio->get_Volume(&volume);
  EXPECT_EQ(volume, -10000);  // the last valid one
  audio->Release();
  Close(p);
}

TEST_F(PlaybackTest, ReleasedGraphFreesItsPipelineAndEveryElement) {
  // Every message the pipeline posts refers to its source element, so one kept message keeps an element,
  // and with it the decoders' buffers, alive after the graph is gone.
  Player p = Open("clip-h264-aac.mp4");
  ASSERT_TRUE(SUCCEEDED(p.control->Run()));
  EXPECT_EQ(WaitEvent(p.graph, 10000), EC_COMPLETE);
  auto* graph = static_cast<kestu::CFilterGraph*>(p.graph);
  std::vector<GstElement*> elements{graph->Pipeline()};
  for (kestu::CGstFilter* filter : graph->Filters()) elements.push_back(filter->Element());
  ASSERT_GT(elements.size(), 3u);
  // Weak pointers clear themselves when their object is finalized.
  auto watched = std::make_unique<gpointer[]>(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    watched[i] = elements[i];
    g_object_add_weak_pointer(G_OBJECT(elements[i]), &watched[i]);
  }
  Close(p);
  for (size_t i = 0; i < elements.size(); ++i) {
    EXPECT_EQ(watched[i], nullptr) << "element " << i << " still alive";
    if (watched[i]) g_object_remove_weak_pointer(G_OBJECT(watched[i]), &watched[i]);
  }
}
