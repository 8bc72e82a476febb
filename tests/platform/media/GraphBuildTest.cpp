// Building graphs: sources, automatic connection, hidden classes, renderers per track, the element graph
// behind the filters, and damaged input.
#include "MediaFixture.h"

#include "platform/media/FilterGraph.h"
#include "platform/media/GstFilter.h"
#include "platform/media/GstPin.h"
#include "platform/sys/Registry.h"
#include "tests/support/TestEnv.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

// Runs media files through the filter graph and checks the result codes, the filters that end up
// connected and the events that playback raises. A test usually starts from GraphWithRenderers,
// then either lets RenderFile build the chain or adds a source by class, loads it and renders its
// pins. Some tests cast filters and pins to the GStreamer-backed classes to reach the elements and
// pads underneath. Pointers from the fixture's helpers are counted references that the test has to
// release. The class keys in the registry are shared between tests, so a test that hides one has
// to restore it.
const CLSID kHaaliSimple = {0x8F43B7D9, 0x9D6B, 0x4F48, {0xBE, 0x18, 0x4D, 0x78, 0x7C, 0x79, 0x5E, 0xEA}};
const CLSID kMp4Source = {0x3CCC052E, 0xBDEE, 0x408A, {0xBE, 0xA7, 0x90, 0x91, 0x4E, 0xF2, 0x96, 0x4B}};
const CLSID kDtvDecoder = {0x212690FB, 0x83E5, 0x4526, {0x8F, 0xD7, 0x74, 0x47, 0x8B, 0x79, 0x39, 0xCD}};
const CLSID kCyberLink = {0xCF36353A, 0x6639, 0x45C0, {0x89, 0x28, 0xBF, 0xC6, 0xA0, 0x2A, 0xE8, 0xF9}};
const CLSID kPdvd7 = {0xF2E3D920, 0x0F9B, 0x4319, {0xBE, 0x87, 0xEB, 0x94, 0xCC, 0xEB, 0x6C, 0x09}};

std::u16string ClassKey(const CLSID& clsid) { return u"CLSID\\" + kestu::GuidText(clsid); }

// Hides a class the way the codec environment does (its key goes) and brings it back at the end of scope.
class HiddenClass {
 public:
  // The default value has to be read before the tree is deleted, because the destructor rebuilds
  // the key from it. Nothing else under the key is saved.
  explicit HiddenClass(const CLSID& clsid) : m_clsid(clsid) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ClassKey(clsid).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR name[260] = {};
    // The registry counts bytes, not characters: 260 two-byte characters give 520.
    DWORD size = sizeof name;
    RegQueryValueEx(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size);
    m_name = name;
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, ClassKey(clsid).c_str()), ERROR_SUCCESS);
  }
  ~HiddenClass() {
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CLASSES_ROOT, ClassKey(m_clsid).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The size is in bytes and includes the terminator, so a name of 5 characters is written as (5
    // + 1) * 2 = 12 bytes.
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_name.c_str()), static_cast<DWORD>((m_name.size() + 1) * 2));
    RegCloseKey(key);
  }

 private:
  CLSID m_clsid;
  std::u16string m_name;
};

}  // namespace

class GraphBuildTest : public MediaFixture {
 protected:
  // A graph holding the renderers the movie player puts in first.
  IGraphBuilder* GraphWithRenderers() {
    IGraphBuilder* graph = NewGraph();
    // The graph keeps its own reference to an added filter, so the one returned here can be
    // dropped at once.
    AddFilter(graph, CLSID_DSoundRender, u"DirectSound")->Release();
    IBaseFilter* vmr = AddFilter(graph, CLSID_VideoMixingRenderer9, u"VMR9");
    IVMRWindowlessControl9* wc = Query<IVMRWindowlessControl9>(vmr, IID_IVMRWindowlessControl9);
    wc->SetVideoClippingWindow(m_hwnd);
    wc->Release();
    vmr->Release();
    return graph;
  }
};

