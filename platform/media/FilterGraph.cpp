/*
 * Runs a DirectShow style filter graph on top of one GStreamer pipeline. Building calls turn the
 * caller's interface pointers into the graph's own filters and pins; linking two pins brings their
 * elements into the pipeline, and a filter that loses its last link is taken out again. Run and
 * Pause let held data go before they change the pipeline state. Messages from GStreamer arrive on
 * the posting thread and become queued events, which GetEvent and WaitForCompletion take out and
 * judge on the reader's thread. Seeks wait for the pipeline to settle both before and after, and
 * picture calls go to the first video renderer in the list.
 */
#include "platform/media/FilterGraph.h"

#include "platform/base/Log.h"
#include "platform/base/WideText.h"
#include "platform/media/Autoplugger.h"
#include "platform/media/ComEnum.h"
#include "platform/media/GstFilter.h"
#include "platform/media/GraphPosition.h"
#include "platform/media/GstRuntime.h"
#include "platform/media/VideoRenderer.h"

#include <cmath>
#include <cstdio>

namespace kestu {

namespace {
// Longest wait for the pipeline to settle after a seek; GStreamer works on the real clock.
constexpr GstClockTime kSettleTimeout = 3 * GST_SECOND;
}  // namespace

CFilterGraph::CFilterGraph() : m_pPipeline(nullptr) {
  GstEnsureInit();
  m_pPipeline = gst_pipeline_new(nullptr);
  // A new element carries a floating reference; sinking it makes this one the graph's own, given
  // back at the end of the destructor.
  gst_object_ref_sink(m_pPipeline);
  GstBus* bus = gst_element_get_bus(m_pPipeline);
  // The handler runs on whichever thread posts the message, often a streaming thread, so
  // OnBusMessage keeps to the atomic members and the event queue and leaves the filter list alone.
  gst_bus_set_sync_handler(bus, OnBusMessage, this, nullptr);
  gst_object_unref(bus);
  // An empty pipeline pauses at once; filters joining later take its state.
  gst_element_set_state(m_pPipeline, GST_STATE_PAUSED);
}

CFilterGraph::~CFilterGraph() {
  // Stopping the pipeline joins every streaming thread, so no frame or message is in flight afterwards.
  gst_element_set_state(m_pPipeline, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(m_pPipeline);
  // The bus was given a bare pointer to this graph. Someone else may still hold the bus, so the
  // handler has to go before the graph's memory does.
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  for (CGstFilter* filter : m_filters) {
    // A caller may keep a filter after the graph is gone, so its pins must not go on pointing at
    // peers that may be freed.
    for (auto& pin : filter->Pins()) pin->SetPeer(nullptr);
    // Filters that were added but never linked have no element in the bin, hence the check against
    // the active set.
    if (m_active.count(filter)) gst_bin_remove(GST_BIN(m_pPipeline), filter->Element());
    filter->SetGraph(nullptr, u"");
    filter->Release();
  }
  gst_object_unref(m_pPipeline);
}

HRESULT CFilterGraph::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // IUnknown is answered through the same base as IFilterGraph2 each time: COM compares IUnknown
  // pointers to tell whether two interfaces belong to one object, and this class has several bases
  // to choose from.
  if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder || riid == IID_IFilterGraph2)
    return ComHandOut(static_cast<IFilterGraph2*>(this), ppv);
  if (riid == IID_IMediaControl) return ComHandOut(static_cast<IMediaControl*>(this), ppv);
  if (riid == IID_IMediaEvent || riid == IID_IMediaEventEx) return ComHandOut(static_cast<IMediaEventEx*>(this), ppv);
  if (riid == IID_IMediaSeeking) return ComHandOut(static_cast<IMediaSeeking*>(this), ppv);
  if (riid == IID_IBasicAudio) return ComHandOut(static_cast<IBasicAudio*>(this), ppv);
  if (riid == IID_IBasicVideo) return ComHandOut(static_cast<IBasicVideo*>(this), ppv);
  if (riid == IID_IVideoWindow) return ComHandOut(static_cast<IVideoWindow*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Turns bus messages into graph events at once, without a main loop. It returns GST_BUS_DROP for
// each message, so nothing piles up in the bus queue that no one here reads.
GstBusSyncReply CFilterGraph::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
  auto* graph = static_cast<CFilterGraph*>(self);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      // The pipeline posts its own end of stream once all its sinks have reached theirs; the
      // source check lets only that one complete the graph.
      if (GST_MESSAGE_SRC(message) == GST_OBJECT(graph->m_pPipeline)) graph->m_events.Push(EC_COMPLETE, S_OK, 0);
      break;
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      KLOG("media", "error from %s: %s", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), GstErrorText(error).c_str());
      g_clear_error(&error);
      ++graph->m_errorCount;
      // The exchange lets one error through until Run or a successful seek clears the flag, since
      // one failure often makes several elements complain. While data has not flowed yet, errors
      // are only logged and counted, and the flag is left untouched.
      if (graph->m_bDataFlowing && !graph->m_bAbortSent.exchange(true)) graph->m_events.Push(EC_ERRORABORT, E_FAIL, 0);
      break;
    }
    default:
      break;
  }
  // A dropped message is the handler's to free; each one holds its source element alive.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

