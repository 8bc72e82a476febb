// Loading and rendering files, and the graph helpers the load relies on.
#include "playback/CEkDShow2.h"

#include "platform/base/FormatWide.h"
#include "platform/base/WideText.h"
#include "platform/win/Window.h"
#include "playback/CEkPinList.h"

#include <algorithm>

namespace {

// LoadSource compares with a strict greater-than, so a path of 260 characters still passes and one
// of 261 is refused before the graph is touched.
constexpr size_t kMaxPathChars = 260;

}  // namespace

// Success leaves two references, the graph's own from AddFilter and the one made here, which
// passes to the caller. If AddFilter fails, only the one made here exists, so it is released
// before null is returned.
IBaseFilter* CEkDShow2::AddFilterByClsid(const CLSID& clsid, const WCHAR* pszName) {
  if (!m_pGraphBuilder) return nullptr;
  IBaseFilter* pFilter = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter))) || !pFilter)
    return nullptr;
  if (FAILED(m_pGraphBuilder->AddFilter(pFilter, pszName))) {
    pFilter->Release();
    return nullptr;
  }
  return pFilter;
}

int CEkDShow2::LoadSource(IBaseFilter* pSource, const WCHAR* pszPath, int slot) {
  if (!pszPath) {
    ReportError(u"Could not load a file with an empty file name", E_INVALIDARG);
    return 0;
  }
  // Paths are at most 260 characters; a longer one names no file the system can have made.
  if (kestu::WideLength(pszPath) > kMaxPathChars) return HRESULT_FROM_WIN32_FILE_NOT_FOUND;
  bool restart = false;
  OAFilterState state = State_Stopped;
  if (m_pMediaControl && SUCCEEDED(m_pMediaControl->GetState(500, &state)) && state != State_Stopped) {
    m_pMediaControl->Stop();
    restart = true;
  }

  if (!pSource) {
    if (slot < 0 || slot >= kSourceSlotCount) return E_INVALIDARG;
    const bool replacing = m_pSources[slot] != nullptr;
    if (replacing) {
      RemoveChain(m_pFilterGraph, m_pSources[slot], m_pVideoRenderer);
      kestu::ComRelease(m_pSources[slot]);
    }
    std::u16string name = kestu::FormatWideString("SRC%02d", slot);
    IBaseFilter* pNew = nullptr;
    HRESULT hr = m_pGraphBuilder ? m_pGraphBuilder->AddSourceFilter(pszPath, name.c_str(), &pNew) : E_FAIL;
    if (FAILED(hr) || !pNew) {
      ReportError(replacing ? u"Could not load the file" : u"Could not find a source filter for this file", FAILED(hr) ? hr : E_FAIL);
      Cleanup();
      return 0;
    }
    m_pSources[slot] = pNew;
  } else {
    IFileSourceFilter* pFileSource = nullptr;
    HRESULT hr = pSource->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&pFileSource));
    if (FAILED(hr) || !pFileSource) return FAILED(hr) ? hr : E_NOINTERFACE;
    hr = pFileSource->Load(pszPath, nullptr);
    if (FAILED(hr)) {
      pFileSource->Release();
      return hr;
    }
    // A filter whose class is not registered has no pin list: nothing of it is rendered here.
    CEkPinList pins;
    const bool listed = pins.Build(pSource) != 0;
    bool renderedAny = false;
    if (listed) {
      for (int i = 0; i < pins.m_iFilled; ++i) {
        IPin* pPin = pins.m_pPins[i].m_pPin;
        for (const GUID* major : {&MEDIATYPE_Audio, &MEDIATYPE_Video}) {
          if (!PinOffersMajorType(pPin, *major)) continue;
          hr = m_pGraphBuilder ? m_pGraphBuilder->Render(pPin) : E_FAIL;
          if (FAILED(hr)) {
            pFileSource->Release();
            return hr;
          }
          renderedAny = true;
        }
      }
    }
    pFileSource->Release();
    // A source whose pins offered neither sound nor pictures played nothing; saying it loaded would start a
    // playback that ends at once.
    const bool slotSources = std::any_of(std::begin(m_pSources), std::end(m_pSources), [](IBaseFilter* p) { return p != nullptr; });
    if (listed && !renderedAny && !slotSources) {
      ReportError(u"Could not render the file", VFW_E_CANNOT_RENDER);
      return VFW_E_CANNOT_RENDER;
    }
  }

  const int rendered = RenderSources();
  if (rendered != 1) return rendered;
  if (!PrepareSeeking()) return 0;
  RECT rcClient{};
  GetClientRect(m_hVideoWnd, &rcClient);
  SetVideoRect(rcClient);
  if (restart) Run();
  return 1;
}

