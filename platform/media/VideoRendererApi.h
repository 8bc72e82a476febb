/*
 * Declares the constants, structures and abstract COM interfaces through which callers configure
 * and query the video renderers. A caller obtains the mixing renderer's interfaces by
 * QueryInterface, but the enhanced renderer's controls by asking IMFGetService for a service. One
 * class implements both sets, so methods with identical signatures share a single body.
 */
#pragma once
// Interfaces of the two windowless video renderers: the mixing renderer 9 and the enhanced renderer.

#include "platform/media/Com.h"

// Mixing renderer 9.
inline constexpr DWORD VMR9Mode_Windowed = 0x1;
inline constexpr DWORD VMR9Mode_Windowless = 0x2;
// SetRenderingMode refuses this value with E_INVALIDARG; only the two modes above are accepted.
inline constexpr DWORD VMR9Mode_Renderless = 0x4;
// These two values equal the enhanced renderer's MFVideoARMode pair, which lets one range check of
// 0 to 1 serve both.
inline constexpr DWORD VMR9ARMode_None = 0;
inline constexpr DWORD VMR9ARMode_LetterBox = 1;

// Holds edges as fractions of the video rectangle, not a position and a size. Over 640 x 480, the
// values 0.25, 0.25, 0.75, 0.75 mean x from 160 to 480 and y from 120 to 360.
struct VMR9NormalizedRect {
  float left;
  float top;
  float right;
  float bottom;
};

// The flags are separate bits that combine: a device-context source with a colour key is 0x2 | 0x8
// = 0xA. Disable is tested first and overrides the others.
inline constexpr DWORD VMR9AlphaBitmap_Disable = 0x1;
inline constexpr DWORD VMR9AlphaBitmap_hDC = 0x2;
inline constexpr DWORD VMR9AlphaBitmap_EntireDDS = 0x4;
inline constexpr DWORD VMR9AlphaBitmap_SrcColorKey = 0x8;
inline constexpr DWORD VMR9AlphaBitmap_SrcRect = 0x10;
inline constexpr DWORD VMR9AlphaBitmap_FilterMode = 0x20;

struct VMR9AlphaBitmap {
  DWORD dwFlags;             // VMR9AlphaBitmap_ bits
  HDC hdc;                   // source device context (with VMR9AlphaBitmap_hDC); its bitmap is copied
  void* pDDS;                // a Direct3D surface source; not supported here
  // Must be non-empty and inside the bitmap whenever one is set, whether or not the SrcRect bit is
  // given.
  RECT rSrc;                 // part of the source bitmap
  VMR9NormalizedRect rDest;  // where it goes, relative to the video rectangle (0..1)
  float fAlpha;              // constant opacity, 0..1
  COLORREF clrSrcKey;        // source pixels of this colour are transparent (with VMR9AlphaBitmap_SrcColorKey)
  DWORD dwFilterMode;        // scaling filter; ignored
};

// As in any COM interface, callers reach methods by their position in the table, so the
// declaration order here and below must not change.
struct IVMRFilterConfig9 : IUnknown {
  virtual HRESULT SetNumberOfStreams(DWORD streams) = 0;
  virtual HRESULT GetNumberOfStreams(DWORD* streams) = 0;
  virtual HRESULT SetRenderingMode(DWORD mode) = 0;
  virtual HRESULT GetRenderingMode(DWORD* mode) = 0;
};

struct IVMRWindowlessControl9 : IUnknown {
  virtual HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight) = 0;
  virtual HRESULT SetVideoPosition(const RECT* source, const RECT* dest) = 0;
  virtual HRESULT GetVideoPosition(RECT* source, RECT* dest) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
  virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;
  virtual HRESULT SetVideoClippingWindow(HWND hwnd) = 0;
  virtual HRESULT RepaintVideo(HWND hwnd, HDC hdc) = 0;
  virtual HRESULT DisplayModeChanged() = 0;
  virtual HRESULT SetBorderColor(COLORREF color) = 0;
};

// Stream numbers start at 0 and must be below the count given to SetNumberOfStreams, which starts
// at 1.
struct IVMRMixerControl9 : IUnknown {
  virtual HRESULT SetAlpha(DWORD stream, float alpha) = 0;
  virtual HRESULT GetAlpha(DWORD stream, float* alpha) = 0;
  virtual HRESULT SetOutputRect(DWORD stream, const VMR9NormalizedRect* rect) = 0;
  virtual HRESULT GetOutputRect(DWORD stream, VMR9NormalizedRect* rect) = 0;
  virtual HRESULT SetBackgroundClr(COLORREF color) = 0;
  virtual HRESULT GetBackgroundClr(COLORREF* color) = 0;
};

// Set supplies the pixels and must succeed before Update can change opacity, colour key or
// position.
struct IVMRMixerBitmap9 : IUnknown {
  virtual HRESULT SetAlphaBitmap(const VMR9AlphaBitmap* bitmap) = 0;
  virtual HRESULT UpdateAlphaBitmapParameters(const VMR9AlphaBitmap* bitmap) = 0;
  virtual HRESULT GetAlphaBitmapParameters(VMR9AlphaBitmap* bitmap) = 0;
};

struct IVMRMonitorConfig9 : IUnknown {
  virtual HRESULT SetMonitor(UINT device) = 0;
  virtual HRESULT GetMonitor(UINT* device) = 0;
};

// Enhanced renderer.
inline constexpr DWORD MFVideoARMode_None = 0;
inline constexpr DWORD MFVideoARMode_PreservePicture = 1;

// Has the same fields as VMR9NormalizedRect but is a separate type, which keeps the two
// SetVideoPosition overloads apart.
struct MFVideoNormalizedRect {
  float left;
  float top;
  float right;
  float bottom;
};

// The gateway to the two interfaces below; each is handed out only under its own service
// identifier.
struct IMFGetService : IUnknown {
  virtual HRESULT GetService(REFGUID service, REFIID riid, void** ppv) = 0;
};

struct IMFVideoDisplayControl : IUnknown {
  // The picture size and its display aspect ratio (from the pixel aspect ratio).
  virtual HRESULT GetNativeVideoSize(SIZE* video, SIZE* aspectRatio) = 0;
  virtual HRESULT SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* dest) = 0;
  virtual HRESULT GetVideoPosition(MFVideoNormalizedRect* source, RECT* dest) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
  virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;
  virtual HRESULT SetVideoWindow(HWND hwnd) = 0;
  virtual HRESULT GetVideoWindow(HWND* hwnd) = 0;
  virtual HRESULT RepaintVideo() = 0;
};

// Here the renderer accepts only stream 0, unlike the mixing renderer's configurable count.
struct IMFVideoMixerControl : IUnknown {
  virtual HRESULT SetStreamZOrder(DWORD stream, DWORD z) = 0;
  virtual HRESULT GetStreamZOrder(DWORD stream, DWORD* z) = 0;
  virtual HRESULT SetStreamOutputRect(DWORD stream, const MFVideoNormalizedRect* rect) = 0;
  virtual HRESULT GetStreamOutputRect(DWORD stream, MFVideoNormalizedRect* rect) = 0;
};

// The literals exceed the positive range of a signed 32-bit HRESULT, hence the casts; the set top
// bit makes them negative, which is what FAILED tests.
inline constexpr HRESULT MF_E_INVALIDREQUEST = static_cast<HRESULT>(0xC00D36B2u);
inline constexpr HRESULT MF_E_UNSUPPORTED_SERVICE = static_cast<HRESULT>(0xC00D36BAu);
inline constexpr HRESULT VFW_E_NOT_CONNECTED_VMR = static_cast<HRESULT>(0x80040209u);