// Only addresses are compared and nothing is called through the pointer, so null or a filter from
// elsewhere simply gives null. The result is not counted.
CGstFilter* CFilterGraph::FindOwnFilter(IBaseFilter* filter) const {
  for (CGstFilter* own : m_filters)
    if (static_cast<IBaseFilter*>(own) == filter) return own;
  return nullptr;
}

// The pin is owned by its filter and is returned uncounted, so it is good only as long as that
// filter lives.
CGstPin* CFilterGraph::FindOwnPin(IPin* pin) const {
  for (CGstFilter* own : m_filters)
    for (auto& p : own->Pins())
      if (static_cast<IPin*>(p.get()) == pin) return p.get();
  return nullptr;
}

// Enters a filter in the list and takes the graph's reference; the caller keeps its own. The
// element does not join the pipeline here: that waits for ActivateFilter or ConnectPins.
HRESULT CFilterGraph::AddOwnFilter(CGstFilter* filter, std::u16string name) {
  HRESULT hr = S_OK;
  auto taken = [this](const std::u16string& n) {
    for (CGstFilter* f : m_filters)
      if (f->Name() == n) return true;
    return false;
  };
  if (taken(name)) {
    // Like the framework: a second filter of the same name gets a number.
    for (int i = 1; i < 10000; ++i) {
      // With "Video" taken, the next one becomes "Video 0001" and the one after it "Video 0002".
      // The suffix needs at most six characters with its terminator.
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, " %04d", i);
      std::u16string candidate = name + Utf8ToWide(suffix);
      if (!taken(candidate)) {
        name = candidate;
        break;
      }
    }
    hr = 0x0004022D;  // VFW_S_DUPLICATE_NAME
  }
  filter->AddRef();
  filter->SetGraph(this, std::move(name));
  m_filters.push_back(filter);
  return hr;
}

HRESULT CFilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (!filter) return E_POINTER;
  // Only the layer's own filters can live in its graphs: they are what GStreamer can run.
  CGstFilter* own = dynamic_cast<CGstFilter*>(filter);
  if (!own) return E_INVALIDARG;
  // Adding the same filter twice is refused here, before the next test, which catches a filter
  // that belongs to another graph.
  if (FindOwnFilter(filter)) return VFW_E_DUPLICATE_NAME;
  if (own->Graph()) return E_UNEXPECTED;
  return AddOwnFilter(own, name && *name ? std::u16string(name) : std::u16string(u"Filter"));
}

// The order matters: Disconnect finds pins by walking m_filters, so links are cut while the filter
// is still listed, and the graph's reference goes last because it may be the final one.
HRESULT CFilterGraph::RemoveFilter(IBaseFilter* filter) {
  CGstFilter* own = FindOwnFilter(filter);
  if (!own) return E_FAIL;
  for (auto& pin : own->Pins())
    if (pin->Peer()) Disconnect(pin.get());
  own->ReleaseHeldPads();
  // Disconnect has already taken out a filter that lost its links, and then this does nothing. It
  // is needed for one that was put in by ActivateFilter and never linked.
  DeactivateFilter(own);
  std::erase(m_filters, own);
  own->SetGraph(nullptr, u"");
  own->Release();
  return S_OK;
}

HRESULT CFilterGraph::EnumFilters(IEnumFilters** out) {
  if (!out) return E_POINTER;
  // The enumerator takes its own reference to each filter in this copy, so filters may be added or
  // removed while a caller is still walking it.
  std::vector<IBaseFilter*> filters(m_filters.begin(), m_filters.end());
  *out = new CComEnum<IEnumFilters, IBaseFilter>(IID_IEnumFilters, std::move(filters));
  return S_OK;
}