TEST_F(GraphBuildTest, DamagedAndMissingFilesFailTheLoadWithAResultCode) {
  struct Case {
    const char* file;
    HRESULT expected;
  };
  const Case cases[] = {
      {"missing.mp4", HRESULT_FROM_WIN32_FILE_NOT_FOUND},
      {"empty.mp4", VFW_E_UNKNOWN_FILE_TYPE},
      {"not-media.avi", VFW_E_UNKNOWN_FILE_TYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    IGraphBuilder* graph = GraphWithRenderers();
    // Each file goes in by three routes, RenderFile, AddSourceFilter and a splitter's own Load,
    // and all must report the same code. LoadAndRenderPins returns the Load result before it
    // touches a pin.
    EXPECT_EQ(graph->RenderFile(Fixture(c.file).c_str(), nullptr), c.expected);
    IBaseFilter* source = nullptr;
    EXPECT_EQ(graph->AddSourceFilter(Fixture(c.file).c_str(), u"SRC00", &source), c.expected);
    EXPECT_EQ(source, nullptr);
    IBaseFilter* splitter = AddFilter(graph, kHaaliSimple, u"splitter");
    EXPECT_EQ(LoadAndRenderPins(graph, splitter, Fixture(c.file)), c.expected);
    splitter->Release();
    graph->Release();
  }
  // A well-formed file without streams, and one cut before its index, fail at the splitter.
  for (const char* file : {"no-streams.mkv", "truncated-no-index.mp4"}) {
    SCOPED_TRACE(file);
    IGraphBuilder* graph = GraphWithRenderers();
    EXPECT_TRUE(FAILED(graph->RenderFile(Fixture(file).c_str(), nullptr)));
    // CountFilters counts only connected filters by default. The preset sound renderer is there
    // but nothing was linked to it, hence 0.
    EXPECT_EQ(CountFilters(graph, CLSID_DSoundRender), 0);
    graph->Release();
  }
}

// A FIFO, a folder or a device named like a clip is as missing as a missing file: no source waits on it or
// reads it without end.
TEST_F(GraphBuildTest, SpecialFilesNamedLikeMediaAreMissingAndNeverWaitedFor) {
  namespace fs = std::filesystem;
  const std::string folder = kestu::test::TestRoot() + "/special";
  // Leftovers of an earlier run have to go first, since mkfifo fails when the name already exists.
  fs::remove_all(folder);
  fs::create_directories(folder + "/folder.avi");
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  ASSERT_EQ(mkfifo((folder + "/fifo.avi").c_str(), 0600), 0);
  // Reads from /dev/zero never reach an end, so a source that scanned the whole file would not
  // return.
  fs::create_symlink("/dev/zero", folder + "/zero.avi");
  for (const char* name : {"fifo.avi", "folder.avi", "zero.avi", "missing.avi"}) {
    SCOPED_TRACE(name);
    const std::u16string file = kestu::Utf8ToWide(folder + "/" + name);
    IGraphBuilder* graph = GraphWithRenderers();
    EXPECT_EQ(graph->RenderFile(file.c_str(), nullptr), HRESULT_FROM_WIN32_FILE_NOT_FOUND);
    for (const CLSID& clsid : {kHaaliSimple, CLSID_AsyncReader}) {
      IBaseFilter* source = AddFilter(graph, clsid, u"source");
      EXPECT_EQ(LoadAndRenderPins(graph, source, file), HRESULT_FROM_WIN32_FILE_NOT_FOUND);
      source->Release();
    }
    graph->Release();
  }
}

// The byte-stream source opens its file when the graph starts; a FIFO put in the file's place after the load
// must not hold that start for ever. The source plays what was checked, and the graph reports that the file
// went away.
TEST_F(GraphBuildTest, AFileSwappedForAFifoAfterTheLoadNeitherHangsNorIsRead) {
  namespace fs = std::filesystem;
  const std::string folder = kestu::test::TestRoot() + "/swapped";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The test works on a copy because it renames the file later, and the shared test data must stay
  // as it is.
  fs::copy_file(std::string(KESTU_TEST_DATA) + "/media/tone.wav", folder + "/song.wav");
  IGraphBuilder* graph = NewGraph();
  AddFilter(graph, CLSID_DSoundRender, u"DirectSound")->Release();
  IBaseFilter* source = AddFilter(graph, CLSID_AsyncReader, u"source");
  IFileSourceFilter* fileSource = Query<IFileSourceFilter>(source, IID_IFileSourceFilter);
  ASSERT_EQ(fileSource->Load(kestu::Utf8ToWide(folder + "/song.wav").c_str(), nullptr), S_OK);
  fileSource->Release();
  // The swap has to come after Load, which checks the real file, and before Run. Renaming frees
  // the name for the FIFO and keeps the data on disk.
  fs::rename(folder + "/song.wav", folder + "/kept.wav");
  ASSERT_EQ(mkfifo((folder + "/song.wav").c_str(), 0600), 0);
  std::vector<IPin*> pins = Pins(source);
  // Stops the test before pins[0] is used if the load produced no pin.
  ASSERT_EQ(pins.size(), 1u);
  ASSERT_TRUE(SUCCEEDED(graph->Render(pins[0])));
  ReleaseAll(pins);
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  control->Run();
  // The time limit turns a start that hangs into a failed check: WaitEvent would give 0 after
  // about ten seconds.
  EXPECT_EQ(WaitEvent(graph, 10000), EC_ERRORABORT);
  IMediaSeeking* seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
  LONGLONG position = 0;
  seeking->GetCurrentPosition(&position);
  // Positions are in units of 100 ns, so 5000000 is half a second.
  EXPECT_GE(position, 5000000) << "the second of sound checked at the load was played";
  seeking->Release();
  control->Stop();
  control->Release();
  source->Release();
  graph->Release();
}

TEST_F(GraphBuildTest, AFileCutAfterItsIndexEndsWhereItsDataEnds) {
  IGraphBuilder* graph = GraphWithRenderers();
  ASSERT_TRUE(SUCCEEDED(graph->RenderFile(Fixture("truncated.mp4").c_str(), nullptr)));
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  IMediaSeeking* seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
  LONGLONG duration = 0, position = 0;
  seeking->GetDuration(&duration);
  control->Run();
  LONG code = WaitEvent(graph, 5000);
  // Both endings are accepted, since the cut may show up as an early end or as an error. A 0 from
  // WaitEvent, meaning no event in time, fails.
  EXPECT_TRUE(code == EC_COMPLETE || code == EC_ERRORABORT) << code;
  seeking->GetCurrentPosition(&position);
  // The intact index still announces the full length, so playback has to stop well short of it.
  // With a duration of 20000000 (2 s), the position must stay below 15000000.
  EXPECT_LT(position, duration * 3 / 4);
  control->Stop();
  seeking->Release();
  control->Release();
  graph->Release();
}

TEST_F(GraphBuildTest, AnErrorWhilePlayingBecomesOneErrorAbort) {
  IGraphBuilder* graph = GraphWithRenderers();
  ASSERT_TRUE(SUCCEEDED(graph->RenderFile(Fixture("clip-h264-aac.mp4").c_str(), nullptr)));
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  control->Run();
  // A decoder failing mid-file reports through the bus like this.
  for (IBaseFilter* f : Filters(graph)) {
    CLSID clsid;
    f->GetClassID(&clsid);
    if (clsid == kDtvDecoder) {
      // The cast relies on the graph's filters being CGstFilter objects. It gives the test the
      // element, so that it can post errors in the decoder's name.
      GstElement* decoder = static_cast<kestu::CGstFilter*>(f)->Element();
      for (int i = 0; i < 2; ++i) GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("broken frame"), (nullptr));
    }
    f->Release();
  }
  EXPECT_EQ(WaitEvent(graph, 2000), EC_ERRORABORT);
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  IMediaEvent* events = Query<IMediaEvent>(graph, IID_IMediaEvent);
  // A timeout of 0 only polls the queue. WaitEvent has already run the posted work, so a second
  // event would be waiting by now.
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);  // the second error adds nothing
  events->Release();
  control->Stop();
  control->Release();
  graph->Release();
}

