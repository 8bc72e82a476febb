/*
 * Builds a filter graph around one video window and drives playback through the interfaces queried
 * from it. Initialize stores the window and runs BuildGraph, which creates the graph, gathers its
 * interfaces, adds the audio renderer, registers the graph and ends in the virtual
 * CreateVideoRenderer. Transport, position, volume and event calls then work on those shared
 * pointers and give a failure value when the one they need is null. SetVideoRect remembers its
 * area and the picture's native size, and GetPosition uses both to place the picture again when
 * the size changes. Cleanup drops the interfaces, while the running-object table entry is removed
 * separately by RemoveFromRot.
 */
#include "playback/CEkDShow2.h"

#include "platform/base/FormatWide.h"
#include "platform/base/WideText.h"
#include "platform/media/ErrorText.h"
#include "platform/media/RunningObjectTable.h"
#include "platform/sys/ProcessInfo.h"
#include "platform/win/Window.h"

#include <cstdint>
#include <cstring>

namespace {

// The source unit and lines the error reports name, so that reports read the same wherever they are collected.
constexpr char16_t kErrorUnit[] = u".\\EkDShow2";
// ReportError picks between these two by whether a description was found for the result. They are
// fixed values, so moving code in this file does not change the reports.
constexpr int kErrorLineDescribed = 601;
constexpr int kErrorLinePlain = 605;

// QueryInterface adds a reference for each interface it hands out, so whatever is obtained here
// has to be released in Cleanup. An interface the graph lacks becomes null rather than an error,
// and the methods that use it test for that.
template <typename T>
void Obtain(IUnknown* pGraph, const IID& iid, T** ppOut) {
  *ppOut = nullptr;
  if (FAILED(pGraph->QueryInterface(iid, reinterpret_cast<void**>(ppOut)))) *ppOut = nullptr;
}

}  // namespace

// Pointers start as null and the cookie as kRotNotRegistered because Cleanup and RemoveFromRot run
// at the start of BuildGraph, before anything has been made.
CEkDShow2::CEkDShow2()
    : m_dwRotCookie(kRotNotRegistered),
      m_szLastError{},
      m_iMixerStreams(kMixerStreamCount),
      m_hVideoWnd(nullptr),
      m_pSources{},
      m_pAudioRenderer(nullptr),
      m_pD3D(nullptr),
      m_pD3DDevice(nullptr),
      m_pGraph(nullptr),
      m_pGraphBuilder(nullptr),
      m_pFilterGraph(nullptr),
      m_pFilterGraph2(nullptr),
      m_pMediaControl(nullptr),
      m_pMediaEvent(nullptr),
      m_pMediaEventEx(nullptr),
      m_pMediaSeeking(nullptr),
      m_pVideoRenderer(nullptr),
      m_pBasicVideo(nullptr),
      m_pBasicAudio(nullptr),
      m_pVideoWindow(nullptr),
      m_bSeekable(false),
      m_bSeekingUnanswered(false),
      m_iTimeFormat(0),
      m_llDuration(0),
      m_rcVideoArea{},
      m_szPlacedVideo{} {}

// A virtual call in a destructor no longer reaches a derived class; the qualified name makes plain
// that this class's own Cleanup runs.
CEkDShow2::~CEkDShow2() {
  // The derived players have released their own interfaces already; the registration would otherwise keep
  // the graph alive after its player is gone.
  CEkDShow2::Cleanup();
  RemoveFromRot();
}

void CEkDShow2::Cleanup() {
  // Notifications are turned off first, so the graph stops posting to the video window while it is
  // taken apart.
  if (m_pMediaEventEx) m_pMediaEventEx->SetNotifyWindow(0, WM_GRAPHEVENT, 0);
  for (IBaseFilter*& pSource : m_pSources) kestu::ComRelease(pSource);
  kestu::ComRelease(m_pAudioRenderer);
  kestu::ComRelease(m_pVideoRenderer);
  // The renderer's window is hidden and detached from its message drain and owner before its
  // interface goes; otherwise it could stay on screen or keep sending messages to a window that no
  // longer expects them.
  if (m_pVideoWindow) {
    m_pVideoWindow->put_Visible(OAFALSE);
    m_pVideoWindow->put_MessageDrain(0);
    m_pVideoWindow->put_Owner(0);
    kestu::ComRelease(m_pVideoWindow);
  }
  kestu::ComRelease(m_pBasicAudio);
  kestu::ComRelease(m_pBasicVideo);
  kestu::ComRelease(m_pGraphBuilder);
  kestu::ComRelease(m_pFilterGraph);
  kestu::ComRelease(m_pFilterGraph2);
  kestu::ComRelease(m_pMediaControl);
  kestu::ComRelease(m_pMediaEvent);
  kestu::ComRelease(m_pMediaEventEx);
  kestu::ComRelease(m_pMediaSeeking);
  kestu::ComRelease(m_pGraph);
  kestu::ComRelease(m_pD3DDevice);
  kestu::ComRelease(m_pD3D);
}