HRESULT CFilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
  if (!name || !filter) return E_POINTER;
  *filter = nullptr;
  for (CGstFilter* own : m_filters) {
    if (own->Name() == name) {
      *filter = own;
      // The caller gets a counted reference and must release it. Names are compared exactly,
      // including case.
      own->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

HRESULT CFilterGraph::ActivateFilter(CGstFilter* filter) {
  if (m_active.count(filter)) return S_OK;
  // Holding is set up before the element can start; set later, the first data could already have
  // passed the pads.
  filter->HoldOutputs(!m_bDataFlowing);
  // Adding fails when the element already has a parent or its name is taken in the bin. The filter
  // is then not marked active.
  if (!gst_bin_add(GST_BIN(m_pPipeline), filter->Element())) return E_FAIL;
  m_active.insert(filter);
  // Adding to a bin does not change an element's state, so it is brought up to the state of the
  // already paused or playing pipeline by hand.
  gst_element_sync_state_with_parent(filter->Element());
  return S_OK;
}

// Does nothing for a filter that is not in the pipeline, so callers need not check first.
void CFilterGraph::DeactivateFilter(CGstFilter* filter) {
  if (!m_active.count(filter)) return;
  // Removal from the bin does not stop an element. Going to NULL first ends its streaming before
  // it is cut loose.
  gst_element_set_state(filter->Element(), GST_STATE_NULL);
  gst_object_ref(filter->Element());  // the bin drops its reference; the filter keeps its own
  gst_bin_remove(GST_BIN(m_pPipeline), filter->Element());
  gst_object_unref(filter->Element());
  m_active.erase(filter);
}

// Links two pins of this graph, brings their elements into the pipeline and starts them. Both pins
// must be free, of opposite direction and on different filters. On failure the pipeline holds the
// same elements as before.
HRESULT CFilterGraph::ConnectPins(CGstPin* out, CGstPin* in) {
  if (out->Direction() != PINDIR_OUTPUT || in->Direction() != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
  if (out->Peer() || in->Peer()) return VFW_E_ALREADY_CONNECTED;
  CGstFilter* up = out->Filter();
  CGstFilter* down = in->Filter();
  if (up == down) return VFW_E_CANNOT_CONNECT;
  // Noted before either filter is added, as these two steer both the starting order and the
  // clean-up. Both new: link, start down, start up. Only down new: start down, link. Only up new:
  // link, start up. Neither new: just link.
  bool upNew = !m_active.count(up);
  bool downNew = !m_active.count(down);
  // Both ends must be in the pipeline before their pads can be linked.
  if (upNew) {
    up->HoldOutputs(!m_bDataFlowing);
    gst_bin_add(GST_BIN(m_pPipeline), up->Element());
    m_active.insert(up);
  }
  if (downNew) {
    down->HoldOutputs(!m_bDataFlowing);
    gst_bin_add(GST_BIN(m_pPipeline), down->Element());
    m_active.insert(down);
  }
  // An upstream filter that already runs may push events at any moment: the downstream one must be started
  // before it is linked. A new pair is linked first, so a splitter can pull from its source.
  bool startedFirst = downNew && !upNew;
  if (startedFirst) gst_element_sync_state_with_parent(down->Element());
  // Both elements sit in the same bin by now, so the check of the hierarchy is left out and only
  // the formats are compared.
  if (gst_pad_link_full(out->Pad(), in->Pad(), GST_PAD_LINK_CHECK_CAPS) != GST_PAD_LINK_OK) {
    // Only the filters this call brought in are taken out again; one that was already active may
    // be serving other links.
    if (downNew) DeactivateFilter(down);
    if (upNew) DeactivateFilter(up);
    return VFW_E_CANNOT_CONNECT;
  }
  out->SetPeer(in);
  in->SetPeer(out);
  // Downstream first, so a splitter pulls from its source before the source could start pushing.
  if (downNew && !startedFirst) gst_element_sync_state_with_parent(down->Element());
  if (upNew) gst_element_sync_state_with_parent(up->Element());
  // The level may have been set before this renderer was linked, so the stored value is applied
  // again.
  if (down->VolumeElement()) ApplyVolume();
  return S_OK;
}

// The media type is ignored; the pads' own formats decide whether the link is made.
HRESULT CFilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE*) {
  if (!out || !in) return E_POINTER;
  CGstPin* ownOut = FindOwnPin(out);
  CGstPin* ownIn = FindOwnPin(in);
  if (!ownOut || !ownIn) return VFW_E_NOT_IN_GRAPH;
  return ConnectPins(ownOut, ownIn);
}

HRESULT CFilterGraph::Connect(IPin* out, IPin* in) {
  HRESULT hr = ConnectDirect(out, in, nullptr);
  // What remains after these returns is a wrong direction or pins that do not fit directly, and
  // only then is the autoplugger tried. Both pins are known to be in the graph by now, so the
  // lookups below cannot give null.
  if (SUCCEEDED(hr) || hr == E_POINTER || hr == VFW_E_NOT_IN_GRAPH || hr == VFW_E_ALREADY_CONNECTED) return hr;
  return CAutoplugger(*this).Connect(FindOwnPin(out), FindOwnPin(in));
}

HRESULT CFilterGraph::Reconnect(IPin*) { return E_NOTIMPL; }
HRESULT CFilterGraph::ReconnectEx(IPin*, const AM_MEDIA_TYPE*) { return E_NOTIMPL; }

// Either end of the link may be passed. A pin without a peer gives S_FALSE, which is still a
// success code.
HRESULT CFilterGraph::Disconnect(IPin* pin) {
  if (!pin) return E_POINTER;
  CGstPin* own = FindOwnPin(pin);
  if (!own) return VFW_E_NOT_IN_GRAPH;
  CGstPin* peer = own->Peer();
  if (!peer) return S_FALSE;
  CGstPin* out = own->Direction() == PINDIR_OUTPUT ? own : peer;
  CGstPin* in = own->Direction() == PINDIR_OUTPUT ? peer : own;
  gst_pad_unlink(out->Pad(), in->Pad());
  own->SetPeer(nullptr);
  peer->SetPeer(nullptr);
  // A filter left without links leaves the pipeline: an idle renderer would hold up pre-roll and the end.
  for (CGstFilter* filter : {in->Filter(), out->Filter()}) {
    bool linked = false;
    for (auto& p : filter->Pins())
      if (p->Peer()) linked = true;
    // A splitter with a sound and a picture link that loses the picture stays in for the sound;
    // the picture's renderer, now without links, goes.
    if (!linked) DeactivateFilter(filter);
  }
  return S_OK;
}

HRESULT CFilterGraph::SetDefaultSyncSource() { return S_OK; }

HRESULT CFilterGraph::Render(IPin* out) {
  if (!out) return E_POINTER;
  CGstPin* own = FindOwnPin(out);
  if (!own) return VFW_E_NOT_IN_GRAPH;
  return CAutoplugger(*this).Render(own, false);
}

HRESULT CFilterGraph::RenderEx(IPin* out, DWORD flags, DWORD*) {
  if (!out) return E_POINTER;
  // Any flag other than the one for existing renderers is refused instead of being ignored.
  if (flags & ~AM_RENDEREX_RENDERTOEXISTINGRENDERERS) return E_INVALIDARG;
  CGstPin* own = FindOwnPin(out);
  if (!own) return VFW_E_NOT_IN_GRAPH;
  return CAutoplugger(*this).Render(own, (flags & AM_RENDEREX_RENDERTOEXISTINGRENDERERS) != 0);
}

HRESULT CFilterGraph::AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) {
  if (!file || !filter) return E_POINTER;
  *filter = nullptr;
  IBaseFilter* source = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&source));
  if (FAILED(hr)) return hr;
  IFileSourceFilter* fileSource = nullptr;
  source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&fileSource));
  // The file is loaded before the filter joins the graph, so a file that cannot be loaded leaves
  // the graph as it was.
  hr = fileSource->Load(file, nullptr);
  fileSource->Release();
  // A taken name gives a success code with a numbered name, so opening the same file twice still
  // works.
  if (SUCCEEDED(hr)) hr = AddFilter(source, name ? name : file);
  if (FAILED(hr)) {
    source->Release();
    return hr;
  }
  *filter = source;
  return S_OK;
}

