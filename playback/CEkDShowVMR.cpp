/*
 * Drives the mixing renderer 9 for the base player and blends subtitles over its picture.
 * CreateVideoRenderer sets windowless mode and then collects the control interfaces, each of which
 * may be missing, so the methods test the one they need. Placement sets the renderer's area first
 * and the picture inside it second. Subtitles go from the shared overlay surface to the mixer as a
 * colour-keyed bitmap.
 */
#include "playback/CEkDShowVMR.h"

#include "platform/win/Screen.h"
#include "platform/win/Styles.h"
#include "playback/CEkOverlaySurface.h"

namespace {

// The interface id must belong to T, as the cast hides a mismatch. A successful query adds a
// reference, which Cleanup releases; a failed one leaves null.
template <typename T>
void QueryRenderer(IBaseFilter* pRenderer, const IID& iid, T** ppOut) {
  *ppOut = nullptr;
  if (FAILED(pRenderer->QueryInterface(iid, reinterpret_cast<void**>(ppOut)))) *ppOut = nullptr;
}

}  // namespace

CEkDShowVMR::CEkDShowVMR()
    : m_pFilterConfig(nullptr),
      m_pMixerControl(nullptr),
      m_pMonitorConfig(nullptr),
      m_pWindowlessControl(nullptr),
      m_pMixerBitmap(nullptr) {}

CEkDShowVMR::~CEkDShowVMR() { CEkDShowVMR::Cleanup(); }

// The base class also calls this virtually when a load fails, so the renderer's interfaces go
// together with the graph.
void CEkDShowVMR::Cleanup() {
  CEkDShow2::Cleanup();
  kestu::ComRelease(m_pFilterConfig);
  kestu::ComRelease(m_pMixerBitmap);
  kestu::ComRelease(m_pMixerControl);
  kestu::ComRelease(m_pMonitorConfig);
  kestu::ComRelease(m_pWindowlessControl);
}

int CEkDShowVMR::CreateVideoRenderer() {
  if (!CEkDShow2::CreateVideoRenderer()) return 0;
  HRESULT hr = CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&m_pVideoRenderer));
  if (FAILED(hr) || !m_pVideoRenderer) {
    m_pVideoRenderer = nullptr;
    ReportError(u"Could not create an instance ofthe VMR9", FAILED(hr) ? hr : E_FAIL);
    return 0;
  }
  hr = m_pGraphBuilder->AddFilter(m_pVideoRenderer, u"VMR9");
  if (FAILED(hr)) {
    ReportError(u"Could not add the VMR9 to the Graph", hr);
    return 0;
  }
  CheckDirect3D();
  QueryRenderer(m_pVideoRenderer, IID_IVMRFilterConfig9, &m_pFilterConfig);
  // These settings are accepted only while the renderer's pins are unconnected, so they belong
  // here, before a file is rendered.
  if (m_pFilterConfig) {
    // The mode goes first: the stream count fixes the mixer of the mode in force.
    m_pFilterConfig->SetRenderingMode(VMR9Mode_Windowless);
    m_pFilterConfig->SetNumberOfStreams(static_cast<DWORD>(m_iMixerStreams));
  }
  // The windowless control is available only once windowless mode is set, so this query must stay
  // after the configuration above.
  QueryRenderer(m_pVideoRenderer, IID_IVMRWindowlessControl9, &m_pWindowlessControl);
  if (m_pWindowlessControl) {
    m_pWindowlessControl->SetVideoClippingWindow(m_hVideoWnd);
    // The aspect ratio is kept by SetVideoPosition through the mixer, not by the renderer.
    m_pWindowlessControl->SetAspectRatioMode(VMR9ARMode_None);
  }
  QueryRenderer(m_pVideoRenderer, IID_IVMRMixerBitmap9, &m_pMixerBitmap);
  QueryRenderer(m_pVideoRenderer, IID_IVMRMixerControl9, &m_pMixerControl);
  QueryRenderer(m_pVideoRenderer, IID_IVMRMonitorConfig9, &m_pMonitorConfig);
  return 1;
}

int CEkDShowVMR::CalcVideoRectXywh(RECT* pOut, int x, int y, int width, int height) {
  if (!m_pWindowlessControl) return CEkDShow2::CalcVideoRectXywh(pOut, x, y, width, height);
  if (!pOut) return 0;
  LONG vw = 0, vh = 0;
  // The aspect outputs are not requested, so the fit uses the plain pixel size. On failure
  // FitVideoRect receives 0x0.
  if (FAILED(m_pWindowlessControl->GetNativeVideoSize(&vw, &vh, nullptr, nullptr))) vw = vh = 0;
  FitVideoRect(pOut, vw, vh, x, y, width, height);
  return 1;
}