int CEkDShow2::RenderSources() {
  if (!m_pFilterGraph2) {
    ReportError(u"Could not render the graph because it is not fully constructed", E_FAIL);
    Cleanup();
    return 0;
  }
  // One success is enough: if slot 0 fails and slot 1 renders, the result is 1. With no output pin
  // to try, tried stays false and the result is also 1.
  bool tried = false, rendered = false;
  HRESULT lastFailure = E_FAIL;
  for (IBaseFilter* pSource : m_pSources) {
    if (!pSource) continue;
    IPin* pPin = FindPin(pSource, PINDIR_OUTPUT);
    if (!pPin) continue;
    // Only the renderers already in the graph end a stream; a stream none of them takes stays unrendered.
    HRESULT hr = E_FAIL;
    // An exception thrown while the graph connects filters leaves hr at E_FAIL, so it counts as an
    // ordinary failure and the pin is still released.
    try {
      hr = m_pFilterGraph2->RenderEx(pPin, AM_RENDEREX_RENDERTOEXISTINGRENDERERS, nullptr);
    } catch (...) {
    }
    pPin->Release();
    tried = true;
    if (SUCCEEDED(hr))
      rendered = true;
    else
      lastFailure = hr;
  }
  // A file of which nothing at all reached a renderer (no stream, or none the graph can decode) is not
  // loaded; reporting success would start a playback that ends at once.
  return tried && !rendered ? lastFailure : 1;
}

// The graph adds its own source filter here, so no slot is filled. PrepareSeeking returns 0 only
// without a builder, which is already excluded, so its result is not tested.
int CEkDShow2::RenderFile(const WCHAR* pszPath) {
  if (!m_pGraphBuilder || !pszPath || FAILED(m_pGraphBuilder->RenderFile(pszPath, nullptr))) return 0;
  PrepareSeeking();
  RECT rcClient{};
  GetClientRect(m_hVideoWnd, &rcClient);
  SetVideoRect(rcClient);
  return 1;
}

int CEkDShow2::PrepareSeeking() {
  if (!m_pGraphBuilder) return 0;
  m_bSeekable = false;
  m_bSeekingUnanswered = false;
  m_iTimeFormat = 0;
  m_llDuration = 0;
  if (!m_pMediaSeeking) return 1;
  // A stream behind a tag reader answers only once data has flowed: it is asked again then.
  if (!TakeSeeking()) m_bSeekingUnanswered = true;
  return 1;
}

bool CEkDShow2::TakeSeeking() {
  DWORD caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetDuration;
  // S_FALSE grants part of what was asked, in caps; E_FAIL nothing.
  const HRESULT hr = m_pMediaSeeking->CheckCapabilities(&caps);
  if (FAILED(hr) || !CanPosition(caps)) return false;
  if (m_pMediaSeeking->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME) != S_OK) return false;
  m_bSeekable = true;
  if (SUCCEEDED(m_pMediaSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME))) m_iTimeFormat = 1;
  GetDuration();
  return true;
}

void CEkDShow2::AskSeekingAgain() {
  if (m_bSeekable || !m_bSeekingUnanswered || !m_pMediaSeeking || !m_pMediaControl) return;
  // Once the graph has left the stop, after its first data reached the renderers.
  OAFilterState state = State_Stopped;
  if (FAILED(m_pMediaControl->GetState(kSeekingAnswerWaitMs, &state)) || state == State_Stopped) return;
  if (TakeSeeking()) m_bSeekingUnanswered = false;
}

bool CEkDShow2::CanPosition(DWORD caps) {
  // The length may come later: a stream without an index (WAV, ADTS, AC-3, MPEG video) learns it from its
  // parser once data has flowed, and is positioned all the same.
  constexpr DWORD kNeeded = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetCurrentPos;
  return (caps & kNeeded) == kNeeded;
}

