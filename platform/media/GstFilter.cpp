/*
 * Presents a GStreamer element, or a bin of several, as a DirectShow filter whose pins stand for
 * its pads. Create builds the elements for a class kind; Load then probes a file and, for a
 * splitter, builds its chain, activates it in the graph and waits for its outputs. Pads that
 * appear late arrive on GStreamer's threads through OnPadAdded, wait in m_newPads under m_padMutex
 * and become pins at the next Pins() call on the UI thread. Blocking probes keep data back at
 * output pads until ReleaseHeldPads. A splitter must have its graph, through SetGraph, before
 * Load.
 */
#include "platform/media/GstFilter.h"

#include "platform/base/Log.h"
#include "platform/base/WideText.h"
#include "platform/media/ComEnum.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/GstRuntime.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MediaTypes.h"
#include "platform/media/RendererQueue.h"

#include <gst/base/gsttypefindhelper.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

namespace kestu {

namespace {

// How long a splitter may take to show its streams; a damaged file ends the wait earlier through an error.
constexpr unsigned kPadWaitMs = 5000;

// Returning OK from a probe added with the BLOCK flag leaves the pad blocked, so the streaming
// thread waits at the pad until the probe is removed.
GstPadProbeReturn HoldData(GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_OK; }

// Compares the caps with the factory's pad templates without making an element. A factory that is
// not installed counts as a refusal, so the caller goes on to its next candidate.
bool FactoryAccepts(const char* factoryName, const GstCaps* caps) {
  GstElementFactory* factory = gst_element_factory_find(factoryName);
  if (!factory) return false;
  bool accepts = gst_element_factory_can_sink_any_caps(factory, caps);
  gst_object_unref(factory);
  return accepts;
}

// Reads the templates, so it can tell before data flows whether output pads will come later. The
// factory and its template list are borrowed and must not be released.
bool HasSometimesSrcPads(GstElement* element) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory) return false;
  for (const GList* t = gst_element_factory_get_static_pad_templates(factory); t; t = t->next) {
    auto* tmpl = static_cast<GstStaticPadTemplate*>(t->data);
    if (tmpl->direction == GST_PAD_SRC && tmpl->presence == GST_PAD_SOMETIMES) return true;
  }
  return false;
}

}  // namespace

CGstFilter::CGstFilter(REFCLSID clsid, ClassKind kind, GstElement* element)
    : m_clsid(clsid), m_kind(kind), m_pElement(element) {
  // A new element carries a floating reference; sinking it makes that reference the filter's own,
  // which the destructor gives back.
  gst_object_ref_sink(m_pElement);
}

CGstFilter::~CGstFilter() {
  // The NULL state comes first because it stops streaming, and a streaming thread could otherwise
  // still enter OnPadAdded with this filter.
  gst_element_set_state(m_pElement, GST_STATE_NULL);
  ReleaseHeldPads();
  // The handlers carry a plain pointer to the filter, so they go while m_pElement still keeps
  // m_pDynamic alive.
  if (m_pDynamic) g_signal_handlers_disconnect_by_data(m_pDynamic, this);
  m_pins.clear();
  // Pads that no Pins() call has collected still own the reference taken in OnPadAdded.
  for (GstPad* pad : m_newPads) gst_object_unref(pad);
  if (m_pTypeCaps) gst_caps_unref(m_pTypeCaps);
  gst_object_unref(m_pElement);
  if (m_iFileFd >= 0) close(m_iFileFd);
}

