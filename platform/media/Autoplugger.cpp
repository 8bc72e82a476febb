#include "platform/media/Autoplugger.h"

#include "platform/base/Log.h"
#include "platform/base/WideText.h"
#include "platform/media/ClassTable.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/GstFilter.h"

#include <algorithm>

namespace kestu {

namespace {

// Chains deeper than this are a loop between parsers, not a real stream.
constexpr int kMaxDepth = 8;
// How long a new splitter may take to show its streams.
constexpr unsigned kPadWaitMs = 5000;

// Judges by the first structure alone. Empty and ANY caps have no structure to read, so they are
// turned away first and count as not raw.
bool IsRaw(const GstCaps* caps) {
  if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return false;
  const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  return g_str_equal(name, "audio/x-raw") || g_str_equal(name, "video/x-raw");
}

// A cheap test before a real connection attempt: the two sets of caps need only overlap. The query
// returns a reference that has to be dropped here.
bool Accepts(CGstPin* in, GstCaps* caps) {
  GstCaps* accepted = gst_pad_query_caps(in->Pad(), nullptr);
  bool ok = gst_caps_can_intersect(caps, accepted);
  gst_caps_unref(accepted);
  return ok;
}

// The factory takes every form the caps still allow. Caps that are not fixed yet (a layer or a profile left
// open) intersect with every decoder of the family; one that takes only some of those forms is a guess.
bool SinksAllOf(GstElementFactory* factory, GstCaps* caps) {
  for (const GList* t = gst_element_factory_get_static_pad_templates(factory); t; t = t->next) {
    auto* tmpl = static_cast<GstStaticPadTemplate*>(t->data);
    if (tmpl->direction != GST_PAD_SINK) continue;
    GstCaps* sink = gst_static_caps_get(&tmpl->static_caps);
    bool all = gst_caps_is_subset(caps, sink);
    gst_caps_unref(sink);
    if (all) return true;
  }
  return false;
}

// What an output pin carries, once that is known. A pad that offers ANY (a tag demuxer's, which exists
// before the demuxer has found what follows the tag) tells its stream's type only with the caps event that
// comes a moment later; a choice made from ANY links the first renderer or decoder at hand, and the stream
// then stops as not linked or not negotiated. Pads that offer a real type are not waited for: a demuxer
// sends a stream's caps just before its first data, which may sit behind another stream's data held until
// the graph runs.
GstCaps* WaitForType(CGstPin* out) {
  GstCaps* caps = out->Caps();
  if (!caps || !gst_caps_is_any(caps) || gst_pad_has_current_caps(out->Pad())) return caps;
  if (!out->Filter()->WaitForCaps(out->Pad(), kPadWaitMs)) return caps;
  gst_caps_unref(caps);
  return out->Caps();
}

// Returns the first unconnected input, or null when the filter has none left, as with a source or
// a renderer already in use.
CGstPin* FreeInput(CGstFilter* filter) {
  for (auto& pin : filter->Pins())
    if (pin->Direction() == PINDIR_INPUT && !pin->Peer()) return pin.get();
  return nullptr;
}

}  // namespace

CAutoplugger::~CAutoplugger() {
  if (m_pFactories) gst_plugin_feature_list_free(m_pFactories);
}

HRESULT CAutoplugger::Render(CGstPin* out, bool existingOnly) {
  if (!out) return E_POINTER;
  if (out->Direction() != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
  if (out->Peer()) return VFW_E_ALREADY_CONNECTED;
  m_bExistingOnly = existingOnly;
  std::vector<std::string> chain;
  return RenderPin(out, 0, chain);
}

HRESULT CAutoplugger::RenderPin(CGstPin* out, int depth, std::vector<std::string>& chain) {
  if (depth > kMaxDepth) return VFW_E_CANNOT_RENDER;
  GstCaps* caps = WaitForType(out);
  if (!caps || gst_caps_is_empty(caps)) {
    if (caps) gst_caps_unref(caps);
    return VFW_E_CANNOT_RENDER;
  }
  HRESULT hr = TryExisting(out, caps, depth, chain);
  if (FAILED(hr) && IsRaw(caps) && !m_bExistingOnly) hr = TryNewRenderer(out, caps);
  if (FAILED(hr) && !IsRaw(caps)) {
    for (const Candidate& candidate : Candidates(caps, chain)) {
      size_t before = m_graph.Filters().size();
      CGstFilter* filter = MakeFilter(candidate);
      if (!filter) continue;
      CGstPin* in = FreeInput(filter);
      hr = in ? m_graph.ConnectPins(out, in) : VFW_E_CANNOT_CONNECT;
      if (SUCCEEDED(hr)) {
        chain.push_back(GST_OBJECT_NAME(candidate.factory));
        hr = RenderOutputs(filter, depth + 1, chain);
        chain.pop_back();
      }
      filter->Release();
      if (SUCCEEDED(hr)) break;
      RemoveAddedSince(before);
      hr = VFW_E_CANNOT_RENDER;
    }
  }
  gst_caps_unref(caps);
  return FAILED(hr) ? VFW_E_CANNOT_RENDER : hr;
}

HRESULT CAutoplugger::TryExisting(CGstPin* out, GstCaps* caps, int depth, std::vector<std::string>& chain) {
  // A copy, because the recursion below can add filters to the graph and remove them while this
  // loop is running.
  std::vector<CGstFilter*> filters = m_graph.Filters();
  for (CGstFilter* filter : filters) {
    if (filter == out->Filter()) continue;
    CGstPin* in = FreeInput(filter);
    if (!in || !Accepts(in, caps)) continue;
    if (FAILED(m_graph.ConnectPins(out, in))) continue;
    // A renderer ends the chain and has no outputs to follow.
    if (filter->IsRenderer()) return S_OK;
    size_t before = m_graph.Filters().size();
    HRESULT hr = RenderOutputs(filter, depth + 1, chain);
    if (SUCCEEDED(hr)) return hr;
    RemoveAddedSince(before);
    // The filter was in the graph before this attempt, so the rollback leaves it there and the
    // link has to be broken separately. Otherwise the pin would still have a peer when the next
    // filter is tried.
    m_graph.Disconnect(out);
  }
  return VFW_E_CANNOT_RENDER;
}

HRESULT CAutoplugger::TryNewRenderer(CGstPin* out, GstCaps* caps) {
  const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  if (!g_str_equal(name, "audio/x-raw")) return VFW_E_CANNOT_RENDER;  // video needs a window: only existing renderers
  IBaseFilter* renderer = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&renderer));
  if (FAILED(hr)) return hr;
  // The downcast relies on this class id producing a CGstFilter, which is what
  // ClassTable::CreateObject makes for it.
  auto* own = static_cast<CGstFilter*>(renderer);
  size_t before = m_graph.Filters().size();
  m_graph.AddOwnFilter(own, u"DirectSound");
  hr = m_graph.ConnectPins(out, FreeInput(own));
  if (FAILED(hr)) RemoveAddedSince(before);
  renderer->Release();
  return hr;
}