// BuildGraph returns this result as its own, so a 0 from here or from an override makes Initialize
// drop the whole graph.
int CEkDShow2::CreateVideoRenderer() {
  if (!m_hVideoWnd) {
    ReportError(u"Could not operate without a Window", E_FAIL);
    return 0;
  }
  if (!m_pGraphBuilder) {
    ReportError(u"Could not build the VMR, the graph isn't valid", E_FAIL);
    return 0;
  }
  return 1;
}

void CEkDShow2::ReportError(const WCHAR* pszWhat, HRESULT hr) {
  WCHAR description[MAX_ERROR_TEXT_LEN] = {};
  const bool described = AMGetErrorText(hr, description, MAX_ERROR_TEXT_LEN) > 0;
  std::u16string text = kestu::FormatWideString("[ERROR in ");
  text += kErrorUnit;
  text += kestu::FormatWideString(", line %d] ", described ? kErrorLineDescribed : kErrorLinePlain);
  text += pszWhat ? pszWhat : u"";
  text += kestu::FormatWideString(" : COM Error 0x%x", static_cast<unsigned>(hr));
  if (described) {
    text += u", ";
    text += description;
  }
  kestu::WideCopy(m_szLastError, kLastErrorCapacity, text);
}

int CEkDShow2::Initialize(HWND hWnd, UINT, LONG_PTR, LONG_PTR) {
  if (!hWnd || !IsWindow(hWnd)) {
    ReportError(u"The window handle is invalid", E_INVALIDARG);
    return 0;
  }
  // Stored before the graph is built, because BuildGraph sends notifications to this window and
  // CreateVideoRenderer refuses to work without it. When a graph already exists, the handle is all
  // that changes.
  m_hVideoWnd = hWnd;
  if (m_pGraphBuilder) return 1;
  if (BuildGraph()) return 1;
  Cleanup();
  return 0;
}

// Starts from an empty state, so a leftover graph and its table entry are gone before new pointers
// overwrite the old ones. The interface queries are not checked one by one; a missing graph
// builder is caught at the end by CreateVideoRenderer.
int CEkDShow2::BuildGraph() {
  Cleanup();
  RemoveFromRot();
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IUnknown, reinterpret_cast<void**>(&m_pGraph));
  if (FAILED(hr) || !m_pGraph) {
    m_pGraph = nullptr;
    ReportError(u"Could not build the graph", FAILED(hr) ? hr : E_FAIL);
    return 0;
  }
  Obtain(m_pGraph, IID_IGraphBuilder, &m_pGraphBuilder);
  Obtain(m_pGraph, IID_IFilterGraph, &m_pFilterGraph);
  Obtain(m_pGraph, IID_IFilterGraph2, &m_pFilterGraph2);
  Obtain(m_pGraph, IID_IMediaControl, &m_pMediaControl);
  Obtain(m_pGraph, IID_IMediaEvent, &m_pMediaEvent);
  Obtain(m_pGraph, IID_IMediaEventEx, &m_pMediaEventEx);
  Obtain(m_pGraph, IID_IMediaSeeking, &m_pMediaSeeking);
  Obtain(m_pGraph, IID_IBasicVideo, &m_pBasicVideo);
  Obtain(m_pGraph, IID_IBasicAudio, &m_pBasicAudio);
  Obtain(m_pGraph, IID_IVideoWindow, &m_pVideoWindow);
  if (m_pMediaEventEx) {
    // Flags of 0 switch notification on. WM_GRAPHEVENT then only signals that events are waiting;
    // GetNextEvent fetches them.
    m_pMediaEventEx->SetNotifyFlags(0);
    m_pMediaEventEx->SetNotifyWindow(reinterpret_cast<OAHWND>(m_hVideoWnd), WM_GRAPHEVENT, 0);
  }
  // A failure here leaves its error text but does not stop the build, so the player can exist with
  // a null audio renderer.
  AddAudioRenderer();
  AddToRot(m_pGraph);
  return CreateVideoRenderer();
}