CGstFilter* CGstFilter::Create(const ClassRow& row) {
  if (!GstEnsureInit()) return nullptr;
  switch (row.kind) {
    case ClassKind::FileSource: {
      GstElement* src = gst_element_factory_make("filesrc", nullptr);
      if (!src) return nullptr;
      auto* filter = new CGstFilter(row.clsid, row.kind, src);
      filter->AddStaticPins();
      // Replaces the pin named after its pad by one named "Output". The new pin gets its own pad
      // reference before the assignment destroys the old pin and the reference that one held.
      if (!filter->m_pins.empty()) filter->m_pins[0] = std::make_unique<CGstPin>(filter, GST_PAD(gst_object_ref(filter->m_pins[0]->Pad())), u"Output");
      return filter;
    }
    case ClassKind::FileSplitter: {
      // The bin starts empty and without pins: which splitter fits depends on the file's type,
      // known only at Load.
      auto* filter = new CGstFilter(row.clsid, row.kind, gst_bin_new(nullptr));
      filter->m_splitterFactories = row.factories;
      return filter;
    }
    case ClassKind::Transform: {
      std::stringstream list(row.factories);
      std::string factory;
      // The first installed name decides: with "a,b" and only b installed, b is made.
      while (std::getline(list, factory, ','))
        if (GstHasFactory(factory.c_str())) return CreateForFactory(factory.c_str(), row.clsid);
      return nullptr;
    }
    case ClassKind::AudioRenderer: {
      GstElement* bin = gst_bin_new(nullptr);
      GstElement* queue = MakeRendererQueue();
      GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
      GstElement* resample = gst_element_factory_make("audioresample", nullptr);
      GstElement* volume = gst_element_factory_make("volume", nullptr);
      GstElement* sink = GstMakeAudioOutput();
      if (!queue || !convert || !resample || !volume || !sink) {
        // These elements are in no bin yet, so their references may still be floating; sinking and
        // then releasing destroys each one that was made.
        for (GstElement* e : {queue, convert, resample, volume, sink})
          if (e) gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
      }
      gst_bin_add_many(GST_BIN(bin), queue, convert, resample, volume, sink, nullptr);
      gst_element_link_many(queue, convert, resample, volume, sink, nullptr);
      auto* filter = new CGstFilter(row.clsid, row.kind, bin);
      // The bin owns the volume element from here on, so this plain pointer is good as long as the
      // bin.
      filter->m_pVolume = volume;
      filter->ExposePad(queue, "sink", "Audio Input pin (rendered)");
      return filter;
    }
    default:
      return nullptr;
  }
}

CGstFilter* CGstFilter::CreateForFactory(const char* factory, REFCLSID clsid) {
  if (!GstEnsureInit()) return nullptr;
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (!element) return nullptr;
  GstLimitDecoderThreads(element);
  auto* filter = new CGstFilter(clsid, ClassKind::Transform, element);
  filter->AddStaticPins();
  bool anyOutput = false;
  for (auto& pin : filter->m_pins)
    if (pin->Direction() == PINDIR_OUTPUT) anyOutput = true;
  // Some splitters declare an always pad yet make it only when they have read the header.
  if (HasSometimesSrcPads(element) || !anyOutput) {
    // Here the late-pad element is the filter's own element, so OnPadAdded uses its pads directly,
    // without a ghost. The handlers are connected after AddStaticPins, so a pad is not collected
    // twice.
    filter->m_pDynamic = element;
    g_signal_connect(element, "pad-added", G_CALLBACK(OnPadAdded), filter);
    g_signal_connect(element, "no-more-pads", G_CALLBACK(OnNoMorePads), filter);
  }
  return filter;
}

void CGstFilter::AddStaticPins() {
  GstIterator* it = gst_element_iterate_pads(m_pElement);
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* pad = GST_PAD(g_value_get_object(&item));
    // The iterator's reference goes with g_value_reset, so the pin needs one of its own.
    m_pins.push_back(std::make_unique<CGstPin>(this, GST_PAD(gst_object_ref(pad)), Utf8ToWide(GST_PAD_NAME(pad))));
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
}