// Adds a source for the file and renders its first pin. If that fails, the source is taken out of
// the graph again.
HRESULT CFilterGraph::RenderFile(LPCWSTR file, LPCWSTR) {
  IBaseFilter* source = nullptr;
  HRESULT hr = AddSourceFilter(file, file, &source);
  if (FAILED(hr)) return hr;
  CGstFilter* own = FindOwnFilter(source);
  hr = CAutoplugger(*this).Render(own->Pins().front().get(), false);
  if (FAILED(hr)) RemoveFilter(source);
  // Drops only the reference from AddSourceFilter; after a success the graph's own reference keeps
  // the source alive.
  source->Release();
  return hr;
}

HRESULT CFilterGraph::SetLogFile(std::uintptr_t) { return S_OK; }
HRESULT CFilterGraph::Abort() { return S_OK; }
HRESULT CFilterGraph::ShouldOperationContinue() { return S_OK; }
HRESULT CFilterGraph::AddSourceFilterForMoniker(IUnknown*, IUnknown*, LPCWSTR, IBaseFilter**) { return E_NOTIMPL; }

void CFilterGraph::ReleaseHeldData() {
  // Set before the pads are released and never cleared again, so a filter that joins from now on
  // does not hold its data.
  m_bDataFlowing = true;
  for (CGstFilter* filter : m_filters) filter->ReleaseHeldPads();
}

