/*
 * Drives the enhanced video renderer for the base player. CreateVideoRenderer puts the renderer
 * into the graph and obtains its display and mixer controls, on which the other methods depend;
 * without them, sizing and placement fall back to the base class. The native size, corrected for
 * aspect ratio, feeds both the calculated rectangle and the real placement.
 */
#include "playback/CEkDShowEVR.h"

CEkDShowEVR::CEkDShowEVR() : m_pMixerControl(nullptr), m_pDisplayControl(nullptr), m_pMixerBitmap(nullptr) {}

// By the time the base destructor runs, this override is out of reach, so the interfaces held here
// must be released now.
CEkDShowEVR::~CEkDShowEVR() { CEkDShowEVR::Cleanup(); }

void CEkDShowEVR::Cleanup() {
  CEkDShow2::Cleanup();
  kestu::ComRelease(m_pMixerBitmap);
  kestu::ComRelease(m_pMixerControl);
  kestu::ComRelease(m_pDisplayControl);
}

int CEkDShowEVR::CreateVideoRenderer() {
  if (!CEkDShow2::CreateVideoRenderer()) return 0;
  HRESULT hr = CoCreateInstance(CLSID_EnhancedVideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&m_pVideoRenderer));
  if (FAILED(hr) || !m_pVideoRenderer) {
    m_pVideoRenderer = nullptr;
    ReportError(u"Could not create an instance ofthe EVR", FAILED(hr) ? hr : E_FAIL);
    return 0;
  }
  hr = m_pGraphBuilder->AddFilter(m_pVideoRenderer, u"EVR");
  if (FAILED(hr)) {
    ReportError(u"Could not add the EVR to the Graph", hr);
    return 0;
  }
  CheckDirect3D();
  // The renderer hands out its controls as services, not through QueryInterface. A missing service
  // is no failure: the pointer stays null and the methods check for it.
  IMFGetService* pServices = nullptr;
  if (FAILED(m_pVideoRenderer->QueryInterface(IID_IMFGetService, reinterpret_cast<void**>(&pServices))) || !pServices) {
    ReportError(u"Could not get IMFGetService", E_NOINTERFACE);
    return 0;
  }
  if (SUCCEEDED(pServices->GetService(MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                                      reinterpret_cast<void**>(&m_pDisplayControl))) &&
      m_pDisplayControl) {
    m_pDisplayControl->SetVideoWindow(m_hVideoWnd);
    // The aspect ratio is kept by SetVideoPosition through the mixer, not by the renderer.
    m_pDisplayControl->SetAspectRatioMode(MFVideoARMode_None);
  } else {
    m_pDisplayControl = nullptr;
  }
  if (FAILED(pServices->GetService(MR_VIDEO_MIXER_SERVICE, IID_IMFVideoMixerControl, reinterpret_cast<void**>(&m_pMixerControl))))
    m_pMixerControl = nullptr;
  pServices->Release();
  return 1;
}

// Both pointers must be valid. A 720x480 picture shown at 16:9 gives 480.5 * 16 / 9 = 854.2, so
// 854x480; the added half line makes up for the truncation, which would give 853. A zero aspect
// keeps the plain width, and failure yields 0x0.
bool CEkDShowEVR::AspectCorrectedSize(LONGLONG* pWidth, LONGLONG* pHeight) {
  SIZE video{}, aspect{};
  if (!m_pDisplayControl || FAILED(m_pDisplayControl->GetNativeVideoSize(&video, &aspect))) {
    *pWidth = *pHeight = 0;
    return false;
  }
  *pWidth = aspect.cx && aspect.cy ? static_cast<LONGLONG>((video.cy + 0.5) * aspect.cx / aspect.cy) : video.cx;
  *pHeight = video.cy;
  return true;
}

int CEkDShowEVR::CalcVideoRectXywh(RECT* pOut, int x, int y, int width, int height) {
  if (!m_pDisplayControl) return CEkDShow2::CalcVideoRectXywh(pOut, x, y, width, height);
  if (!pOut) return 0;
  LONGLONG vw = 0, vh = 0;
  AspectCorrectedSize(&vw, &vh);
  FitVideoRect(pOut, vw, vh, x, y, width, height);
  return 1;
}

// An empty area succeeds without any change.
int CEkDShowEVR::SetVideoPosition(int x, int y, int width, int height) {
  if (!m_pDisplayControl || !m_pMixerControl) return CEkDShow2::SetVideoPosition(x, y, width, height);
  if (width <= 0 || height <= 0) return 1;
  // The renderer fills the whole area; the mixer's stream rectangle puts the picture inside it.
  const MFVideoNormalizedRect rcSource{0.0f, 0.0f, 1.0f, 1.0f};
  const RECT rcDest{x, y, x + width, y + height};
  if (FAILED(m_pDisplayControl->SetVideoPosition(&rcSource, &rcDest))) return 0;
  LONGLONG vw = 0, vh = 0;
  AspectCorrectedSize(&vw, &vh);
  // Before a video is connected there is no size to fit; the area is already set, so this counts
  // as success.
  if (vw <= 0 || vh <= 0) return 1;
  const PicturePlace place = PlacePicture(vw, vh, x, y, width, height);
  const MFVideoNormalizedRect rcOutput{place.left, place.top, place.right, place.bottom};
  if (FAILED(m_pMixerControl->SetStreamOutputRect(0, &rcOutput))) return 0;
  return m_pBasicVideo && SUCCEEDED(m_pBasicVideo->SetDestinationPosition(place.x, place.y, place.width, place.height)) ? 1 : 0;
}

// Both parameters are ignored, since the renderer repaints the window given to it in
// CreateVideoRenderer.
int CEkDShowEVR::RepaintVideo(HWND, HDC) {
  if (!m_pDisplayControl) return 0;
  m_pDisplayControl->RepaintVideo();
  return 1;
}