void CGstFilter::ExposePad(GstElement* inner, const char* padName, const char* pinName) {
  GstPad* target = gst_element_get_static_pad(inner, padName);
  GstPad* ghost = gst_ghost_pad_new(padName, target);
  gst_object_unref(target);
  // A pad added to an element that is already paused or playing must be active, or it refuses
  // data.
  gst_pad_set_active(ghost, TRUE);
  gst_element_add_pad(m_pElement, ghost);
  // The bin takes over the ghost's first reference when the pad is added; the pin holds a second.
  m_pins.push_back(std::make_unique<CGstPin>(this, GST_PAD(gst_object_ref(ghost)), Utf8ToWide(pinName)));
}

HRESULT CGstFilter::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Both base interfaces derive from IUnknown. Answering through IBaseFilter each time gives
  // callers one IUnknown pointer, which COM uses to compare identity.
  if (riid == IID_IUnknown || riid == IID_IBaseFilter || riid == IID_IPersist || riid == IID_IMediaFilter)
    return ComHandOut(static_cast<IBaseFilter*>(this), ppv);
  if (riid == IID_IFileSourceFilter && (m_kind == ClassKind::FileSource || m_kind == ClassKind::FileSplitter))
    return ComHandOut(static_cast<IFileSourceFilter*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT CGstFilter::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = m_clsid;
  return S_OK;
}

// The graph moves all its filters together; a filter's own transport calls only report success.
HRESULT CGstFilter::Stop() { return S_OK; }
HRESULT CGstFilter::Pause() { return S_OK; }
HRESULT CGstFilter::Run(REFERENCE_TIME) { return S_OK; }

// The timeout is not used: the answer is the graph's logical state at once, or stopped when the
// filter is in no graph.
HRESULT CGstFilter::GetState(DWORD, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  *state = m_pGraph ? m_pGraph->LogicalState() : State_Stopped;
  return S_OK;
}

// The swap keeps the lock short and hands each queued reference to its new pin. A call can grow
// m_pins and so invalidate iterators into it, but the pins themselves stay where they are.
const std::vector<std::unique_ptr<CGstPin>>& CGstFilter::Pins() {
  std::vector<GstPad*> added;
  {
    std::lock_guard lock(m_padMutex);
    added.swap(m_newPads);
  }
  for (GstPad* pad : added) m_pins.push_back(std::make_unique<CGstPin>(this, pad, Utf8ToWide(GST_PAD_NAME(pad))));
  return m_pins;
}

HRESULT CGstFilter::EnumPins(IEnumPins** out) {
  if (!out) return E_POINTER;
  // A snapshot: pins of pads that appear later are not in this enumerator.
  std::vector<IPin*> pins;
  for (auto& pin : Pins()) pins.push_back(pin.get());
  *out = new CComEnum<IEnumPins, IPin>(IID_IEnumPins, std::move(pins));
  return S_OK;
}

// Matches the whole name exactly and returns the first hit with a reference for the caller; a file
// source's pin is found as "Output".
HRESULT CGstFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  *pin = nullptr;
  for (auto& p : Pins()) {
    if (p->Name() == id) {
      *pin = p.get();
      p->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

HRESULT CGstFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  WideCopy(info->achName, MAX_FILTER_NAME, m_name);
  info->pGraph = m_pGraph ? static_cast<IFilterGraph*>(m_pGraph->GraphBuilder()) : nullptr;
  // The caller receives a counted graph pointer and must release it.
  if (info->pGraph) info->pGraph->AddRef();
  return S_OK;
}

HRESULT CGstFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  // Filters join and leave through the graph's AddFilter and RemoveFilter, which call SetGraph.
  if (graph) return E_UNEXPECTED;
  (void)name;
  return S_OK;
}

// The graph pointer is not counted, so the graph must clear it when the filter leaves. Without it
// LoadSplitter fails and WaitForPads returns at once.
void CGstFilter::SetGraph(CFilterGraph* graph, std::u16string name) {
  m_pGraph = graph;
  m_name = std::move(name);
}