TEST_F(GraphBuildTest, CallerMadeSourceShowsItsOutputPinsAfterLoad) {
  IGraphBuilder* graph = NewGraph();
  IBaseFilter* source = AddFilter(graph, kHaaliSimple, u"SRC");
  // The outputs depend on the tracks in the file, so the splitter has no pins until Load has read
  // it.
  std::vector<IPin*> before = Pins(source);
  EXPECT_TRUE(before.empty());
  IFileSourceFilter* fs = Query<IFileSourceFilter>(source, IID_IFileSourceFilter);
  ASSERT_EQ(fs->Load(Fixture("clip-two-audio.mkv").c_str(), nullptr), S_OK);
  fs->Release();
  std::vector<IPin*> pins = Pins(source);
  int audio = 0, video = 0;
  for (IPin* pin : pins) {
    IEnumMediaTypes* types = nullptr;
    pin->EnumMediaTypes(&types);
    AM_MEDIA_TYPE* mt = nullptr;
    ASSERT_EQ(types->Next(1, &mt, nullptr), S_OK);
    // Each comparison adds 0 or 1, so the two sums count the pins by major type.
    audio += mt->majortype == MEDIATYPE_Audio;
    video += mt->majortype == MEDIATYPE_Video;
    // Next allocated the structure as well as its format block; DeleteMediaType frees both, while
    // FreeMediaType would free only the contents.
    DeleteMediaType(mt);
    types->Release();
  }
  EXPECT_EQ(audio, 2);
  EXPECT_EQ(video, 1);
  ReleaseAll(pins);
  source->Release();
  graph->Release();
}

