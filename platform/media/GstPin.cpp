/*
 * Answers IPin calls from a GStreamer pad and leaves linking to the graph. Connect and Disconnect
 * pass to the filter's graph, and m_pPeer, set through SetPeer, tells the other methods whether a
 * link exists. Types come from the pad's negotiated caps once data has set them and before that
 * from estimates, which can reach upstream through the owning filter's KnownCaps.
 */
#include "platform/media/GstPin.h"

#include "platform/base/WideText.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/GstFilter.h"
#include "platform/media/MediaTypes.h"

#include <cstring>

namespace kestu {

// A pad that is not a source counts as an input.
CGstPin::CGstPin(CGstFilter* filter, GstPad* pad, std::u16string name)
    : m_pFilter(filter), m_pPad(pad), m_name(std::move(name)),
      m_dir(GST_PAD_DIRECTION(pad) == GST_PAD_SRC ? PINDIR_OUTPUT : PINDIR_INPUT) {}

CGstPin::~CGstPin() { gst_object_unref(m_pPad); }

HRESULT CGstPin::QueryInterface(REFIID riid, void** ppv) {
  return ComQueryOne(static_cast<IPin*>(this), IID_IPin, riid, ppv);
}

// Counting on the filter means a pin's last Release can destroy the filter, and the pin with it.
ULONG CGstPin::AddRef() { return m_pFilter->AddRef(); }
ULONG CGstPin::Release() { return m_pFilter->Release(); }

HRESULT CGstPin::Connect(IPin* receive, const AM_MEDIA_TYPE*) {
  if (!receive) return E_POINTER;
  CFilterGraph* graph = m_pFilter->Graph();
  if (!graph) return VFW_E_NOT_IN_GRAPH;
  return graph->ConnectDirect(this, receive, nullptr);
}

HRESULT CGstPin::Disconnect() {
  if (!m_pPeer) return S_FALSE;
  CFilterGraph* graph = m_pFilter->Graph();
  if (!graph) return VFW_E_NOT_IN_GRAPH;
  return graph->Disconnect(this);
}

HRESULT CGstPin::ConnectedTo(IPin** pin) {
  // Without a peer this writes null before the error is returned.
  if (!pin) return E_POINTER;
  *pin = m_pPeer;
  if (!m_pPeer) return VFW_E_NOT_CONNECTED;
  m_pPeer->AddRef();
  return S_OK;
}

// Tries the most exact answer first. Each branch returns a reference that the caller must drop.
GstCaps* CGstPin::Caps() const {
  if (GstCaps* caps = gst_pad_get_current_caps(m_pPad)) return caps;
  if (GstCaps* known = m_pFilter->KnownCaps(m_pPad)) return known;
  return gst_pad_query_caps(m_pPad, nullptr);
}

GstCaps* CGstPin::LinkCaps() const {
  if (!m_pPeer) return nullptr;
  // The output end decides the type, so either pin of a link gives the same answer.
  const CGstPin* out = m_dir == PINDIR_OUTPUT ? this : m_pPeer;
  const CGstPin* in = m_dir == PINDIR_OUTPUT ? m_pPeer : this;
  if (GstCaps* caps = gst_pad_get_current_caps(out->m_pPad)) return caps;
  GstCaps* offered = out->Caps();
  GstCaps* accepted = gst_pad_query_caps(in->m_pPad, nullptr);
  // The result may be empty but not null when the ends share no type; KnownCaps tests for that.
  GstCaps* both = gst_caps_intersect(offered, accepted);
  gst_caps_unref(offered);
  gst_caps_unref(accepted);
  return both;
}

HRESULT CGstPin::ConnectionMediaType(AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  if (!m_pPeer) {
    std::memset(mt, 0, sizeof(*mt));
    return VFW_E_NOT_CONNECTED;
  }
  GstCaps* caps = LinkCaps();
  MediaTypeFromCaps(caps, 0, mt);
  if (caps) gst_caps_unref(caps);
  return S_OK;
}

HRESULT CGstPin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = m_pFilter;
  // The caller owns this reference and has to release pFilter.
  m_pFilter->AddRef();
  info->dir = m_dir;
  WideCopy(info->achName, MAX_PIN_NAME, m_name);
  return S_OK;
}

HRESULT CGstPin::QueryDirection(PIN_DIRECTION* dir) {
  if (!dir) return E_POINTER;
  *dir = m_dir;
  return S_OK;
}

HRESULT CGstPin::QueryId(LPWSTR* id) {
  if (!id) return E_POINTER;
  // For "src" this is 4 units, the last being the terminator. The caller frees the text with
  // CoTaskMemFree.
  auto* text = static_cast<WCHAR*>(CoTaskMemAlloc((m_name.size() + 1) * sizeof(WCHAR)));
  if (!text) return E_OUTOFMEMORY;
  std::memcpy(text, m_name.c_str(), (m_name.size() + 1) * sizeof(WCHAR));
  *id = text;
  return S_OK;
}

HRESULT CGstPin::EnumMediaTypes(IEnumMediaTypes** out) {
  if (!out) return E_POINTER;
  *out = new CEnumMediaTypes(Caps());
  return S_OK;
}

}  // namespace kestu
