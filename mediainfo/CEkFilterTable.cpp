/*
 * Flattens a DirectShow graph into a table and uses it to cut unwanted audio chains out of the
 * graph. Scan adds an entry for each connected input pin, or a single one for a filter with
 * connected outputs only, until the table is full. MarkAudioChains then links entries to their
 * feeding filters and clears bKeep on the chains to drop, and RemoveMarked takes those filters
 * out. The calls have to come in that order, while the entries still hold their filter references.
 */
#include "mediainfo/CEkFilterTable.h"

#include "foundation/CEkRegistry.h"
#include "foundation/GuidText.h"
#include "platform/base/Log.h"
#include "platform/base/WideText.h"

#include <cstring>

namespace {

void AppendText(WCHAR* text, int capacity, const WCHAR* piece) {
  if (!text || capacity <= 0) return;
  const size_t used = kestu::WideLength(text);
  // With 4999 characters in a buffer of 5000 only the terminator still fits, so nothing is added.
  if (used + 1 >= static_cast<size_t>(capacity)) return;
  kestu::WideCopy(text + used, static_cast<size_t>(capacity) - used, piece);
}

// Where a pin stands among its filter's pins (enumeration order); -1 when it is not found.
int PinIndex(IBaseFilter* pFilter, IPin* pPin) {
  int index = -1;
  IEnumPins* pPins = nullptr;
  if (!pFilter || FAILED(pFilter->EnumPins(&pPins)) || !pPins) return -1;
  IPin* pEach = nullptr;
  for (int i = 0; pPins->Next(1, &pEach, nullptr) == S_OK; ++i) {
    // The loop runs on after a match; each pin handed out carries a reference that has to be
    // released.
    if (pEach == pPin && index < 0) index = i;
    pEach->Release();
  }
  pPins->Release();
  return index;
}

}  // namespace

CEkFilterTable::CEkFilterTable() : m_entries{}, m_iCount(0) {
  for (Entry& e : m_entries) e.bKeep = 1;
  s_pThis = this;
}

CEkFilterTable::~CEkFilterTable() {
  ReleaseFilters();
  // The test keeps the end of one table from clearing the pointer to another one created later.
  if (s_pThis == this) s_pThis = nullptr;
}

void CEkFilterTable::ReleaseFilters() {
  for (Entry& e : m_entries) {
    // Nulling the pointer makes a second call harmless. Names, links and counts stay readable
    // until Reset.
    if (e.pFilter) e.pFilter->Release();
    e.pFilter = nullptr;
  }
}

void CEkFilterTable::Reset() {
  ReleaseFilters();
  for (Entry& e : m_entries) {
    e = Entry{};
    e.bKeep = 1;
  }
  m_iCount = 0;
}

void CEkFilterTable::FilterFriendlyName(IBaseFilter* pFilter, WCHAR* name, CLSID* pClsid) {
  // Emptied first, so every early return leaves an empty name, which is what FilterDisplayName
  // tests. The buffer needs room for kNameBytes / 2 + 1 characters.
  name[0] = 0;
  *pClsid = GUID_NULL;
  if (!pFilter || FAILED(pFilter->GetClassID(pClsid))) return;
  WCHAR guid[kGuidTextLength];
  FormatGuidText(guid, *pClsid);
  CEkRegistry key;
  if (!key.Open(HKEY_CLASSES_ROOT, (std::u16string(u"CLSID\\") + guid).c_str())) return;
  // The query may fill kNameBytes bytes; the extra zeroed element ends a text that was stored
  // without a terminator.
  WCHAR value[kNameBytes / 2 + 1] = {};
  if (key.QueryValue(u"", value, REG_SZ, kNameBytes)) kestu::WideCopy(name, kNameBytes / 2 + 1, value);
}

void CEkFilterTable::FilterDisplayName(IBaseFilter* pFilter, WCHAR* name, CLSID* pClsid) {
  FilterFriendlyName(pFilter, name, pClsid);
  if (name[0] || !pFilter) return;
  // Filters the graph put in by itself may have classes without a registered name; the name they carry in
  // the graph still tells the user what they are.
  FILTER_INFO info{};
  if (FAILED(pFilter->QueryFilterInfo(&info))) return;
  kestu::WideCopy(name, kNameBytes / 2 + 1, info.achName);
  // QueryFilterInfo hands out a reference to the graph, which would leak without this.
  if (info.pGraph) info.pGraph->Release();
}