TEST_F(GraphBuildTest, EveryAudioTrackGetsItsOwnRendererUnlessOnlyExistingOnesMayBeUsed) {
  // Pin by pin through a caller-made splitter: one audio renderer per track.
  IGraphBuilder* graph = GraphWithRenderers();
  IBaseFilter* splitter = AddFilter(graph, kHaaliSimple, u"SRC00");
  EXPECT_TRUE(SUCCEEDED(LoadAndRenderPins(graph, splitter, Fixture("clip-two-audio.mkv"))));
  // The preset renderer takes one audio track and rendering adds another for the second. The
  // single video track uses the preset mixer.
  EXPECT_EQ(CountFilters(graph, CLSID_DSoundRender), 2);
  EXPECT_EQ(CountFilters(graph, CLSID_VideoMixingRenderer9), 1);
  splitter->Release();
  graph->Release();

  // Rendered to existing renderers only: the second track finds none left.
  graph = GraphWithRenderers();
  IBaseFilter* source = nullptr;
  ASSERT_EQ(graph->AddSourceFilter(Fixture("clip-two-audio.mkv").c_str(), u"SRC00", &source), S_OK);
  IFilterGraph2* graph2 = Query<IFilterGraph2>(graph, IID_IFilterGraph2);
  std::vector<IPin*> pins = Pins(source);
  // VFW_S_PARTIAL_RENDER is a success code, so a SUCCEEDED check alone would not show that a track
  // was left out.
  EXPECT_EQ(graph2->RenderEx(pins[0], AM_RENDEREX_RENDERTOEXISTINGRENDERERS, nullptr), VFW_S_PARTIAL_RENDER);
  // Passing false counts unconnected renderers too, which shows that no second one was added at
  // all.
  EXPECT_EQ(CountFilters(graph, CLSID_DSoundRender, false), 1);
  EXPECT_EQ(CountFilters(graph, CLSID_VideoMixingRenderer9), 1);
  ReleaseAll(pins);
  graph2->Release();
  source->Release();
  graph->Release();
}

TEST_F(GraphBuildTest, HiddenDecoderClassesAreLeftOutOfAutomaticConnection) {
  struct Case {
    std::vector<CLSID> hidden;
    CLSID expectedDecoder;  // GUID_NULL: none of the table's H.264 decoders may appear
  };
  const Case cases[] = {
      {{}, kDtvDecoder},
      {{kDtvDecoder}, kCyberLink},
      {{kDtvDecoder, kCyberLink}, kPdvd7},
      {{kDtvDecoder, kCyberLink, kPdvd7}, GUID_NULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hidden.size());
    // Held by pointer because a copy of HiddenClass would restore the key when destroyed, for
    // example as the vector grows. The keys come back at the end of each pass, before the next
    // case hides its own set.
    std::vector<std::unique_ptr<HiddenClass>> hide;
    for (const CLSID& clsid : c.hidden) hide.push_back(std::make_unique<HiddenClass>(clsid));
    IGraphBuilder* graph = GraphWithRenderers();
    // The result is not checked, because the last case leaves the video without any of the three
    // decoders. What counts is which filters are in the graph.
    graph->RenderFile(Fixture("clip-h264-aac.mp4").c_str(), nullptr);
    // Unconnected filters count as well, so a decoder that was tried and left behind would show.
    // With only kDtvDecoder hidden, kCyberLink must appear once and the other two not at all.
    for (const CLSID& clsid : {kDtvDecoder, kCyberLink, kPdvd7})
      EXPECT_EQ(CountFilters(graph, clsid, false), clsid == c.expectedDecoder ? 1 : 0);
    // A hidden class cannot be created either.
    for (const CLSID& clsid : c.hidden) {
      IBaseFilter* f = nullptr;
      EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&f)),
                REGDB_E_CLASSNOTREG);
    }
    graph->Release();
  }
}