// Looks at the active filters, not the whole list: a renderer that was added but never linked will
// not report an end of stream.
bool CFilterGraph::AnyRendererConnected() {
  for (CGstFilter* filter : m_active)
    if (filter->IsRenderer()) return true;
  return false;
}

HRESULT CFilterGraph::Run() {
  // Without data the sinks cannot pre-roll and the pipeline would never reach the state asked for,
  // so the pads open first.
  ReleaseHeldData();
  m_bAbortSent = false;
  GstStateChangeReturn ret = gst_element_set_state(m_pPipeline, GST_STATE_PLAYING);
  // On failure m_state keeps its old value, so LogicalState still tells the last state that was
  // accepted.
  if (ret == GST_STATE_CHANGE_FAILURE) return E_FAIL;
  m_state = State_Running;
  // With nothing to render, the stream is complete at once.
  if (!AnyRendererConnected()) m_events.Push(EC_COMPLETE, S_OK, 0);
  // S_FALSE means the change was accepted but is still under way; GetState can wait for it.
  return ret == GST_STATE_CHANGE_ASYNC ? S_FALSE : S_OK;
}

HRESULT CFilterGraph::Pause() {
  // Pausing also needs a first buffer at each sink, so held data is let go here as it is in Run.
  ReleaseHeldData();
  GstStateChangeReturn ret = gst_element_set_state(m_pPipeline, GST_STATE_PAUSED);
  if (ret == GST_STATE_CHANGE_FAILURE) return E_FAIL;
  m_state = State_Paused;
  return ret == GST_STATE_CHANGE_ASYNC ? S_FALSE : S_OK;
}

HRESULT CFilterGraph::Stop() {
  // The pipeline stays paused: the position is kept and the next Run goes on from there.
  gst_element_set_state(m_pPipeline, GST_STATE_PAUSED);
  // Only the logical state tells stopped from paused, since the pipeline is in PAUSED for both.
  // Held data is not released here.
  m_state = State_Stopped;
  return S_OK;
}

HRESULT CFilterGraph::GetState(LONG msTimeout, OAFilterState* state) {
  if (!state) return E_POINTER;
  *state = m_state;
  // The pipeline may still be settling, but a stopped graph has nothing for the caller to wait
  // for.
  if (m_state == State_Stopped) return S_OK;
  // A negative timeout waits without limit. Otherwise milliseconds become nanoseconds: 250 gives
  // 250,000,000.
  GstClockTime timeout = msTimeout < 0 ? GST_CLOCK_TIME_NONE : static_cast<GstClockTime>(msTimeout) * GST_MSECOND;
  GstStateChangeReturn ret = gst_element_get_state(m_pPipeline, nullptr, nullptr, timeout);
  if (ret == GST_STATE_CHANGE_FAILURE) return E_FAIL;
  // The state returned is the one asked for; this code tells the caller that the pipeline has not
  // reached it yet.
  return ret == GST_STATE_CHANGE_ASYNC ? VFW_S_STATE_INTERMEDIATE : S_OK;
}

HRESULT CFilterGraph::StopWhenReady() { return Stop(); }

