#pragma once
// The windowless video renderers: frames arrive on GStreamer's thread through appsink, wait as "newest
// wins", and are drawn on the user-interface thread into the clipping window's surface. The mixing
// renderer 9 also blends the mixer's alpha bitmap; the enhanced renderer answers through its services.

#include "platform/media/GstFilter.h"
#include "platform/media/VideoPresenter.h"
#include "platform/media/VideoRendererApi.h"

#include <gst/app/gstappsink.h>

#include <atomic>
#include <memory>

namespace kestu {

class CVideoRenderer final : public CGstFilter,
                             public IVMRFilterConfig9,
                             public IVMRWindowlessControl9,
                             public IVMRMixerControl9,
                             public IVMRMixerBitmap9,
                             public IVMRMonitorConfig9,
                             public IMFGetService,
                             public IMFVideoDisplayControl,
                             public IMFVideoMixerControl {
 public:
  static CVideoRenderer* Create(const ClassRow& row);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return CGstFilter::AddRef(); }
  ULONG Release() override { return CGstFilter::Release(); }

  // IVMRFilterConfig9
  HRESULT SetNumberOfStreams(DWORD streams) override;
  HRESULT GetNumberOfStreams(DWORD* streams) override;
  HRESULT SetRenderingMode(DWORD mode) override;
  HRESULT GetRenderingMode(DWORD* mode) override;
  // IVMRWindowlessControl9
  HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight) override;
  HRESULT SetVideoPosition(const RECT* source, const RECT* dest) override;
  HRESULT GetVideoPosition(RECT* source, RECT* dest) override;
  HRESULT SetAspectRatioMode(DWORD mode) override;
  HRESULT GetAspectRatioMode(DWORD* mode) override;
  HRESULT SetVideoClippingWindow(HWND hwnd) override;
  HRESULT RepaintVideo(HWND hwnd, HDC hdc) override;
  HRESULT DisplayModeChanged() override;
  HRESULT SetBorderColor(COLORREF color) override;
  // IVMRMixerControl9
  HRESULT SetAlpha(DWORD stream, float alpha) override;
  HRESULT GetAlpha(DWORD stream, float* alpha) override;
  HRESULT SetOutputRect(DWORD stream, const VMR9NormalizedRect* rect) override;
  HRESULT GetOutputRect(DWORD stream, VMR9NormalizedRect* rect) override;
  HRESULT SetBackgroundClr(COLORREF color) override;
  HRESULT GetBackgroundClr(COLORREF* color) override;
  // IVMRMixerBitmap9
  HRESULT SetAlphaBitmap(const VMR9AlphaBitmap* bitmap) override;
  HRESULT UpdateAlphaBitmapParameters(const VMR9AlphaBitmap* bitmap) override;
  HRESULT GetAlphaBitmapParameters(VMR9AlphaBitmap* bitmap) override;
  // IVMRMonitorConfig9
  HRESULT SetMonitor(UINT device) override;
  HRESULT GetMonitor(UINT* device) override;
  // IMFGetService
  HRESULT GetService(REFGUID service, REFIID riid, void** ppv) override;
  // IMFVideoDisplayControl
  HRESULT GetNativeVideoSize(SIZE* video, SIZE* aspectRatio) override;
  HRESULT SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* dest) override;
  HRESULT GetVideoPosition(MFVideoNormalizedRect* source, RECT* dest) override;
  HRESULT SetVideoWindow(HWND hwnd) override;
  HRESULT GetVideoWindow(HWND* hwnd) override;
  HRESULT RepaintVideo() override;
  // IMFVideoMixerControl
  HRESULT SetStreamZOrder(DWORD stream, DWORD z) override;
  HRESULT GetStreamZOrder(DWORD stream, DWORD* z) override;
  HRESULT SetStreamOutputRect(DWORD stream, const MFVideoNormalizedRect* rect) override;
  HRESULT GetStreamOutputRect(DWORD stream, MFVideoNormalizedRect* rect) override;

  // For the graph's IBasicVideo and IVideoWindow. The destination is the video rectangle in the clipping
  // window (the windowless control's, or the windowed form's window position); the picture destination is
  // IBasicVideo's: where the picture goes inside that rectangle.
  HRESULT NativeSize(LONG* width, LONG* height);
  void SetDestination(const RECT& rect);
  RECT Destination();
  void SetPictureDestination(const RECT& rect);
  // The picture destination as set, else the whole video rectangle (relative to it).
  RECT PictureDestination();
  // The windowless forms place the picture through the mixer's output rectangle, not IBasicVideo.
  bool Windowless() const;
  void SetClippingWindow(HWND hwnd);
  HWND ClippingWindow() const { return m_hwndClip; }
  void SetVisible(bool visible);
  bool Visible() const { return m_bVisible; }
  // UI thread: draws the newest frame now, black bars and all.
  void DrawNow() { Draw(true); }

 private:
  CVideoRenderer(const ClassRow& row, GstElement* bin, GstElement* sink, GstElement* fit);
  static GstCaps* FitCaps(SIZE size);
  static GstPadProbeReturn OnInputEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);
  // Asks the converter for frames at the size of the picture's place, when that changed.
  void FitScaling();
  ~CVideoRenderer() override;
  static GstFlowReturn OnSample(GstAppSink* sink, gpointer self);
  static GstFlowReturn OnPreroll(GstAppSink* sink, gpointer self);
  void Offer(GstSample* sample);
  // A new frame only needs its picture drawn when the bars around it are still the ones last drawn.
  void Draw(bool whole);
  // The picture size: from frames once they come, before that from the caps upstream (a splitter knows it).
  bool PictureSize(SIZE* size, SIZE* aspect);

  GstElement* m_pSink;                   // the appsink inside the bin (owned by the bin)
  GstElement* m_pFit;                    // caps filter giving the converter the drawn size (owned by the bin)
  GstPad* m_pInput = nullptr;            // the scaler's input (after the turn upright), watched for the native caps (owned ref)
  gulong m_probe = 0;                    // that watch
  SIZE m_fitted{0, 0};                   // size asked of the converter, 0 x 0 for the frame's own
  CVideoPresenter m_presenter;           // frames and overlay
  std::shared_ptr<int> m_pAlive;         // wake-ups posted to the UI thread hold a weak copy; gone with the renderer
  std::atomic<bool> m_bWakePosted{false};  // a draw is already queued for the UI thread
  HWND m_hwndClip = nullptr;             // window the picture is drawn into
  const void* m_pBarsSurface = nullptr;  // surface on which the bars were last drawn (compared only; UI thread)
  RECT m_rcBarsDest{0, 0, 0, 0};         // video rectangle and picture place of that drawing
  RECT m_rcBarsPlace{0, 0, 0, 0};
  bool m_bPictureShown = false;          // a frame has been drawn (logged once)
  bool m_bVisible = true;                // IVideoWindow visibility
  bool m_bDestSet = false;               // m_rcDest was given; otherwise the client area
  RECT m_rcDest{0, 0, 0, 0};             // video rectangle in the window's client area
  bool m_bPictureDestSet = false;        // m_rcPictureDest was given through IBasicVideo
  RECT m_rcPictureDest{0, 0, 0, 0};      // picture inside the video rectangle, relative to its top left
  VMR9NormalizedRect m_rcOutput{0, 0, 1, 1};  // picture place inside the video rectangle (mixer stream 0)
  DWORD m_dwAspectMode = 0;              // aspect-ratio mode as set (placement is done by the caller)
  DWORD m_dwRenderingMode = VMR9Mode_Windowed;  // mixing renderer's mode
  DWORD m_dwStreams = 1;                 // mixer input streams
  COLORREF m_crBorder = 0;               // border colour as set
  COLORREF m_crBackground = 0;           // mixer background as set
  float m_fStreamAlpha = 1.0f;           // stream 0 alpha as set
  VMR9AlphaBitmap m_alphaBitmap{};       // last alpha-bitmap parameters (hdc cleared after the copy)
  bool m_bAlphaBitmap = false;           // an alpha bitmap is in force
};

}  // namespace kestu