// The creation reference passes to m_pAudioRenderer only after the filter has joined the graph; on
// any failure it is released here and the member stays as it was.
void CEkDShow2::AddAudioRenderer() {
  IBaseFilter* pRenderer = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&pRenderer));
  if (SUCCEEDED(hr) && pRenderer && m_pGraphBuilder) hr = m_pGraphBuilder->AddFilter(pRenderer, u"DirectSound");
  if (FAILED(hr) || !pRenderer || !m_pGraphBuilder) {
    if (pRenderer) pRenderer->Release();
    ReportError(u"Could not add the DirectSoundRenderer", FAILED(hr) ? hr : E_FAIL);
    return;
  }
  m_pAudioRenderer = pRenderer;
}

// Registers the graph under a name made of the low 32 bits of its address and the process id, both
// as eight hex digits: process 1234 gives "pid 000004d2". The cookie that Register fills in is
// what RemoveFromRot needs to revoke the entry. BuildGraph ignores the result, since playback does
// not depend on the registration.
HRESULT CEkDShow2::AddToRot(IUnknown* pGraph) {
  if (!pGraph) return E_INVALIDARG;
  IRunningObjectTable* pTable = nullptr;
  if (FAILED(GetRunningObjectTable(0, &pTable)) || !pTable) return E_FAIL;
  const auto address = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pGraph));
  std::u16string name = kestu::FormatWideString("FilterGraph %08x pid %08x", address, static_cast<unsigned>(GetCurrentProcessId()));
  IMoniker* pMoniker = nullptr;
  HRESULT hr = CreateItemMoniker(u"!", name.c_str(), &pMoniker);
  if (SUCCEEDED(hr)) {
    hr = pTable->Register(0, pGraph, pMoniker, &m_dwRotCookie);
    pMoniker->Release();
  }
  pTable->Release();
  return hr;
}

// Can be called repeatedly: without a registration it returns at once. If the table cannot be
// reached the cookie is kept, so a later call can still revoke the entry.
void CEkDShow2::RemoveFromRot() {
  if (m_dwRotCookie == kRotNotRegistered) return;
  IRunningObjectTable* pTable = nullptr;
  if (FAILED(GetRunningObjectTable(0, &pTable)) || !pTable) return;
  pTable->Revoke(m_dwRotCookie);
  pTable->Release();
  m_dwRotCookie = kRotNotRegistered;
}

int CEkDShow2::CheckDirect3D() {
  m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!m_pD3D) {
    ReportError(u"Cannot initialize Direct3D", E_FAIL);
    return 0;
  }
  D3DDISPLAYMODE mode{};
  HRESULT hr = m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  if (FAILED(hr)) {
    ReportError(u"Cannot get display adaptater infos from Direct3d", hr);
    return 0;
  }
  D3DPRESENT_PARAMETERS parameters{};
  // A windowed device takes the desktop's current pixel format; the back buffer size is left at 0,
  // which means the size of the window's client area.
  parameters.BackBufferFormat = mode.Format;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = m_hVideoWnd;
  parameters.Windowed = TRUE;
  kestu::ComRelease(m_pD3DDevice);
  hr = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                            &m_pD3DDevice);
  // A failed device is reported but does not change the result, so m_pD3DDevice can be null after
  // a return of 1.
  if (FAILED(hr)) ReportError(u"Cannot create the Direct3d device", hr);
  return 1;
}

// Returns 1 once the graph has been asked to run; the graph's own answer is not passed on. Stop
// and Pause work the same way, so use IsRunning or IsPaused to learn the actual state.
int CEkDShow2::Run() {
  if (!m_pMediaControl) {
    ReportError(u"Can't play, no graph", E_FAIL);
    return 0;
  }
  m_pMediaControl->Run();
  return 1;
}

int CEkDShow2::Stop() {
  if (!m_pMediaControl) {
    ReportError(u"Can't stop, no graph", E_FAIL);
    return 0;
  }
  m_pMediaControl->Stop();
  return 1;
}

int CEkDShow2::Pause() {
  if (!m_pMediaControl) {
    ReportError(u"Can't stop, no graph", E_FAIL);
    return 0;
  }
  m_pMediaControl->Pause();
  return 1;
}

// GetState waits at most 10 ms for a state change in progress, which keeps the user-interface
// thread responsive.
bool CEkDShow2::IsPaused() {
  OAFilterState state = State_Stopped;
  return m_pMediaControl && SUCCEEDED(m_pMediaControl->GetState(10, &state)) && state == State_Paused;
}