HRESULT CAutoplugger::RenderOutputs(CGstFilter* filter, int depth, std::vector<std::string>& chain) {
  // A splitter's output pins appear only once it has parsed some of the stream, so listing them
  // before the wait could find none.
  if (filter->HasDynamicPads()) filter->WaitForPads(kPadWaitMs);
  std::vector<CGstPin*> outputs;
  for (auto& pin : filter->Pins())
    if (pin->Direction() == PINDIR_OUTPUT && !pin->Peer()) outputs.push_back(pin.get());
  // A filter that is not a renderer and offers no free output is a dead end, so the caller undoes
  // it and tries another.
  if (outputs.empty()) return VFW_E_CANNOT_RENDER;
  int rendered = 0;
  for (CGstPin* out : outputs)
    if (SUCCEEDED(RenderPin(out, depth, chain))) ++rendered;
  if (rendered == 0) return VFW_E_CANNOT_RENDER;
  // With three free outputs, three rendered gives S_OK, one or two gives VFW_S_PARTIAL_RENDER, and
  // none has already failed above.
  return rendered == static_cast<int>(outputs.size()) ? S_OK : VFW_S_PARTIAL_RENDER;
}

std::vector<CAutoplugger::Candidate> CAutoplugger::Candidates(GstCaps* caps, const std::vector<std::string>& chain) {
  if (!m_pFactories) {
    auto types = static_cast<GstElementFactoryListType>(GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_DEMUXER |
                                                        GST_ELEMENT_FACTORY_TYPE_PARSER);
    m_pFactories = gst_element_factory_list_get_elements(types, GST_RANK_MARGINAL);
    m_pFactories = g_list_sort(m_pFactories, gst_plugin_feature_rank_compare_func);
  }
  std::vector<Candidate> result;
  for (GList* item = m_pFactories; item; item = item->next) {
    auto* factory = static_cast<GstElementFactory*>(item->data);
    const char* name = GST_OBJECT_NAME(factory);
    bool repeated = false;
    for (const std::string& used : chain)
      if (used == name) repeated = true;
    if (repeated || !gst_element_factory_can_sink_any_caps(factory, caps)) continue;
    bool hidden = false;
    const ClassRow* row = ClassTable::ClassForFactory(name, &hidden);
    if (hidden) {
      KLOG("media", "skipping %s: its class is hidden", name);
      continue;
    }
    KLOG("media", "candidate %s", name);
    result.push_back(Candidate{factory, row});
  }
  // By rank within each group: those that take the whole of the caps first.
  std::stable_partition(result.begin(), result.end(), [caps](const Candidate& c) { return SinksAllOf(c.factory, caps); });
  return result;
}