int CEkDShowVMR::SetVideoPosition(int x, int y, int width, int height) {
  if (!m_pWindowlessControl) return CEkDShow2::SetVideoPosition(x, y, width, height);
  if (width <= 0 || height <= 0) return 1;
  LONG vw = 0, vh = 0;
  m_pWindowlessControl->GetNativeVideoSize(&vw, &vh, nullptr, nullptr);
  // The renderer fills the whole area; the mixer's output rectangle puts the picture inside it.
  const RECT rcSource{0, 0, vw, vh};
  const RECT rcDest{x, y, x + width, y + height};
  if (FAILED(m_pWindowlessControl->SetVideoPosition(&rcSource, &rcDest))) return 0;
  if (vw <= 0 || vh <= 0) return 1;
  const PicturePlace place = PlacePicture(vw, vh, x, y, width, height);
  const VMR9NormalizedRect rcOutput{place.left, place.top, place.right, place.bottom};
  // The mixer control is optional here: without it the output rectangle is skipped and IBasicVideo
  // alone decides the result.
  if (m_pMixerControl && FAILED(m_pMixerControl->SetOutputRect(0, &rcOutput))) return 0;
  return m_pBasicVideo && SUCCEEDED(m_pBasicVideo->SetDestinationPosition(place.x, place.y, place.width, place.height)) ? 1 : 0;
}

int CEkDShowVMR::RepaintVideo(HWND hWnd, HDC hDC) {
  if (!m_pWindowlessControl) return 0;
  m_pWindowlessControl->RepaintVideo(hWnd, hDC);
  return 1;
}

// The surface is shared and redrawn on each call, and the text reaches the screen only through the
// mixer. Without a mixer bitmap nothing is drawn.
HRESULT CEkDShowVMR::DrawOverlayText(HDC hDC, const RECT& rcArea, int bottomMargin, const WCHAR* pszText, HFONT hFont,
                                     COLORREF crText, COLORREF crShadow, float alpha) {
  if (!m_pMixerBitmap) return E_FAIL;
  const int width = rcArea.right - rcArea.left, height = rcArea.bottom - rcArea.top;
  // An empty area has no place for the text (and would divide by zero below).
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  // Colour 0 is the transparent key of the bitmap, so pure black text or shadow would vanish; it
  // is replaced by a near black.
  if (crText == 0) crText = kOverlayNearBlack;
  if (crShadow == 0) crShadow = kOverlayNearBlack;
  CEkOverlaySurface& surface = CEkOverlaySurface::Get();
  if (!surface.Ensure(hDC)) return E_OUTOFMEMORY;
  // The rectangle spans the full surface width but only the height of the drawn lines, so the
  // scaling below depends on the text alone.
  const RECT rcText = surface.DrawLines(pszText, hFont, crText, crShadow);

  // The 800-pixel surface is scaled to the area's width; the text is stretched upward by 9/24 of its
  // height on a landscape screen and 18/24 on a portrait one, and sits just above the margin.
  const float textHeight = static_cast<float>(rcText.bottom - rcText.top);
  // Example: text 40 high in a 1600x900 area becomes 80 pixels, so hN is 80 / 900 = 0.089. A
  // margin of 18 gives mN = 0.02 and a bottom edge of 0.97. On a landscape screen the height grows
  // to 0.089 * 33 / 24 = 0.122, which puts the top at about 0.848.
  const float hN = (textHeight * static_cast<float>(width) / kOverlayWidth) / static_cast<float>(height);
  // The margin is at least one pixel, so zero or negative values cannot push the text below the
  // area.
  const float mN = static_cast<float>(bottomMargin >= 1 ? bottomMargin : 1) / static_cast<float>(height);
  const float k = GetSystemMetrics(SM_CXSCREEN) > GetSystemMetrics(SM_CYSCREEN) ? 9.0f : 18.0f;
  VMR9AlphaBitmap bitmap{};
  bitmap.dwFlags = VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey;
  bitmap.hdc = surface.GetDC();
  bitmap.rSrc = rcText;
  bitmap.rDest.left = 0.0f;
  bitmap.rDest.right = 1.0f;
  bitmap.rDest.bottom = 1.0f - (mN + 0.01f);
  bitmap.rDest.top = bitmap.rDest.bottom - hN - hN * k / 24.0f;
  bitmap.fAlpha = alpha;
  bitmap.clrSrcKey = 0;
  bitmap.dwFilterMode = 0;
  return m_pMixerBitmap->SetAlphaBitmap(&bitmap);
}

// The current parameters are read first and only the key is changed, so position and alpha
// survive. The update does not need the image again.
void CEkDShowVMR::RefreshOverlayColorKey() {
  if (!m_pMixerBitmap) return;
  VMR9AlphaBitmap bitmap{};
  m_pMixerBitmap->GetAlphaBitmapParameters(&bitmap);
  bitmap.dwFlags |= VMR9AlphaBitmap_SrcColorKey;
  bitmap.clrSrcKey = 0;
  m_pMixerBitmap->UpdateAlphaBitmapParameters(&bitmap);
}
