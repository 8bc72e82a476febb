// The filter-graph player: building and registering its graph, loading files through found and caller-made
// sources, transport and events, and the failure reports.
#include "PlayerFixture.h"

#include "platform/base/FormatWide.h"
#include "platform/media/GstAssertions.h"
#include "platform/media/RunningObjectTable.h"
#include "platform/sys/ProcessInfo.h"
#include "playback/CEkDShowEVR.h"
#include "playback/CEkDShowVMR.h"
#include "playback/CEkPinList.h"
#include "playback/CodecEnvironment.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace {

// Class ids handed to AddFilterByClsid when a test makes the source itself. Such a source goes
// into LoadSource as its first argument, and null there leaves the graph to find one.
const CLSID kMp4Source = {0x3CCC052E, 0xBDEE, 0x408A, {0xBE, 0xA7, 0x90, 0x91, 0x4E, 0xF2, 0x96, 0x4B}};
const CLSID kHaaliSimple = {0x8F43B7D9, 0x9D6B, 0x4F48, {0xBE, 0x18, 0x4D, 0x78, 0x7C, 0x79, 0x5E, 0xEA}};
const CLSID kWmvSource = {0x5D2D1BF9, 0xDA34, 0x4B68, {0xAC, 0x06, 0xAD, 0xF6, 0xB3, 0xAA, 0x52, 0x4B}};
const CLSID kBassSource = {0xABE7B1D9, 0x4B3E, 0x4ACD, {0xA0, 0xD1, 0x92, 0x61, 0x1D, 0x3A, 0x44, 0x92}};

// Reaches the player's protected parts where a test needs a state the public operations cannot make.
class CProbePlayer : public CEkDShowVMR {
 public:
  using CEkDShow2::CheckDirect3D;
  // Writes the member directly, so no handle check runs and no graph is built, as Initialize would
  // do.
  void SetWindowOnly(HWND hWnd) { m_hVideoWnd = hWnd; }
  // Takes away one interface of a graph that otherwise stays in place, so a later LoadSource meets
  // a half-built player.
  void DropFilterGraph2() { kestu::ComRelease(m_pFilterGraph2); }
  void DropSeeking() { kestu::ComRelease(m_pMediaSeeking); }
  // The slot takes over the caller's reference: there is no AddRef here, and a filter already in
  // the slot would not be released.
  void PutInSlot(int slot, IBaseFilter* pFilter) { m_pSources[slot] = pFilter; }
  // Throws before the base Cleanup has released anything, so a Reset that fails this way still has
  // its whole graph afterwards.
  void Cleanup() override {
    if (m_bThrowOnCleanup) throw 1;
    CEkDShowVMR::Cleanup();
  }
  bool m_bThrowOnCleanup = false;
};

// Walks the graph's filters and counts those whose name starts with the prefix; the rest of the
// name is free.
int CountFiltersNamed(IGraphBuilder* graph, const char16_t* prefix) {
  IEnumFilters* e = nullptr;
  graph->EnumFilters(&e);
  IBaseFilter* f = nullptr;
  int n = 0;
  while (e->Next(1, &f, nullptr) == S_OK) {
    FILTER_INFO info{};
    f->QueryFilterInfo(&info);
    if (std::u16string(info.achName).rfind(prefix, 0) == 0) ++n;
    // QueryFilterInfo hands back the graph with a reference of its own, which would keep the graph
    // alive if it were not released here.
    if (info.pGraph) info.pGraph->Release();
    f->Release();
  }
  e->Release();
  return n;
}

// Builds the middle of a report, for example "] Can't play, no graph : COM Error 0x80004005" for
// E_FAIL. The leading bracket ties the match to the start of the what part, while the source line
// before it and the description after it stay free.
std::u16string What(const char16_t* what, HRESULT hr) {
  return std::u16string(u"] ") + what + kestu::FormatWideString(" : COM Error 0x%x", static_cast<unsigned>(hr));
}

}  // namespace