// The caller owns the returned caps. Null means nothing is known beyond the pad's template, as for
// an element that is no parser or has no connected input.
GstCaps* CGstFilter::KnownCaps(GstPad* pad) const {
  if (m_pTypeCaps) return gst_caps_ref(m_pTypeCaps);
  // A parser passes its input on with more detail, so before data flows its output is what comes in,
  // narrowed by what it can produce. Its template alone would let decoders of other layers in.
  GstElementFactory* factory = gst_element_get_factory(m_pElement);
  if (!factory || GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return nullptr;
  const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
  if (!klass || !strstr(klass, "Parser")) return nullptr;
  for (const auto& pin : m_pins) {
    if (pin->Direction() != PINDIR_INPUT || !pin->Peer()) continue;
    GstCaps* in = pin->LinkCaps();
    if (!in) return nullptr;
    GstCaps* produced = gst_pad_query_caps(pad, nullptr);
    // What the parser states for certain of everything it puts out (parsed=true, framed=true) replaces what
    // the input said of it (parsed=false): kept, the two would have nothing in common, and the choice of a
    // decoder would fall back to the template, where every MPEG audio layer is still open.
    if (!gst_caps_is_any(produced) && !gst_caps_is_empty(produced)) {
      in = gst_caps_make_writable(in);
      const GstStructure* stated = gst_caps_get_structure(produced, 0);
      for (guint i = 0; i < gst_caps_get_size(in); ++i) {
        GstStructure* s = gst_caps_get_structure(in, i);
        // Runs backwards because removing a field shifts those after it.
        for (gint f = gst_structure_n_fields(s) - 1; f >= 0; --f) {
          const char* field = gst_structure_nth_field_name(s, static_cast<guint>(f));
          const GValue* value = gst_structure_get_value(stated, field);
          // Ranges stay in the input so the intersection can narrow them. Input layer=3,
          // parsed=false against output layer=[1,3], parsed=true loses only parsed here, and the
          // intersection gives layer=3, parsed=true.
          if (value && gst_value_is_fixed(value)) gst_structure_remove_field(s, field);
        }
      }
    }
    GstCaps* out = gst_caps_intersect(in, produced);
    gst_caps_unref(in);
    gst_caps_unref(produced);
    if (!gst_caps_is_empty(out)) return out;
    gst_caps_unref(out);
    return nullptr;
  }
  return nullptr;
}

HRESULT CGstFilter::Load(LPCWSTR fileName, const AM_MEDIA_TYPE*) {
  if (!fileName) return E_POINTER;
  if (m_kind != ClassKind::FileSource && m_kind != ClassKind::FileSplitter) return E_NOTIMPL;
  if (!m_file.empty()) return E_UNEXPECTED;  // a source reads one file for its life
  std::string path;
  GstCaps* type = nullptr;
  HRESULT hr = ProbeMediaFile(fileName, &path, &type, &m_iFileFd);
  if (FAILED(hr)) return hr;
  struct stat info {};
  // Size and time are read from the open descriptor, so they describe the very file that was
  // probed. If this fails, m_strFilePath stays empty and FileChanged reports false.
  if (fstat(m_iFileFd, &info) == 0) {
    m_strFilePath = path;
    m_llFileSize = info.st_size;
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    m_llFileTime = info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
  }
  if (m_kind == ClassKind::FileSource) {
    g_object_set(m_pElement, "location", DescriptorPath(m_iFileFd, path).c_str(), nullptr);
    m_pTypeCaps = type;
    m_file = fileName;
    return S_OK;
  }
  hr = LoadSplitter(DescriptorPath(m_iFileFd, path), type);
  gst_caps_unref(type);
  if (SUCCEEDED(hr)) {
    m_file = fileName;
  } else {
    close(m_iFileFd);
    // Keeps the destructor from closing the same descriptor number a second time.
    m_iFileFd = -1;
    m_strFilePath.clear();
  }
  return hr;
}

HRESULT CGstFilter::LoadSplitter(const std::string& path, GstCaps* type) {
  if (!m_pGraph) return VFW_E_NOT_IN_GRAPH;
  std::stringstream list(m_splitterFactories);
  std::string factory;
  GstElement* splitter = nullptr;
  // Takes the first candidate that accepts the type and can also be made.
  while (!splitter && std::getline(list, factory, ','))
    if (FactoryAccepts(factory.c_str(), type)) splitter = gst_element_factory_make(factory.c_str(), nullptr);
  if (!splitter) return VFW_E_UNSUPPORTED_STREAM;
  GstElement* src = gst_element_factory_make("filesrc", nullptr);
  g_object_set(src, "location", path.c_str(), nullptr);
  gst_bin_add_many(GST_BIN(m_pElement), src, splitter, nullptr);
  gst_element_link(src, splitter);
  if (HasSometimesSrcPads(splitter)) {
    // Set and connected before ActivateFilter, since pads can appear on another thread as soon as
    // data flows.
    m_pDynamic = splitter;
    g_signal_connect(splitter, "pad-added", G_CALLBACK(OnPadAdded), this);
    g_signal_connect(splitter, "no-more-pads", G_CALLBACK(OnNoMorePads), this);
  } else {
    ExposePad(splitter, "src", "Output");
  }
  HRESULT hr = m_pGraph->ActivateFilter(this);
  if (FAILED(hr)) return hr;
  if (m_pDynamic) {
    WaitForPads(kPadWaitMs);
  } else {
    // The caller asks the pins what they carry as soon as the load returns. A tag demuxer's output offers
    // anything until its task has found what follows the tag; the type comes with the caps event, which the
    // hold lets through.
    WaitForCaps(m_pins.back()->Pad(), kPadWaitMs);
  }
  // Running out of time is no failure in itself; what counts is whether an output pin exists now.
  // Pins() also collects the pads queued during the wait.
  bool anyOutput = false;
  for (auto& pin : Pins())
    if (pin->Direction() == PINDIR_OUTPUT) anyOutput = true;
  if (!anyOutput) {
    m_pGraph->DeactivateFilter(this);
    return VFW_E_UNSUPPORTED_STREAM;
  }
  return S_OK;
}

bool CGstFilter::FileChanged() const {
  if (m_strFilePath.empty()) return false;
  struct stat info {};
  // Looks up the path again rather than the descriptor, which would go on showing the old file
  // after a replacement. A path that cannot be read counts as changed.
  if (stat(m_strFilePath.c_str(), &info) != 0) return true;
  return info.st_size != m_llFileSize || info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec != m_llFileTime;
}

HRESULT CGstFilter::GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt) {
  if (!fileName) return E_POINTER;
  *fileName = nullptr;
  if (mt) std::memset(mt, 0, sizeof(*mt));
  if (m_file.empty()) return E_FAIL;
  // One unit more for the terminator: a name of 5 characters takes 6. The caller frees it with
  // CoTaskMemFree.
  auto* text = static_cast<WCHAR*>(CoTaskMemAlloc((m_file.size() + 1) * sizeof(WCHAR)));
  if (!text) return E_OUTOFMEMORY;
  std::memcpy(text, m_file.c_str(), (m_file.size() + 1) * sizeof(WCHAR));
  *fileName = text;
  if (mt) MediaTypeFromCaps(m_pTypeCaps, 0, mt);
  return S_OK;
}