TEST_F(GraphBuildTest, FiltersAndPinsMirrorTheElementGraph) {
  IGraphBuilder* graph = GraphWithRenderers();
  IBaseFilter* source = AddFilter(graph, kMp4Source, u"SRC");
  ASSERT_TRUE(SUCCEEDED(LoadAndRenderPins(graph, source, Fixture("clip-h264-aac.mp4"))));
  auto* pipeline = static_cast<kestu::CGstFilter*>(source)->Graph()->Pipeline();
  int links = 0;
  for (IBaseFilter* f : Filters(graph)) {
    auto* own = static_cast<kestu::CGstFilter*>(f);
    bool anyLink = false;
    for (IPin* pin : Pins(f)) {
      auto* gp = static_cast<kestu::CGstPin*>(pin);
      IPin* peer = nullptr;
      // Returns a new reference or null, so it is unreferenced below whether or not the COM pin
      // reports a connection.
      GstPad* gstPeer = gst_pad_get_peer(gp->Pad());
      if (pin->ConnectedTo(&peer) == S_OK) {
        anyLink = true;
        // Every connection is met twice, once from each end, so the total is halved at the end: 8
        // here means 4 links.
        ++links;
        // The pin's pad is linked to exactly the peer pin's pad, and both agree on the direction.
        EXPECT_EQ(gstPeer, static_cast<kestu::CGstPin*>(peer)->Pad());
        PIN_INFO info{};
        peer->QueryPinInfo(&info);
        PIN_DIRECTION dir;
        pin->QueryDirection(&dir);
        EXPECT_NE(info.dir, dir);
        AM_MEDIA_TYPE mt{};
        EXPECT_EQ(pin->ConnectionMediaType(&mt), S_OK);
        EXPECT_TRUE(mt.majortype == MEDIATYPE_Audio || mt.majortype == MEDIATYPE_Video || mt.majortype == MEDIATYPE_Stream);
        FreeMediaType(mt);
        // QueryPinInfo returns the owning filter with a counted reference, which the caller has to
        // release.
        info.pFilter->Release();
        peer->Release();
      } else {
        EXPECT_EQ(gstPeer, nullptr);
      }
      if (gstPeer) gst_object_unref(gstPeer);
      pin->Release();
    }
    // Exactly the connected filters have their element in the pipeline.
    EXPECT_EQ(GST_ELEMENT_PARENT(own->Element()) == pipeline, anyLink);
    f->Release();
  }
  // Splitter to two decoder chains to two renderers: at least four links.
  EXPECT_GE(links / 2, 4);
  source->Release();
  graph->Release();
}

TEST_F(GraphBuildTest, RemovingOneAudioChainLeavesTheRestPlaying) {
  IGraphBuilder* graph = GraphWithRenderers();
  IBaseFilter* splitter = AddFilter(graph, kHaaliSimple, u"SRC00");
  ASSERT_TRUE(SUCCEEDED(LoadAndRenderPins(graph, splitter, Fixture("clip-two-audio.mkv"))));
  ASSERT_EQ(CountFilters(graph, CLSID_DSoundRender), 2);
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  control->Run();
  // As the media info panel does: from the second audio renderer up to the splitter, each filter's input
  // is disconnected and the filter removed, while the graph runs.
  IBaseFilter* renderer = nullptr;
  int seen = 0;
  for (IBaseFilter* f : Filters(graph)) {
    CLSID clsid;
    f->GetClassID(&clsid);
    // The counter moves only for sound renderers. The second one keeps its reference for the walk
    // below; all the others are released here.
    if (clsid == CLSID_DSoundRender && ++seen == 2) renderer = f;
    else f->Release();
  }
  ASSERT_NE(renderer, nullptr);
  // Each pass owns one reference to f. If a filter has no connected input, up stays null and the
  // walk ends.
  for (IBaseFilter* f = renderer; f && f != splitter;) {
    IBaseFilter* up = nullptr;
    for (IPin* pin : Pins(f)) {
      PIN_DIRECTION dir;
      pin->QueryDirection(&dir);
      IPin* peer = nullptr;
      if (dir == PINDIR_INPUT && pin->ConnectedTo(&peer) == S_OK) {
        PIN_INFO info{};
        peer->QueryPinInfo(&info);
        // Takes over the reference that QueryPinInfo added, so the upstream filter stays valid
        // while this one is removed.
        up = info.pFilter;
        // Disconnect breaks only the pin it is given, so both ends of the link need their own
        // call.
        graph->Disconnect(peer);
        graph->Disconnect(pin);
        peer->Release();
      }
      pin->Release();
    }
    graph->RemoveFilter(f);
    f->Release();
    f = up;
    // The loop stops at the splitter without entering its body, so the reference gained on the way
    // up is dropped here. The test's own reference is released at the end.
    if (f == splitter) f->Release();
  }
  EXPECT_EQ(CountFilters(graph, CLSID_DSoundRender), 1);
  // The first event has to be a normal completion: the remaining tracks play to their end, and the
  // removed chain neither raises an error nor holds the graph back.
  EXPECT_EQ(WaitEvent(graph, 5000), EC_COMPLETE);
  control->Stop();
  control->Release();
  splitter->Release();
  graph->Release();
}