bool CEkDShow2::IsRunning() {
  OAFilterState state = State_Stopped;
  return m_pMediaControl && SUCCEEDED(m_pMediaControl->GetState(10, &state)) && state == State_Running;
}

LONGLONG CEkDShow2::GetPosition() {
  // The movie player asks for the position several times a second: that is when a picture whose size came
  // with its first frames gets its place.
  FollowVideoSize();
  AskSeekingAgain();
  if (!m_pMediaSeeking || !m_bSeekable) return 0;
  // The format is remembered once accepted, so later calls skip the request; after a refusal the
  // next call tries again.
  if (m_iTimeFormat != 1 && SUCCEEDED(m_pMediaSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME))) m_iTimeFormat = 1;
  LONGLONG position = 0;
  if (FAILED(m_pMediaSeeking->GetCurrentPosition(&position))) return 0;
  return position;
}

bool CEkDShow2::SetPosition(LONGLONG position) {
  AskSeekingAgain();
  if (!m_pMediaSeeking || !m_bSeekable) return false;
  if (m_iTimeFormat != 1 && SUCCEEDED(m_pMediaSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME))) m_iTimeFormat = 1;
  LONGLONG current = position;
  // To the asked time, not to the key frame before it: in a phone's clip that can be ten seconds earlier.
  return SUCCEEDED(m_pMediaSeeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
}

bool CEkDShow2::SetVolume(LONG volume) { return m_pBasicAudio && SUCCEEDED(m_pBasicAudio->put_Volume(volume)); }

// The timeout of 0 makes this return at once when the queue is empty. The event's parameters are
// freed before they are handed out, so callers may use them only as plain numbers, not as pointers
// to data. Several events can be waiting at once, so call it until it returns 0.
LONG CEkDShow2::GetNextEvent(LONG_PTR* pParam1, LONG_PTR* pParam2) {
  LONG_PTR param1 = 0, param2 = 0;
  LONG code = 0;
  if (m_pMediaEventEx && SUCCEEDED(m_pMediaEventEx->GetEvent(&code, &param1, &param2, 0)))
    m_pMediaEventEx->FreeEventParams(code, param1, param2);
  else
    code = param1 = param2 = 0;
  if (pParam1) *pParam1 = param1;
  if (pParam2) *pParam2 = param2;
  return code;
}

int CEkDShow2::Reset() {
  if (m_pMediaControl) m_pMediaControl->Stop();
  try {
    Cleanup();
  } catch (...) {
    ReportError(u"Can't reset graph, we have serious bugs...", E_FAIL);
    return 0;
  }
  RemoveFromRot();
  return 1;
}

IBaseFilter* CEkDShow2::GetSourceFilter(int slot) const {
  return slot >= 0 && slot < kSourceSlotCount ? m_pSources[slot] : nullptr;
}

// Scales the picture to the full height (sw) and to the full width (sh) and uses whichever leaves
// room. 1920x1080 in 800x600 at 0,0 gives sw 1066, too wide, and sh 450, so top is 75 and bottom
// 525. An unknown native size gives the whole area. The 64-bit arithmetic keeps the products from
// overflowing.
void CEkDShow2::FitVideoRect(RECT* pOut, LONGLONG vw, LONGLONG vh, int x, int y, int width, int height) {
  *pOut = RECT{x, y, width, height};
  if (vw <= 0 || vh <= 0) return;
  const LONGLONG sw = vw * height / vh;
  const LONGLONG sh = vh * width / vw;
  if (sw < width) {
    pOut->left = static_cast<LONG>(width / 2 - sw / 2);
    pOut->right = static_cast<LONG>(pOut->left + sw);
  } else if (sh < height) {
    pOut->top = static_cast<LONG>(height / 2 - sh / 2);
    pOut->bottom = static_cast<LONG>(pOut->top + sh);
  }
}

// Same fit as FitVideoRect, given both as fractions and as pixels. The fractions are cut to whole
// percents: 1920x1080 in 800x600 gives top 0.12 and bottom 0.87, beside the exact y of 75 and
// height of 450. The native and area sizes serve as divisors and must not be 0.
CEkDShow2::PicturePlace CEkDShow2::PlacePicture(LONGLONG vw, LONGLONG vh, int x, int y, int width, int height) {
  auto percent = [](LONGLONG value, LONGLONG extent) { return static_cast<float>(value * 100 / extent) / 100.0f; };
  const LONGLONG sw = vw * height / vh;
  const LONGLONG sh = vh * width / vw;
  if (sw < width) {
    const LONGLONG off = width / 2 - sw / 2;
    return PicturePlace{percent(off, width), percent(y, height), percent(off + sw, width), 1.0f, static_cast<LONG>(off), y,
                        static_cast<LONG>(sw), height};
  }
  if (sh < height) {
    const LONGLONG off = height / 2 - sh / 2;
    return PicturePlace{percent(x, width), percent(off, height), 1.0f, percent(off + sh, height), x, static_cast<LONG>(off),
                        width, static_cast<LONG>(sh)};
  }
  return PicturePlace{percent(x, width), percent(y, height), 1.0f, 1.0f, x, y, width, height};
}