void CGstFilter::OnPadAdded(GstElement*, GstPad* pad, gpointer self) {
  auto* filter = static_cast<CGstFilter*>(self);
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  GstPad* exposed = pad;
  // A pad of an inner splitter cannot be linked from outside the bin, so a ghost on the bin stands
  // for it.
  if (filter->m_pDynamic != filter->m_pElement) {
    exposed = gst_ghost_pad_new(GST_PAD_NAME(pad), pad);
    gst_pad_set_active(exposed, TRUE);
    gst_element_add_pad(filter->m_pElement, exposed);
  }
  std::lock_guard lock(filter->m_padMutex);
  // The probe is in place before this callback returns, and so before the element pushes its first
  // buffer through the new pad.
  if (filter->m_bHoldNewPads) filter->HoldPadLocked(pad);
  filter->m_newPads.push_back(GST_PAD(gst_object_ref(exposed)));
  filter->m_padCond.notify_all();
}

void CGstFilter::OnNoMorePads(GstElement*, gpointer self) {
  auto* filter = static_cast<CGstFilter*>(self);
  std::lock_guard lock(filter->m_padMutex);
  // Nothing sets this back, so later WaitForPads calls return at once.
  filter->m_bNoMorePads = true;
  filter->m_padCond.notify_all();
}

