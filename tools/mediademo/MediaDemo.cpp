// Plays a media file through the layer's filter graph into a full-screen window, the way the movie player
// does on "XP" systems: DirectSound and a windowless VMR-9 in the graph first, the picture aspect-fitted by
// the mixer's output rectangle, and a subtitle line blended over the video through the mixer bitmap.
// Usage: mediademo [file] [screenshot.png]   (Escape quits; the end of the file quits too.)
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Text.h"
#include "platform/host/Host.h"
#include "platform/media/DShow.h"
#include "platform/media/VideoRendererApi.h"
#include "platform/base/WideText.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

#include <filesystem>
#include <string>

namespace {

IGraphBuilder* g_graph;
IMediaEventEx* g_events;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_GRAPHEVENT: {
      LONG code = 0;
      LONG_PTR p1 = 0, p2 = 0;
      while (g_events->GetEvent(&code, &p1, &p2, 0) == S_OK)
        if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT) PostQuitMessage(code == EC_COMPLETE ? 0 : code);
      return 0;
    }
    case WM_KEYDOWN:
      if (w == VK_ESCAPE) PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(h, m, w, l);
  }
}

template <typename T>
T* Query(IUnknown* object, const IID& iid) {
  T* itf = nullptr;
  object->QueryInterface(iid, reinterpret_cast<void**>(&itf));
  return itf;
}

// Draws a subtitle line on a black (colour-keyed) strip and gives it to the mixer, near the bottom.
void ShowSubtitle(IVMRMixerBitmap9* mixer, const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 800, 60);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font = CreateFont(-40, 0, 0, 0, 700, 0, 0, 0, 1, 0, 0, 0, 0, u"DejaVu Sans");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SIZE extent{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  int x = 400 - extent.cx / 2;
  SetTextColor(dc, RGB(0x25, 0x25, 0x25));
  TextOut(dc, x + 2, 12, text.c_str(), static_cast<int>(text.size()));
  SetTextColor(dc, RGB(255, 255, 255));
  TextOut(dc, x, 10, text.c_str(), static_cast<int>(text.size()));
  VMR9AlphaBitmap params{};
  params.dwFlags = VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey;
  params.hdc = dc;
  params.rSrc = RECT{0, 0, 800, 60};
  params.rDest = VMR9NormalizedRect{0.0f, 0.8f, 1.0f, 0.95f};
  params.fAlpha = 1.0f;
  params.clrSrcKey = 0;
  mixer->SetAlphaBitmap(&params);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace

int main(int argc, char** argv) {
  // Sources take full paths (Windows-style or Linux).
  std::string file = std::filesystem::absolute(argc > 1 ? argv[1] : std::string(KESTU_TEST_DATA) + "/media/clip-h264-aac.mp4");
  kestu::StartHost();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"MediaDemo";
  RegisterClass(&wc);
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HWND hwnd = CreateWindowEx(0, u"MediaDemo", u"mediademo", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);

  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&g_graph));
  if (!g_graph) return 2;
  g_events = Query<IMediaEventEx>(g_graph, IID_IMediaEventEx);
  g_events->SetNotifyWindow(reinterpret_cast<OAHWND>(hwnd), WM_GRAPHEVENT, 0);
  IBaseFilter* sound = nullptr;
  IBaseFilter* vmr = nullptr;
  CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&sound));
  CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&vmr));
  g_graph->AddFilter(sound, u"DirectSound");
  g_graph->AddFilter(vmr, u"VMR9");
  IVMRWindowlessControl9* control = Query<IVMRWindowlessControl9>(vmr, IID_IVMRWindowlessControl9);
  control->SetVideoClippingWindow(hwnd);
  HRESULT hr = g_graph->RenderFile(kestu::Utf8ToWide(file).c_str(), nullptr);
  if (FAILED(hr)) return 3;

  // Aspect fit: the renderer fills the window, the picture goes into the mixer's output rectangle.
  LONG vw = 0, vh = 0;
  control->GetNativeVideoSize(&vw, &vh, nullptr, nullptr);
  RECT whole{0, 0, width, height};
  control->SetVideoPosition(nullptr, &whole);
  IVMRMixerControl9* mixerControl = Query<IVMRMixerControl9>(vmr, IID_IVMRMixerControl9);
  if (vw > 0 && vh > 0) {
    float sw = static_cast<float>(vw) * height / vh;
    VMR9NormalizedRect out{0, 0, 1, 1};
    if (sw < width) out = VMR9NormalizedRect{(width - sw) / 2 / width, 0, (width + sw) / 2 / width, 1};
    mixerControl->SetOutputRect(0, &out);
  }
  IVMRMixerBitmap9* mixer = Query<IVMRMixerBitmap9>(vmr, IID_IVMRMixerBitmap9);
  ShowSubtitle(mixer, u"Subtitles over the video");

  IMediaControl* media = Query<IMediaControl>(g_graph, IID_IMediaControl);
  media->Run();
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (argc > 2) {
    control->RepaintVideo(hwnd, nullptr);
    kestu::SaveScreenPng(argv[2]);
  }
  media->Stop();
  media->Release();
  mixer->Release();
  mixerControl->Release();
  control->Release();
  vmr->Release();
  sound->Release();
  g_events->Release();
  g_graph->Release();
  CoUninitialize();
  return static_cast<int>(msg.wParam);
}