using PlayerTest = PlayerFixture;

// Follows one player through a refused window, a first Initialize, a second one and Reset, then
// checks the other renderer class on the same window.
TEST_F(PlayerTest, InitializeBuildsOneRegisteredGraphWithBothRenderers) {
  CEkDShowVMR vmr;
  EXPECT_EQ(vmr.Reset(), 1);  // nothing to stop or release
  EXPECT_EQ(vmr.Initialize(reinterpret_cast<HWND>(0x1234)), 0);
  EXPECT_EQ(Text(vmr),
            u"[ERROR in .\\EkDShow2, line 601] The window handle is invalid : COM Error 0x80070057, "
            u"One or more arguments are not valid.");
  EXPECT_FALSE(vmr.HasGraph());

  // The same object is used again after the refused handle, so a failed Initialize must leave it
  // fit for another try.
  ASSERT_EQ(vmr.Initialize(m_hwnd), 1);
  IGraphBuilder* graph = vmr.GetGraphBuilder();
  EXPECT_EQ(CountFiltersNamed(graph, u"DirectSound"), 1);
  EXPECT_EQ(CountFiltersNamed(graph, u"VMR9"), 1);
  // Registered under the name a graph viewer looks for.
  ASSERT_NE(vmr.GetRotCookie(), kRotNotRegistered);
  // COM gives one object the same IUnknown pointer on every query, so this is the address to
  // expect in the registered name, cut to its low 32 bits.
  IUnknown* unknown = nullptr;
  graph->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
  std::u16string name = kestu::FormatWideString("FilterGraph %08x pid %08x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(unknown)),
                                                static_cast<unsigned>(GetCurrentProcessId()));
  unknown->Release();
  IRunningObjectTable* rot = nullptr;
  IMoniker* moniker = nullptr;
  GetRunningObjectTable(0, &rot);
  // Item monikers compare by their text, so a newly made one finds the registration without access
  // to the player's own moniker.
  CreateItemMoniker(u"!", name.c_str(), &moniker);
  EXPECT_EQ(rot->IsRunning(moniker), S_OK);

  // A second Initialize keeps the graph and only takes the new window.
  HWND other = CreateWindowEx(0, u"PlayerTestWindow", u"other", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(vmr.Initialize(other), 1);
  EXPECT_EQ(vmr.GetGraphBuilder(), graph);
  EXPECT_EQ(vmr.GetVideoWindow(), other);

  EXPECT_EQ(vmr.Reset(), 1);
  EXPECT_FALSE(vmr.HasGraph());
  EXPECT_EQ(vmr.GetRotCookie(), kRotNotRegistered);
  // The table and the moniker were kept across Reset, so the lookup that gave S_OK before now
  // shows that the entry was revoked.
  EXPECT_EQ(rot->IsRunning(moniker), S_FALSE);
  EXPECT_EQ(vmr.GetVideoWindow(), other);  // the window outlives the graph
  moniker->Release();
  rot->Release();
  DestroyWindow(other);

  CEkDShowEVR evr;
  ASSERT_EQ(evr.Initialize(m_hwnd), 1);
  EXPECT_EQ(CountFiltersNamed(evr.GetGraphBuilder(), u"EVR"), 1);
  EXPECT_NE(evr.GetDisplayControl(), nullptr);
}

// Each row starts from a freshly initialized player, brings it into one bad state, and checks the
// return value, the report and whether the graph survived.
TEST_F(PlayerTest, EachFailureLeavesItsTextAndTheStateItPromises) {
  struct Case {
    const char* name;
    std::function<int(CProbePlayer&)> act;
    int result;               // what the operation returns
    const char16_t* what;     // the text's what part
    HRESULT code;             // the text's result
    bool graphAfter;          // the player still has its graph
  };
  // The lambdas below capture these strings by reference, so they are declared before the table
  // and outlive it.
  const std::u16string clip = Fixture("clip-h264-aac.mp4"), missing = Fixture("missing.mp4");
  const Case cases[] = {
      {"no path", [](CProbePlayer& p) { return p.LoadSource(nullptr, nullptr, 0); }, 0,
       u"Could not load a file with an empty file name", E_INVALIDARG, true},
      {"no source for the file", [&](CProbePlayer& p) { return p.LoadSource(nullptr, missing.c_str(), 0); }, 0,
       u"Could not find a source filter for this file", HRESULT_FROM_WIN32_FILE_NOT_FOUND, false},
      {"replacing the source failed",
       [&](CProbePlayer& p) {
         // The first load has to succeed so that the player already holds a source. The same
         // missing file then gives "Could not load the file", where an empty player says that it
         // found no source filter.
         EXPECT_EQ(p.LoadSource(nullptr, clip.c_str(), 0), 1);
         return p.LoadSource(nullptr, missing.c_str(), 0);
       },
       0, u"Could not load the file", HRESULT_FROM_WIN32_FILE_NOT_FOUND, false},
      {"no filter graph 2",
       [&](CProbePlayer& p) {
         // The path is a good clip, so the failure can come only from the interface dropped here.
         p.DropFilterGraph2();
         return p.LoadSource(nullptr, clip.c_str(), 0);
       },
       0, u"Could not render the graph because it is not fully constructed", E_FAIL, false},
      {"run without graph",
       [](CProbePlayer& p) {
         // The loop below has already initialized the player, so the graph must be dropped before
         // Run can meet a player without one.
         p.Reset();
         return p.Run();
       },
       0, u"Can't play, no graph", E_FAIL, false},
      {"stop without graph",
       [](CProbePlayer& p) {
         p.Reset();
         return p.Stop();
       },
       0, u"Can't stop, no graph", E_FAIL, false},
      {"pause without graph",
       [](CProbePlayer& p) {
         p.Reset();
         return p.Pause();
       },
       0, u"Can't stop, no graph", E_FAIL, false},
      {"renderer without graph",
       [](CProbePlayer& p) {
         p.Reset();
         return p.CreateVideoRenderer();
       },
       0, u"Could not build the VMR, the graph isn't valid", E_FAIL, false},
      {"renderer without window",
       [](CProbePlayer& p) {
         p.Reset();
         // Reset keeps the window, so it has to be cleared separately. Graph and window are now
         // both absent and the report names the window, which shows that the window is checked
         // first; the row above, with a window, reports the graph.
         p.SetWindowOnly(nullptr);
         return p.CreateVideoRenderer();
       },
       0, u"Could not operate without a Window", E_FAIL, false},
      {"a failure thrown while resetting",
       [](CProbePlayer& p) {
         p.m_bThrowOnCleanup = true;
         int result = p.Reset();
         EXPECT_NE(p.GetRotCookie(), kRotNotRegistered);  // the registration stays
         // Cleared again so that a later Cleanup on this player reaches the base class and
         // releases the graph.
         p.m_bThrowOnCleanup = false;
         return result;
       },
       0, u"Can't reset graph, we have serious bugs...", E_FAIL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProbePlayer player;
    ASSERT_EQ(player.Initialize(m_hwnd), 1);
    EXPECT_EQ(c.act(player), c.result);
    // A search rather than a comparison, because the full text also carries a source line number
    // and may end in the system's description.
    EXPECT_NE(Text(player).find(What(c.what, c.code)), std::u16string::npos) << kestu::WideToUtf8(Text(player));
    EXPECT_EQ(player.HasGraph(), c.graphAfter);
  }
  // A result without a description gives the short form.
  CEkDShowVMR player;
  // Called on a player that was never initialized: making a report needs neither a graph nor a
  // window.
  player.ReportError(u"Something", static_cast<HRESULT>(0x8007001Fu));
  EXPECT_EQ(Text(player), u"[ERROR in .\\EkDShow2, line 605] Something : COM Error 0x8007001f");
}

// Loads each clip through one of the two ways to get a source, then checks what the graph holds
// and whether the video renderer was connected.
TEST_F(PlayerTest, FixturesLoadThroughFoundAndCallerMadeSources) {
  struct Case {
    const char* file;
    const CLSID* source;  // caller-made source, or null for the one the graph finds
    bool video;
    int indexed = 1;  // the length is known before the stream runs: 1 yes, -1 not checked
  };
  // The length of an audio stream without a container index comes from its parser once it has read
  // enough, which a load neither starts nor waits for.
  const Case cases[] = {
      {"clip-h264-aac.mp4", nullptr, true},     {"clip-h264-aac.mp4", &kMp4Source, true},
      {"clip-xvid-mp3.avi", nullptr, true},     {"clip-two-audio.mkv", &kHaaliSimple, true},
      {"clip-wide-pixels.mkv", nullptr, true},  {"clip.wmv", &kWmvSource, true},
      {"tone.mp3", nullptr, false, -1},         {"tone.mp3", &kBassSource, false, -1},
      {"tone.wav", nullptr, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CEkDShowEVR player;
    ASSERT_EQ(player.Initialize(m_hwnd), 1);
    // The returned reference belongs to the test and is released at the end of the pass, apart
    // from the one the graph holds.
    IBaseFilter* source = c.source ? player.AddFilterByClsid(*c.source, u"Source") : nullptr;
    if (c.source) {
      ASSERT_NE(source, nullptr);
    }
    EXPECT_EQ(player.LoadSource(source, Fixture(c.file).c_str(), 0), 1);
    if (c.indexed > 0) {
      EXPECT_TRUE(player.IsSeekable());
      // DirectShow counts time in units of 100 nanoseconds, so the clip must be longer than half a
      // second.
      EXPECT_GT(player.GetDuration(), 5'000'000);
    }
    // A found source sits in slot 0 as SRC00; a caller-made one in no slot.
    EXPECT_EQ(player.GetSourceFilter(0) != nullptr, c.source == nullptr);
    EXPECT_EQ(CountFiltersNamed(player.GetGraphBuilder(), u"SRC00"), c.source ? 0 : 1);
    IPin* in = CEkDShow2::FindPin(player.GetVideoRenderer(), PINDIR_INPUT);
    IPin* peer = nullptr;
    // The renderer is in the graph for audio files too, but its input pin then has no peer.
    // ConnectedTo fails in that case and leaves peer null, hence the check before the release.
    EXPECT_EQ(in->ConnectedTo(&peer) == S_OK, c.video);
    if (peer) peer->Release();
    in->Release();
    if (source) source->Release();
    EXPECT_EQ(player.Reset(), 1);
  }
}

TEST_F(PlayerTest, PinListNamesTheRegisteredFilterAndItsPins) {
  CEkDShowVMR player;
  ASSERT_EQ(player.Initialize(m_hwnd), 1);
  IBaseFilter* source = player.AddFilterByClsid(kMp4Source, u"MP4 Source");
  IFileSourceFilter* file = nullptr;
  source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file));
  // The file is loaded straight into the filter, without LoadSource, so its output pins are still
  // unconnected when the list is built.
  file->Load(Fixture("clip-h264-aac.mp4").c_str(), nullptr);
  file->Release();
  CEkPinList pins;
  ASSERT_EQ(pins.Build(source), 1);
  EXPECT_EQ(std::u16string(pins.m_szFilterName), u"MP4 Source");
  EXPECT_EQ(pins.m_iFilled, 2);
  EXPECT_EQ(pins.m_iFilled, pins.m_iCount);
  int audio = 0, video = 0;
  for (int i = 0; i < pins.m_iFilled; ++i) {
    EXPECT_EQ(pins.m_pPins[i].m_direction, PINDIR_OUTPUT);
    EXPECT_NE(pins.m_pPins[i].m_szName[0], 0);
    // Adds 0 or 1 per pin. With two pins in the list, totals of one audio and one video rule out a
    // missing or doubled stream.
    audio += CEkDShow2::PinOffersMajorType(pins.m_pPins[i].m_pPin, MEDIATYPE_Audio);
    video += CEkDShow2::PinOffersMajorType(pins.m_pPins[i].m_pPin, MEDIATYPE_Video);
  }
  EXPECT_EQ(audio, 1);
  EXPECT_EQ(video, 1);
  // A class taken out of the registry has no pin list.
  SavedComClass saved;
  // The filter object itself stays alive; only its registration goes. Build must then return 0 and
  // also drop the two pins it listed before.
  ASSERT_EQ(HideFilterClass(&saved, kMp4Source), 1);
  EXPECT_EQ(pins.Build(source), 0);
  EXPECT_EQ(pins.m_iFilled, 0);
  // Has to run before the test ends, since other tests create the same class by its id.
  RestoreFilterClass(saved, kMp4Source);
  source->Release();
}

TEST_F(PlayerTest, LoadingWhilePausedStopsLoadsAndRuns) {
  CEkDShowVMR player;
  ASSERT_EQ(player.Initialize(m_hwnd), 1);
  ASSERT_EQ(player.LoadSource(nullptr, Fixture("clip-h264-aac.mp4").c_str(), 0), 1);
  EXPECT_FALSE(player.IsRunning());  // a load does not start playback by itself
  player.Pause();
  EXPECT_TRUE(player.IsPaused());
  // The first load came to a stopped player and left it stopped. This one comes while paused and
  // ends with the player running, although nothing here calls Run.
  ASSERT_EQ(player.LoadSource(nullptr, Fixture("clip-xvid-mp3.avi").c_str(), 0), 1);
  EXPECT_TRUE(player.IsRunning());
  // The old source and its chain are gone; the renderers stay.
  EXPECT_EQ(CountFiltersNamed(player.GetGraphBuilder(), u"SRC00"), 1);
  EXPECT_EQ(CountFiltersNamed(player.GetGraphBuilder(), u"VMR9"), 1);
  EXPECT_EQ(CountFiltersNamed(player.GetGraphBuilder(), u"DirectSound"), 1);
  EXPECT_EQ(player.Stop(), 1);
}

TEST_F(PlayerTest, ASlotWhoseFilterHasNoOutputPinRendersNothingAndTheLoadSucceeds) {
  CProbePlayer player;
  ASSERT_EQ(player.Initialize(m_hwnd), 1);
  // The audio renderer has only an input pin, so there is nothing to render from slot 1. The
  // clip's own source goes to slot 0 and must load as usual.
  player.PutInSlot(1, player.AddFilterByClsid(CLSID_DSoundRender, u"SRC01"));
  EXPECT_EQ(player.LoadSource(nullptr, Fixture("clip-h264-aac.mp4").c_str(), 0), 1);
  EXPECT_NE(player.GetSourceFilter(1), nullptr);
}

TEST_F(PlayerTest, AFileIsSeekableWhenTheGraphCanPositionItWhetherItsLengthIsKnownOrNot) {
  struct Case {
    const char* name;
    std::string path;
    bool dropSeeking;  // the graph has no seeking interface
    // What the graph says before any data flowed; not checked (-1) where that depends on how far the parser
    // has read by then, which the machine's load decides.
    int seekableAtLoad;
    int lengthAtLoad;
    bool seekable;  // once the graph has paused on its first data
  };
  const std::string matrix = KESTU_MEDIA_MATRIX;
  const Case cases[] = {
      {"indexed", kestu::WideToUtf8(Fixture("clip-h264-aac.mp4")), false, 1, 1, true},
      // No index and no length: positioned by its bytes.
      {"raw stream", kestu::WideToUtf8(Fixture("clip-raw.h264")), false, -1, -1, true},
      // The length comes from the parser once it has read enough.
      {"length late", matrix + "/aac-adts.aac", false, -1, -1, true},
      // Behind a tag reader the parser can answer only once data reached it.
      {"answer late", matrix + "/mp3-id3v24.mp3", false, 0, 0, true},
      {"no seeking interface", kestu::WideToUtf8(Fixture("clip-h264-aac.mp4")), true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProbePlayer player;
    ASSERT_EQ(player.Initialize(m_hwnd), 1);
    if (c.dropSeeking) player.DropSeeking();
    ASSERT_EQ(player.LoadSource(nullptr, kestu::Utf8ToWide(c.path).c_str(), 0), 1);
    if (c.seekableAtLoad >= 0) {
      EXPECT_EQ(player.IsSeekable(), c.seekableAtLoad == 1);
    }
    if (c.lengthAtLoad >= 0) {
      EXPECT_EQ(player.GetDuration() > 0, c.lengthAtLoad == 1);
    }
    PauseOnFirstFrame(player);
    EXPECT_EQ(player.IsSeekable(), c.seekable);
    EXPECT_EQ(player.SetPosition(5'000'000), c.seekable);
    if (c.seekable) {
      EXPECT_NEAR(player.GetPosition(), 5'000'000, 1'000'000);
    } else {
      EXPECT_EQ(player.GetPosition(), 0);
      EXPECT_EQ(player.GetDuration(), 0);
    }
    player.Stop();
  }
}

TEST_F(PlayerTest, DamagedFilesFailWithoutLeavingHalfAGraphRunning) {
  struct Case {
    const char* file;
    bool graphAfter;  // the found source failed at once (empty player) or only its streams did
  };
  const Case cases[] = {
      {"missing.mp4", false}, {"empty.mp4", false}, {"not-media.avi", false},
      {"no-streams.mkv", false}, {"truncated-no-index.mp4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CEkDShowVMR player;
    ASSERT_EQ(player.Initialize(m_hwnd), 1);
    int result = player.LoadSource(nullptr, Fixture(c.file).c_str(), 0);
    // Both kinds of failure are allowed: 0 for one the player reports itself, or a negative
    // HRESULT passed on from the load.
    EXPECT_TRUE(result == 0 || result < 0) << result;
    EXPECT_EQ(player.HasGraph(), c.graphAfter);
    // A caller-made source fails with the load's own result and keeps the graph.
    ASSERT_EQ(player.Initialize(m_hwnd), 1);
    IBaseFilter* source = player.AddFilterByClsid(kMp4Source, u"MP4 Source");
    EXPECT_LT(player.LoadSource(source, Fixture(c.file).c_str(), 0), 0);
    EXPECT_TRUE(player.HasGraph());
    source->Release();
    EXPECT_EQ(player.Reset(), 1);
  }
  // A path longer than any the system makes.
  CEkDShowVMR player;
  ASSERT_EQ(player.Initialize(m_hwnd), 1);
  // 3 + 300 + 4 = 307 characters, beyond the 260 of MAX_PATH. Just the success value is ruled out,
  // not a particular error.
  std::u16string longPath = u"C:\\" + std::u16string(300, u'a') + u".mp4";
  EXPECT_NE(player.LoadSource(nullptr, longPath.c_str(), 0), 1);
}

TEST_F(PlayerTest, PlayingToTheEndFetchesOneEventPerMessage) {
  CEkDShowEVR player;
  s_pPlayer = &player;
  ASSERT_EQ(player.Initialize(m_hwnd), 1);
  ASSERT_EQ(player.LoadSource(nullptr, Fixture("clip-h264-aac.mp4").c_str(), 0), 1);
  EXPECT_TRUE(player.SetVolume(-2000));
  EXPECT_FALSE(player.SetVolume(1));
  ASSERT_EQ(player.Run(), 1);
  EXPECT_TRUE(player.IsRunning());
  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_EQ(s_codes.back(), EC_COMPLETE);
  EXPECT_EQ(static_cast<int>(s_codes.size()), s_messages);
  LONG_PTR p1 = -1, p2 = -1;
  EXPECT_EQ(player.GetNextEvent(&p1, &p2), 0);  // the queue is empty
  EXPECT_EQ(p1, 0);
  EXPECT_GT(player.GetPosition(), player.GetDuration() * 9 / 10);
  // The seek goes to the asked time, not to the key frame before it.
  EXPECT_TRUE(player.SetPosition(5'000'000));
  EXPECT_NEAR(player.GetPosition(), 5'000'000, 1'000'000);
  EXPECT_EQ(player.Stop(), 1);
  EXPECT_EQ(player.Reset(), 1);
}

TEST_F(PlayerTest, AFileCutOrRemovedWhilePlayingEndsInAnAbort) {
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "removed" : "cut");
    // The process id in the name keeps test processes that run at the same time from damaging each
    // other's copy.
    std::filesystem::path copy = std::filesystem::temp_directory_path() / ("kestu-cut-" + std::to_string(getpid()) + ".mp4");
    std::filesystem::copy_file(std::string(KESTU_TEST_DATA) + "/media/clip-640x480.mp4", copy,
                               std::filesystem::copy_options::overwrite_existing);
    CEkDShowVMR player;
    s_pPlayer = &player;
    // SetUp clears the codes once per test, so without this the abort from the first pass would
    // satisfy the wait in the second.
    s_codes.clear();
    ASSERT_EQ(player.Initialize(m_hwnd), 1);
    ASSERT_EQ(player.LoadSource(nullptr, kestu::Utf8ToWide(copy.string()).c_str(), 0), 1);
    player.Run();
    // Gives playback time to begin, so the damage hits a running stream and not the load.
    LetFramesFlow(200);
    if (remove)
      std::filesystem::remove(copy);
    else
      std::filesystem::resize_file(copy, std::filesystem::file_size(copy) / 4);
    ASSERT_TRUE(WaitForEvents(1));
    // The first event is checked, so a completion reported ahead of the abort fails the test.
    EXPECT_EQ(s_codes.front(), EC_ERRORABORT);
    player.Stop();
    player.Reset();
    // In the removed pass the file is already gone; remove then just returns false.
    std::filesystem::remove(copy);
  }
}

TEST_F(PlayerTest, SeeksAndReopensLeaveGStreamerWithoutAssertions) {
  // Seeks while running and paused, and the re-open at the position that an audio-stream switch makes, on
  // files with two audio tracks and with a picture turned upright.
  const std::u16string files[] = {Fixture("clip-two-audio.mkv"), Fixture("clip-640x480.mp4"),
                                  kestu::Utf8ToWide(std::string(KESTU_MEDIA_MATRIX) + "/h264-rotate90.mp4")};
  const unsigned before = kestu::GstAssertionCount();
  for (const std::u16string& file : files) {
    for (bool evr : {false, true}) {
      SCOPED_TRACE(kestu::WideToUtf8(file) + (evr ? " EVR" : " VMR"));
      LONGLONG position = 0;
      for (int open = 0; open < 2; ++open) {
        CEkDShowVMR vmr;
        CEkDShowEVR evr2;
        CEkDShow2& player = evr ? static_cast<CEkDShow2&>(evr2) : vmr;
        ASSERT_EQ(player.Initialize(m_hwnd), 1);
        ASSERT_EQ(player.LoadSource(nullptr, file.c_str(), 0), 1);
        player.Run();
        player.Pause();
        player.SetPosition(position);
        player.Run();
        LetFramesFlow(30);
        for (LONGLONG at : {5'000'000LL, 15'000'000LL, 2'000'000LL}) {
          player.SetPosition(at);
          LetFramesFlow(30);
          player.Pause();
          player.SetPosition(at + 3'000'000);
          LetFramesFlow(10);
          player.Run();
        }
        position = player.GetPosition();
        player.Stop();
        player.Reset();
      }
    }
  }
  EXPECT_EQ(kestu::GstAssertionCount(), before);
}