HRESULT CFilterGraph::GetEventHandle(OAEVENT* handle) {
  if (!handle) return E_POINTER;
  *handle = 0;
  return E_NOTIMPL;
}

HRESULT CFilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) {
  if (!code || !param1 || !param2) return E_POINTER;
  CGraphEventQueue::Event event{};
  if (!m_events.Pop(&event, msTimeout)) {
    *code = 0;
    *param1 = *param2 = 0;
    return E_ABORT;
  }
  // Must come before the values are copied out, as it may turn a completion into an abort.
  JudgeCompletion(&event);
  *code = event.code;
  *param1 = event.param1;
  *param2 = event.param2;
  return S_OK;
}

// Reads the same queue as GetEvent, so an event taken here is not seen there again. On a timeout
// the code is 0 with E_ABORT.
HRESULT CFilterGraph::WaitForCompletion(LONG msTimeout, LONG* code) {
  if (!code) return E_POINTER;
  CGraphEventQueue::Event event{};
  while (m_events.Pop(&event, msTimeout)) {
    JudgeCompletion(&event);
    if (event.code == EC_COMPLETE || event.code == EC_ERRORABORT || event.code == EC_USERABORT) {
      *code = event.code;
      return S_OK;
    }
  }
  *code = 0;
  return E_ABORT;
}

void CFilterGraph::JudgeCompletion(CGraphEventQueue::Event* event) {
  // Checked here, on the reader's thread, where the filter list may be walked: the end of the stream is
  // only known on a streaming thread.
  if (event->code != EC_COMPLETE) return;
  for (CGstFilter* filter : m_filters) {
    if (filter->FileChanged()) {
      event->code = EC_ERRORABORT;
      // The reader gets the reason in the first parameter, where a true completion has S_OK.
      event->param1 = HRESULT_FROM_WIN32_FILE_NOT_FOUND;
      return;
    }
  }
}

HRESULT CFilterGraph::CancelDefaultHandling(LONG) { return S_OK; }
HRESULT CFilterGraph::RestoreDefaultHandling(LONG) { return S_OK; }
// Event parameters are plain numbers here; nothing is allocated for them.
HRESULT CFilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }

HRESULT CFilterGraph::SetNotifyWindow(OAHWND hwnd, LONG msg, LONG_PTR instanceData) {
  m_events.SetNotifyWindow(reinterpret_cast<HWND>(hwnd), static_cast<UINT>(msg), instanceData);
  return S_OK;
}

HRESULT CFilterGraph::SetNotifyFlags(LONG flags) {
  if (flags & ~AM_MEDIAEVENT_NONOTIFY) return E_INVALIDARG;
  m_events.SetNotifyFlags(flags);
  return S_OK;
}

HRESULT CFilterGraph::GetNotifyFlags(LONG* flags) {
  if (!flags) return E_POINTER;
  *flags = m_events.NotifyFlags();
  return S_OK;
}

void CFilterGraph::ApplyVolume() {
  // Hundredths of a decibel become a linear factor: 100 for the hundredths times 20 for amplitude
  // gives the 2000. So 0 gives 1.0, -600 about 0.5 and -2000 gives 0.1. The lowest value, -10000,
  // is made true silence instead of 0.00001.
  double linear = m_lVolume <= -10000 ? 0.0 : std::pow(10.0, m_lVolume / 2000.0);
  for (CGstFilter* filter : m_filters)
    if (GstElement* volume = filter->VolumeElement()) g_object_set(volume, "volume", linear, nullptr);
}

HRESULT CFilterGraph::put_Volume(LONG volume) {
  if (volume > 0 || volume < -10000) return E_INVALIDARG;
  bool any = false;
  // Filters that are not linked yet count too, so the level can be set before the graph is
  // connected. With no volume element at all the call is refused and the stored level stays
  // unchanged.
  for (CGstFilter* filter : m_filters)
    if (filter->VolumeElement()) any = true;
  if (!any) return E_NOTIMPL;
  m_lVolume = volume;
  ApplyVolume();
  return S_OK;
}

HRESULT CFilterGraph::get_Volume(LONG* volume) {
  if (!volume) return E_POINTER;
  *volume = m_lVolume;
  return S_OK;
}