CEkFilterTable::Entry* CEkFilterTable::Add(IBaseFilter* pFilter, const WCHAR* name, const CLSID& clsid,
                                           const CLSID& upstream, IBaseFilter* pUpstream, int upstreamPin) {
  // A full table drops the entry, but ScanFilter goes on counting pins and renderers.
  if (m_iCount >= kCapacity) return nullptr;
  Entry& e = m_entries[m_iCount++];
  e = Entry{};
  // Every entry of a filter holds its own reference, so that any of them can take it out of the graph.
  e.pFilter = pFilter;
  pFilter->AddRef();
  kestu::WideCopy(e.szName, sizeof e.szName / sizeof e.szName[0], name);
  e.clsid = clsid;
  e.clsidUpstream = upstream;
  // Borrowed without a reference: it serves only for comparison with the pFilter of other entries.
  e.pUpstream = pUpstream;
  e.iUpstreamPin = upstreamPin;
  e.iLink = kNoLink;
  e.bKeep = 1;
  return &e;
}

bool CEkFilterTable::Scan(IFilterGraph* pGraph, WCHAR* text, int capacity, Counts* pCounts) {
  // Runs before the graph is tested, so a failed scan leaves an empty table rather than the
  // entries of the previous graph.
  Reset();
  *pCounts = Counts{0, 0};
  if (text && capacity > 0) text[0] = 0;
  IEnumFilters* pEnum = nullptr;
  if (!pGraph || FAILED(pGraph->EnumFilters(&pEnum)) || !pEnum) return false;
  IBaseFilter* pFilter = nullptr;
  while (pEnum->Next(1, &pFilter, nullptr) == S_OK) {
    ScanFilter(pFilter, text, capacity, pCounts);
    pFilter->Release();
  }
  pEnum->Release();
  return true;
}

// Only connected pins count; a filter without any gets neither an entry nor a line in the text. A
// filter with two connected inputs gets two entries, and the totals for the whole filter go into
// the last one.
void CEkFilterTable::ScanFilter(IBaseFilter* pFilter, WCHAR* text, int capacity, Counts* pCounts) {
  WCHAR name[kNameBytes / 2 + 1];
  CLSID clsid;
  FilterDisplayName(pFilter, name, &clsid);
  int inputs = 0, outputs = 0, audioInputs = 0, videoInputs = 0;
  Entry* last = nullptr;
  IEnumPins* pPins = nullptr;
  if (SUCCEEDED(pFilter->EnumPins(&pPins)) && pPins) {
    IPin* pPin = nullptr;
    while (pPins->Next(1, &pPin, nullptr) == S_OK) {
      PIN_INFO info{};
      IPin* pPeer = nullptr;
      PIN_INFO peerInfo{};
      if (SUCCEEDED(pPin->QueryPinInfo(&info)) && pPin->ConnectedTo(&pPeer) == S_OK && pPeer &&
          SUCCEEDED(pPeer->QueryPinInfo(&peerInfo))) {
        if (info.dir == PINDIR_INPUT) {
          CLSID upstream = GUID_NULL;
          if (peerInfo.pFilter) peerInfo.pFilter->GetClassID(&upstream);
          if (Entry* added = Add(pFilter, name, clsid, upstream, peerInfo.pFilter, PinIndex(peerInfo.pFilter, pPeer)))
            last = added;
          ++inputs;
          AM_MEDIA_TYPE mt{};
          if (SUCCEEDED(pPin->ConnectionMediaType(&mt))) {
            if (mt.majortype == MEDIATYPE_Audio) ++audioInputs;
            if (mt.majortype == MEDIATYPE_Video || mt.formattype == FORMAT_VideoInfo) ++videoInputs;
            // The format block of the media type belongs to the caller.
            FreeMediaType(mt);
          }
        } else {
          ++outputs;
        }
      }
      // QueryPinInfo returns its filter with a reference. Both structures start zeroed, so these
      // releases are right whichever call in the condition above failed.
      if (peerInfo.pFilter) peerInfo.pFilter->Release();
      if (pPeer) pPeer->Release();
      if (info.pFilter) info.pFilter->Release();
      pPin->Release();
    }
    pPins->Release();
  }
  if (inputs + outputs > 0) {
    AppendText(text, capacity, name);
    AppendText(text, capacity, u"\r\n\r\n");
  }
  // A source has no input to make an entry from, yet the filters it feeds need one to link to. Its
  // upstream pin is -1.
  if (inputs == 0 && outputs > 0) {
    if (Entry* added = Add(pFilter, name, clsid, GUID_NULL, nullptr, -1)) last = added;
  }
  if (last) {
    last->iInputs = inputs;
    last->iOutputs = outputs;
    last->iAudioInputs = audioInputs;
    last->iVideoInputs = videoInputs;
  }
  // A renderer is a filter with connected inputs and no connected output. Filters are counted, not
  // pins, so two audio inputs on one renderer still add 1.
  if (inputs > 0 && outputs == 0) {
    if (audioInputs > 0) ++pCounts->iAudioRenderers;
    if (videoInputs > 0) ++pCounts->iVideoRenderers;
  }
}