int CEkDShow2::CalcVideoRect(RECT* pOut, const RECT& rcArea) {
  return CalcVideoRectXywh(pOut, rcArea.left, rcArea.top, rcArea.right - rcArea.left, rcArea.bottom - rcArea.top);
}

// Without a known native size the output is still filled, with the whole area; the result only
// tells whether the graph has a basic video interface.
int CEkDShow2::CalcVideoRectXywh(RECT* pOut, int x, int y, int width, int height) {
  if (!pOut) return 0;
  LONG vw = 0, vh = 0;
  if (!m_pBasicVideo || FAILED(m_pBasicVideo->GetVideoSize(&vw, &vh))) vw = vh = 0;
  FitVideoRect(pOut, vw, vh, x, y, width, height);
  return m_pBasicVideo ? 1 : 0;
}

int CEkDShow2::SetVideoRect(const RECT& rcArea) {
  m_rcVideoArea = rcArea;
  LONG vw = 0, vh = 0;
  if (!m_pBasicVideo || FAILED(m_pBasicVideo->GetVideoSize(&vw, &vh))) vw = vh = 0;
  // An unknown size is recorded as 0 x 0, so the first real size FollowVideoSize sees differs from
  // it and causes a new placement. It is recorded whether or not the placement succeeds.
  m_szPlacedVideo = SIZE{vw, vh};
  return SetVideoPosition(rcArea.left, rcArea.top, rcArea.right - rcArea.left, rcArea.bottom - rcArea.top);
}

// Does nothing until SetVideoRect has given a non-empty area and the renderer knows a size. If 0 x
// 0 was recorded and the renderer now reports 640 x 480, SetVideoRect runs again and records that
// size, so the next call finds no difference and stops.
void CEkDShow2::FollowVideoSize() {
  if (!m_pBasicVideo || m_rcVideoArea.right <= m_rcVideoArea.left || m_rcVideoArea.bottom <= m_rcVideoArea.top) return;
  LONG vw = 0, vh = 0;
  if (FAILED(m_pBasicVideo->GetVideoSize(&vw, &vh)) || vw <= 0 || vh <= 0) return;
  if (vw == m_szPlacedVideo.cx && vh == m_szPlacedVideo.cy) return;
  SetVideoRect(m_rcVideoArea);
}

int CEkDShow2::SetVideoPosition(int x, int y, int width, int height) {
  // The windowed form: the renderer's window covers the area, the picture sits fitted inside it.
  if (!m_pVideoWindow || !m_pBasicVideo) return 0;
  // An empty area counts as success and leaves the window where it was.
  if (width <= 0 || height <= 0) return 1;
  // The owner comes first, because an owned video window is positioned relative to its owner's
  // client area.
  m_pVideoWindow->put_Owner(reinterpret_cast<OAHWND>(m_hVideoWnd));
  if (FAILED(m_pVideoWindow->SetWindowPosition(x, y, width, height))) return 0;
  RECT rcPicture{};
  // The origin is 0,0 since the destination is relative to the renderer's window, which already
  // lies at x,y. With that origin, right minus left and bottom minus top are the picture's true
  // width and height.
  CalcVideoRectXywh(&rcPicture, 0, 0, width, height);
  return SUCCEEDED(m_pBasicVideo->SetDestinationPosition(rcPicture.left, rcPicture.top, rcPicture.right - rcPicture.left,
                                                         rcPicture.bottom - rcPicture.top))
             ? 1
             : 0;
}

// The windowed renderer paints its own window, so nothing is drawn here and 0 tells the caller so.
int CEkDShow2::RepaintVideo(HWND, HDC) { return 0; }

HRESULT CEkDShow2::DrawOverlayText(HDC, const RECT&, int, const WCHAR*, HFONT, COLORREF, COLORREF, float) { return E_FAIL; }

void CEkDShow2::RefreshOverlayColorKey() {}