// Balance is not supported: a valid value gives E_NOTIMPL, one out of range E_INVALIDARG, and
// get_Balance reports the centre.
HRESULT CFilterGraph::put_Balance(LONG balance) { return balance < -10000 || balance > 10000 ? E_INVALIDARG : E_NOTIMPL; }
HRESULT CFilterGraph::get_Balance(LONG* balance) {
  if (!balance) return E_POINTER;
  *balance = 0;
  return S_OK;
}

}  // namespace kestu

namespace kestu {

HRESULT CFilterGraph::GetCapabilities(DWORD* caps) {
  if (!caps) return E_POINTER;
  *caps = CGraphPosition(m_pPipeline).Capabilities();
  return S_OK;
}

HRESULT CFilterGraph::CheckCapabilities(DWORD* caps) {
  if (!caps) return E_POINTER;
  DWORD asked = *caps;
  *caps = asked & CGraphPosition(m_pPipeline).Capabilities();
  // Asked for two capabilities of which one is there, the caller gets S_FALSE and that one bit
  // back; with none there, E_FAIL and 0. Asking for nothing succeeds.
  if (*caps == asked) return S_OK;
  return *caps ? S_FALSE : E_FAIL;
}

HRESULT CFilterGraph::IsFormatSupported(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

HRESULT CFilterGraph::QueryPreferredFormat(GUID* format) {
  if (!format) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

HRESULT CFilterGraph::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }

HRESULT CFilterGraph::IsUsingTimeFormat(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

HRESULT CFilterGraph::SetTimeFormat(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

HRESULT CFilterGraph::GetDuration(LONGLONG* duration) {
  if (!duration) return E_POINTER;
  // An unknown duration gives 0 together with E_FAIL, so callers should look at the result and not
  // only at the value.
  auto value = CGraphPosition(m_pPipeline).Duration();
  *duration = value.value_or(0);
  return value ? S_OK : E_FAIL;
}

HRESULT CFilterGraph::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

// When the pipeline cannot tell its position, the last seek target stands in, or 0 before any
// seek, so the call still succeeds.
HRESULT CFilterGraph::GetCurrentPosition(LONGLONG* current) {
  if (!current) return E_POINTER;
  *current = CGraphPosition(m_pPipeline).Position().value_or(m_llLastSeek);
  return S_OK;
}

// Either pointer may be null when that value is not wanted. The result is S_OK even if the
// duration is unknown, and the stop position is then 0.
HRESULT CFilterGraph::GetPositions(LONGLONG* current, LONGLONG* stop) {
  if (current) GetCurrentPosition(current);
  if (stop) GetStopPosition(stop);
  return S_OK;
}

// Waits at most kSettleTimeout. A timeout or failure is not reported, and the caller simply goes
// on.
void CFilterGraph::WaitSettled() {
  // While data is held (stopped before the first run) the pipeline cannot settle; nothing to wait for.
  if (m_bDataFlowing) gst_element_get_state(m_pPipeline, nullptr, nullptr, kSettleTimeout);
}

HRESULT CFilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  DWORD how = currentFlags & AM_SEEKING_PositioningBitsMask;
  DWORD stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
  // A pointer may be null only if its flags ask for no positioning.
  if ((how != AM_SEEKING_NoPositioning && !current) || (stopHow != AM_SEEKING_NoPositioning && !stop)) return E_POINTER;
  if (how == AM_SEEKING_NoPositioning && stopHow == AM_SEEKING_NoPositioning) return S_OK;
  // A seek sent while the pipeline is still on its way to pause (just after Run and Pause, as a resumed
  // file is opened) reaches demuxers and parsers before they have read their headers: some drop it, some
  // fail on it. It goes once the pipeline has settled.
  WaitSettled();
  CGraphPosition position(m_pPipeline);
  LONGLONG now = position.Position().value_or(m_llLastSeek);
  // If only the stop position is given, the seek still goes out, aimed at where the stream is now.
  LONGLONG target = now;
  if (how == AM_SEEKING_AbsolutePositioning) target = *current;
  // With the stream at 50,000,000 (5 s) and an offset of -20,000,000, the target is 30,000,000 (3
  // s).
  if (how == AM_SEEKING_RelativePositioning) target = now + *current;
  std::optional<LONGLONG> stopAt;
  if (stopHow == AM_SEEKING_AbsolutePositioning) stopAt = *stop;
  if (stopHow == AM_SEEKING_RelativePositioning) stopAt = now + *stop;
  if (!position.SeekTo(target, (currentFlags & AM_SEEKING_SeekToKeyFrame) != 0, stopAt)) return E_FAIL;
  // Stored only once the seek was accepted, so a refused one does not change the position reported
  // as a fallback.
  m_llLastSeek = target;
  // Playback starts afresh from the new place, so an error there may be reported again.
  m_bAbortSent = false;
  WaitSettled();
  return S_OK;
}

// Looked up on each call, as filters come and go, and returned uncounted. The renderer need not be
// linked, so a window and rectangles can be set before the graph is built. With none in the list,
// the picture and window methods answer E_NOINTERFACE.
CVideoRenderer* CFilterGraph::VideoRenderer() {
  for (CGstFilter* filter : m_filters)
    if (auto* renderer = dynamic_cast<CVideoRenderer*>(filter)) return renderer;
  return nullptr;
}

HRESULT CFilterGraph::GetVideoSize(LONG* width, LONG* height) {
  CVideoRenderer* renderer = VideoRenderer();
  if (!renderer) return E_NOINTERFACE;
  return renderer->NativeSize(width, height);
}

HRESULT CFilterGraph::SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) {
  CVideoRenderer* renderer = VideoRenderer();
  if (!renderer) return E_NOINTERFACE;
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  // Size becomes an exclusive right and bottom edge: left 10 and width 320 give right 330.
  // GetDestinationPosition turns this back.
  renderer->SetPictureDestination(RECT{left, top, left + width, top + height});
  return S_OK;
}

HRESULT CFilterGraph::GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  CVideoRenderer* renderer = VideoRenderer();
  if (!renderer) return E_NOINTERFACE;
  RECT r = renderer->PictureDestination();
  *left = r.left;
  *top = r.top;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return S_OK;
}

// The rectangle is ignored; the result only tells whether there is a video renderer.
HRESULT CFilterGraph::SetSourcePosition(LONG, LONG, LONG, LONG) { return VideoRenderer() ? S_OK : E_NOINTERFACE; }

// The windowed form of the renderers: the owner window is where the picture is drawn.
HRESULT CFilterGraph::put_Owner(OAHWND owner) {
  CVideoRenderer* renderer = VideoRenderer();
  if (!renderer) return E_NOINTERFACE;
  renderer->SetClippingWindow(reinterpret_cast<HWND>(owner));
  return S_OK;
}

HRESULT CFilterGraph::get_Owner(OAHWND* owner) {
  if (!owner) return E_POINTER;
  CVideoRenderer* renderer = VideoRenderer();
  if (!renderer) return E_NOINTERFACE;
  *owner = reinterpret_cast<OAHWND>(renderer->ClippingWindow());
  return S_OK;
}

HRESULT CFilterGraph::put_MessageDrain(OAHWND) { return VideoRenderer() ? S_OK : E_NOINTERFACE; }

HRESULT CFilterGraph::put_Visible(LONG visible) {
  CVideoRenderer* renderer = VideoRenderer();
  if (!renderer) return E_NOINTERFACE;
  // Any value other than OAFALSE shows the picture, while get_Visible answers with just OATRUE or
  // OAFALSE.
  renderer->SetVisible(visible != OAFALSE);
  return S_OK;
}

HRESULT CFilterGraph::get_Visible(LONG* visible) {
  if (!visible) return E_POINTER;
  CVideoRenderer* renderer = VideoRenderer();
  if (!renderer) return E_NOINTERFACE;
  *visible = renderer->Visible() ? OATRUE : OAFALSE;
  return S_OK;
}

// Accepted without effect, so callers that set a style before playing can go on.
HRESULT CFilterGraph::put_WindowStyle(LONG) { return VideoRenderer() ? S_OK : E_NOINTERFACE; }

HRESULT CFilterGraph::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  CVideoRenderer* renderer = VideoRenderer();
  if (!renderer) return E_NOINTERFACE;
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  // This is a separate rectangle from the one SetDestinationPosition sets, and GetWindowPosition
  // reads this one back.
  renderer->SetDestination(RECT{left, top, left + width, top + height});
  return S_OK;
}

HRESULT CFilterGraph::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  CVideoRenderer* renderer = VideoRenderer();
  if (!renderer) return E_NOINTERFACE;
  RECT r = renderer->Destination();
  *left = r.left;
  *top = r.top;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return S_OK;
}

}  // namespace kestu