CGstFilter* CAutoplugger::MakeFilter(const Candidate& candidate) {
  const char* name = GST_OBJECT_NAME(candidate.factory);
  // A factory without a row gets an id derived from its name, and below it the element's long name
  // as its title.
  CLSID clsid = candidate.row ? candidate.row->clsid : ClassTable::FactoryClassId(name);
  CGstFilter* filter = CGstFilter::CreateForFactory(name, clsid);
  if (!filter) return nullptr;
  std::u16string friendly = candidate.row ? std::u16string(candidate.row->name)
                                          : Utf8ToWide(gst_element_factory_get_metadata(candidate.factory, GST_ELEMENT_METADATA_LONGNAME));
  m_graph.AddOwnFilter(filter, friendly);
  return filter;  // the caller's reference; the graph holds its own
}

// Takes filters off the back, newest first. The count must come from before the additions, with no
// older filter removed since.
void CAutoplugger::RemoveAddedSince(size_t count) {
  while (m_graph.Filters().size() > count) m_graph.RemoveFilter(m_graph.Filters().back());
}

HRESULT CAutoplugger::Connect(CGstPin* out, CGstPin* in) {
  if (!out || !in) return E_POINTER;
  GstCaps* caps = WaitForType(out);
  std::vector<std::string> chain;
  HRESULT hr = VFW_E_CANNOT_CONNECT;
  for (const Candidate& candidate : Candidates(caps, chain)) {
    size_t before = m_graph.Filters().size();
    CGstFilter* filter = MakeFilter(candidate);
    if (!filter) continue;
    CGstPin* mid = FreeInput(filter);
    hr = mid ? m_graph.ConnectPins(out, mid) : VFW_E_CANNOT_CONNECT;
    if (SUCCEEDED(hr) && filter->HasDynamicPads()) filter->WaitForPads(kPadWaitMs);
    if (SUCCEEDED(hr)) {
      hr = VFW_E_CANNOT_CONNECT;
      for (auto& pin : filter->Pins())
        if (pin->Direction() == PINDIR_OUTPUT && !pin->Peer() && SUCCEEDED(m_graph.ConnectPins(pin.get(), in))) hr = S_OK;
    }
    filter->Release();
    if (SUCCEEDED(hr)) break;
    RemoveAddedSince(before);
  }
  if (caps) gst_caps_unref(caps);
  return hr;
}

}  // namespace kestu