LONGLONG CEkDShow2::GetDuration() {
  AskSeekingAgain();
  if (m_llDuration > 0 || !m_bSeekable || !m_pMediaSeeking) return m_llDuration;
  LONGLONG duration = 0;
  if (SUCCEEDED(m_pMediaSeeking->GetDuration(&duration)) && duration > 0) m_llDuration = duration;
  return m_llDuration;
}

HRESULT CEkDShow2::GetDownstreamFilter(IBaseFilter* pFilter, PIN_DIRECTION direction, IBaseFilter** ppNext) {
  if (!pFilter || !ppNext) return E_POINTER;
  *ppNext = nullptr;
  IEnumPins* pEnum = nullptr;
  if (FAILED(pFilter->EnumPins(&pEnum)) || !pEnum) return E_FAIL;
  HRESULT result = E_FAIL;
  IPin* pPin = nullptr;
  while (pEnum->Next(1, &pPin, nullptr) == S_OK && pPin) {
    PIN_DIRECTION pinDirection;
    IPin* pPeer = nullptr;
    if (SUCCEEDED(pPin->QueryDirection(&pinDirection)) && pinDirection == direction &&
        SUCCEEDED(pPin->ConnectedTo(&pPeer)) && pPeer) {
      // QueryPinInfo returns the owning filter with a reference already added. That reference goes
      // to the caller through ppNext, so only the two pins are released here.
      PIN_INFO info{};
      if (FAILED(pPeer->QueryPinInfo(&info)) || !info.pFilter) {
        result = E_UNEXPECTED;
      } else {
        *ppNext = info.pFilter;
        result = S_OK;
      }
      pPeer->Release();
      pPin->Release();
      break;
    }
    pPin->Release();
    pPin = nullptr;
  }
  pEnum->Release();
  return result;
}

// The filters behind go first, because RemoveFilter disconnects the pins and the link to the next
// filter would be lost. For A to B to C with C as the stop filter, B is removed, then A. A null
// stop filter lets the walk run to the end of the chain.
void CEkDShow2::RemoveChain(IFilterGraph* pGraph, IBaseFilter* pFilter, IBaseFilter* pStop) {
  if (!pGraph || !pFilter) return;
  IBaseFilter* pNext = nullptr;
  if (SUCCEEDED(GetDownstreamFilter(pFilter, PINDIR_OUTPUT, &pNext)) && pNext) {
    if (pNext != pStop) RemoveChain(pGraph, pNext, pStop);
    pNext->Release();
  }
  pGraph->RemoveFilter(pFilter);
}

IPin* CEkDShow2::FindPin(IBaseFilter* pFilter, PIN_DIRECTION direction) {
  if (!pFilter) return nullptr;
  IEnumPins* pEnum = nullptr;
  if (FAILED(pFilter->EnumPins(&pEnum)) || !pEnum) return nullptr;
  IPin* pFound = nullptr;
  IPin* pPin = nullptr;
  // The matching pin is kept unreleased, and its reference from Next becomes the caller's; pins of
  // the other direction are released at once.
  while (!pFound && pEnum->Next(1, &pPin, nullptr) == S_OK && pPin) {
    PIN_DIRECTION pinDirection;
    if (SUCCEEDED(pPin->QueryDirection(&pinDirection)) && pinDirection == direction)
      pFound = pPin;
    else
      pPin->Release();
    pPin = nullptr;
  }
  pEnum->Release();
  return pFound;
}

bool CEkDShow2::PinOffersMajorType(IPin* pPin, const GUID& majorType) {
  if (!pPin) return false;
  IEnumMediaTypes* pEnum = nullptr;
  if (FAILED(pPin->EnumMediaTypes(&pEnum)) || !pEnum) return false;
  bool found = false;
  AM_MEDIA_TYPE* pType = nullptr;
  while (!found && pEnum->Next(1, &pType, nullptr) == S_OK && pType) {
    found = pType->majortype == majorType;
    // Each media type is allocated for the caller by the enumerator, so it is freed, format block
    // included, after the comparison, even when it matched.
    DeleteMediaType(pType);
    pType = nullptr;
  }
  pEnum->Release();
  return found;
}