void CGstFilter::WaitForPads(unsigned timeoutMs) {
  if (!m_pDynamic || !m_pGraph) return;
  unsigned errors = m_pGraph->ErrorCount();
  std::unique_lock lock(m_padMutex);
  // Errors do not signal m_padCond, hence the short rounds: 5000 ms allows at most 250 of them. A
  // new pad ends a round early, yet it still counts as 20 ms.
  for (unsigned waited = 0; !m_bNoMorePads && waited < timeoutMs; waited += 20) {
    if (m_pGraph->ErrorCount() != errors) break;
    m_padCond.wait_for(lock, std::chrono::milliseconds(20));
  }
}

bool CGstFilter::WaitForCaps(GstPad* pad, unsigned timeoutMs) {
  if (gst_pad_has_current_caps(pad)) return true;
  if (!m_pGraph) return false;
  // The caps are set on a streaming thread, which takes no lock of ours: a short poll on the condition
  // variable keeps the wait free of another signal to disconnect.
  unsigned errors = m_pGraph->ErrorCount();
  std::unique_lock lock(m_padMutex);
  for (unsigned waited = 0; waited < timeoutMs; waited += 5) {
    if (gst_pad_has_current_caps(pad)) return true;
    // At end of stream no caps can be expected any more, so waiting on would only use up the time.
    if (m_pGraph->ErrorCount() != errors || GST_PAD_IS_EOS(pad)) break;
    m_padCond.wait_for(lock, std::chrono::milliseconds(5));
  }
  // Asks once more, since the caps may have arrived during the last round or just before an error.
  return gst_pad_has_current_caps(pad);
}

// A pad already in the list is left alone: a second probe would need its own removal. The
// reference kept with the probe id holds the pad until ReleaseHeldPads.
void CGstFilter::HoldPadLocked(GstPad* pad) {
  for (auto& [held, id] : m_heldPads)
    if (held == pad) return;
  // Pushes only: a splitter pulling from its source must go on reading headers.
  gulong id = gst_pad_add_probe(
      pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                   GST_PAD_PROBE_TYPE_PUSH),
      HoldData, nullptr, nullptr);
  m_heldPads.emplace_back(GST_PAD(gst_object_ref(pad)), id);
}

// Passing false affects later pads only; those already held stay blocked until ReleaseHeldPads.
void CGstFilter::HoldOutputs(bool hold) {
  std::lock_guard lock(m_padMutex);
  m_bHoldNewPads = hold;
  if (!hold) return;
  // Walks m_pins directly because Pins() locks m_padMutex, which is already held here and is not
  // recursive.
  for (auto& pin : m_pins)
    if (pin->Direction() == PINDIR_OUTPUT) HoldPadLocked(pin->Pad());
}

// Clearing the flag under the same lock as the swap means a new pad is either in the list taken
// here or not held at all. The probes go after the lock is released, so a thread set free can
// enter OnPadAdded without waiting for this loop.
void CGstFilter::ReleaseHeldPads() {
  std::vector<std::pair<GstPad*, gulong>> held;
  {
    std::lock_guard lock(m_padMutex);
    held.swap(m_heldPads);
    m_bHoldNewPads = false;
  }
  for (auto& [pad, id] : held) {
    gst_pad_remove_probe(pad, id);
    gst_object_unref(pad);
  }
}

}  // namespace kestu