// Leaves bKeep set on the audio chain of rank iSelected and clears it on the others, without
// touching the graph. iSelected has to lie within the number of audio renderers; otherwise no rank
// matches and every audio chain is marked.
void CEkFilterTable::MarkAudioChains(int iSelected) {
  for (int i = 0; i < m_iCount; ++i) {
    m_entries[i].bKeep = 1;
    // The walks along the links end on k < m_iCount alone, so kNoLink must be neither negative nor
    // a possible index.
    m_entries[i].iLink = kNoLink;
  }
  // Each entry links to the entry of the filter that actually feeds it. Linking by class alone would join two
  // chains through decoders of one class crosswise whenever the renderers come first in the graph's order.
  for (int i = 0; i < m_iCount; ++i) {
    Entry& e = m_entries[i];
    if (!e.pUpstream) continue;
    for (int j = 0; j < m_iCount; ++j) {
      if (m_entries[j].pFilter == e.pUpstream) {
        e.iLink = j;
        break;
      }
    }
  }
  // Renderers in table order with their stream keys; the selected one is the one of that rank by key.
  int renderers[kCapacity];
  int count = 0;
  for (int i = 0; i < m_iCount; ++i)
    if (m_entries[i].iOutputs == 0 && m_entries[i].iAudioInputs > 0) renderers[count++] = i;
  for (int n = 0; n < count; ++n) {
    const int key = StreamKey(renderers[n]);
    int rank = 0;
    for (int m = 0; m < count; ++m) {
      const int other = StreamKey(renderers[m]);
      // Equal keys are ordered by table position, so no two renderers share a rank: keys 2, 1, 2
      // give ranks 1, 0, 2.
      rank += other < key || (other == key && m < n);
    }
    if (rank == iSelected) continue;
    // Up the chain to the first filter without an audio input, normally the splitter, which stays.
    for (int k = renderers[n]; k < m_iCount && m_entries[k].bKeep && m_entries[k].iAudioInputs > 0; k = m_entries[k].iLink)
      m_entries[k].bKeep = 0;
  }
}

// Climbs from a renderer to the topmost filter that still has an audio input and returns the pin
// index that feeds it. For a renderer behind a decoder on splitter pin 2 the key is 2, whatever
// order the graph lists its filters in. The step limit ends the walk if links ever form a circle.
int CEkFilterTable::StreamKey(int renderer) const {
  int top = renderer;
  for (int k = renderer, steps = 0; k < m_iCount && m_entries[k].iAudioInputs > 0 && steps < kCapacity;
       k = m_entries[k].iLink, ++steps)
    top = k;
  return m_entries[top].iUpstreamPin;
}

void CEkFilterTable::RemoveGraphFilter(IFilterGraph* pGraph, IBaseFilter* pFilter) {
  if (!pGraph || !pFilter) return;
  IEnumPins* pPins = nullptr;
  if (SUCCEEDED(pFilter->EnumPins(&pPins)) && pPins) {
    IPin* pPin = nullptr;
    while (pPins->Next(1, &pPin, nullptr) == S_OK) {
      PIN_DIRECTION dir = PINDIR_OUTPUT;
      const bool input = SUCCEEDED(pPin->QueryDirection(&dir)) && dir == PINDIR_INPUT;
      if (input) {
        IPin* pPeer = nullptr;
        if (pPin->ConnectedTo(&pPeer) == S_OK && pPeer) {
          // Disconnect acts on one pin only, so both ends of the connection are named.
          pGraph->Disconnect(pPeer);
          pGraph->Disconnect(pPin);
          pPeer->Release();
        }
      }
      pPin->Release();
      if (input) break;
    }
    pPins->Release();
  }
  pGraph->RemoveFilter(pFilter);
}

// Returns the number of filters removed, not of entries. One marked entry is enough to remove its
// filter, even if other entries of that filter have bKeep set.
int CEkFilterTable::RemoveMarked(IFilterGraph* pGraph) {
  int removed = 0;
  for (int i = 0; i < m_iCount; ++i) {
    Entry& e = m_entries[i];
    if (e.bKeep || !e.pFilter) continue;
    // Held in a local because the loop below clears e.pFilter while it still compares against this
    // value.
    IBaseFilter* pFilter = e.pFilter;
    RemoveGraphFilter(pGraph, pFilter);
    // Other entries of the same filter let go of it as well, so it is removed once.
    for (int j = 0; j < m_iCount; ++j) {
      if (m_entries[j].pFilter != pFilter) continue;
      m_entries[j].pFilter->Release();
      m_entries[j].pFilter = nullptr;
    }
    ++removed;
  }
  return removed;
}
