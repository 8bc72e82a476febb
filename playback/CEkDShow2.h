#pragma once
// The filter-graph player: one graph that plays one media file into one video window. The graph is built
// with its renderers already in it (the audio renderer here, a windowless video renderer in the derived
// players), a file is loaded through a chosen or found source and rendered onto those renderers only, and
// the player offers transport, seeking, volume, graph events and the placement of the picture.
// Every operation runs on the user-interface thread and reports with plain integers; a failure leaves its
// description as the last-error text.

#include "platform/base/Types.h"
#include "platform/media/DShow.h"
#include "platform/media/Direct3D9.h"

inline constexpr int kSourceSlotCount = 10;
inline constexpr int kLastErrorCapacity = 512;
inline constexpr int kMixerStreamCount = 4;
inline constexpr DWORD kRotNotRegistered = 0xFFFFFFFF;
// How long a position or length call waits for a graph on its way to pause or run before it asks again
// whether the file can be positioned.
inline constexpr LONG kSeekingAnswerWaitMs = 500;

class CEkDShow2 {
 public:
  CEkDShow2();
  virtual ~CEkDShow2();
  CEkDShow2(const CEkDShow2&) = delete;
  CEkDShow2& operator=(const CEkDShow2&) = delete;

  // Releases the graph and everything obtained from it; the video window is kept.
  virtual void Cleanup();
  // Puts the video renderer into the graph; here only the checks, the derived players add one.
  virtual int CreateVideoRenderer();
  // The picture rectangle, aspect kept, for an area; right and bottom are the area's width and height.
  virtual int CalcVideoRect(RECT* pOut, const RECT& rcArea);
  virtual int CalcVideoRectXywh(RECT* pOut, int x, int y, int width, int height);
  // Places the video in an area of the video window; the picture is placed again there when its native size
  // changes later (turned upright by its orientation, or first known only from its frames).
  virtual int SetVideoRect(const RECT& rcArea);
  virtual int SetVideoPosition(int x, int y, int width, int height);
  virtual int RepaintVideo(HWND hWnd, HDC hDC);
  // Draws a subtitle over the picture; E_FAIL where the renderer has no overlay.
  virtual HRESULT DrawOverlayText(HDC hDC, const RECT& rcArea, int bottomMargin, const WCHAR* pszText, HFONT hFont,
                                  COLORREF crText, COLORREF crShadow, float alpha);
  virtual void RefreshOverlayColorKey();

  // Stores the window and builds the graph unless one exists. The message id and the two further values
  // are accepted for the caller's convenience and ignored: notifications are always WM_GRAPHEVENT.
  int Initialize(HWND hWnd, UINT message = WM_GRAPHEVENT, LONG_PTR param1 = 0, LONG_PTR param2 = 0);
  // Loads a file through the given source (or one the graph finds, into the slot) and renders it onto the
  // graph's renderers. 1 on success; otherwise 0 or the failing result, so callers test for exactly 1.
  int LoadSource(IBaseFilter* pSource, const WCHAR* pszPath, int slot);
  // Lets the graph render the file by itself; playback does not start.
  int RenderFile(const WCHAR* pszPath);
  // A new filter of the class in the graph under the name; the caller owns the returned reference.
  IBaseFilter* AddFilterByClsid(const CLSID& clsid, const WCHAR* pszName);

  int Run();
  int Stop();
  int Pause();
  bool IsPaused();
  bool IsRunning();
  bool HasGraph() const { return m_pGraphBuilder != nullptr; }
  // Positions and the duration are in 100-ns units; 0 when the file cannot be positioned.
  LONGLONG GetPosition();
  bool SetPosition(LONGLONG position);
  // The length, asked of the graph again while it is unknown (0): some streams tell it only once playing.
  LONGLONG GetDuration();
  // The seeking capabilities that let a file be positioned, whether or not its length is known yet.
  static bool CanPosition(DWORD caps);
  // Hundredths of a decibel: 0 full, -10000 silent.
  bool SetVolume(LONG volume);
  // One event of the graph, 0 when none is waiting.
  LONG GetNextEvent(LONG_PTR* pParam1, LONG_PTR* pParam2);
  // Stops and releases the graph and takes it off the running-object table.
  int Reset();
  // Records the last-error text for what failed and its result.
  void ReportError(const WCHAR* pszWhat, HRESULT hr);

  const WCHAR* GetLastErrorText() const { return m_szLastError; }
  HWND GetVideoWindow() const { return m_hVideoWnd; }
  // The graph's builder (not counted), for those who walk or trim the graph; null without a graph.
  IGraphBuilder* GetGraphBuilder() const { return m_pGraphBuilder; }
  IBaseFilter* GetSourceFilter(int slot) const;
  IBaseFilter* GetVideoRenderer() const { return m_pVideoRenderer; }
  IBaseFilter* GetAudioRenderer() const { return m_pAudioRenderer; }
  // Asks the graph again while it could not tell at load.
  bool IsSeekable() {
    AskSeekingAgain();
    return m_bSeekable;
  }
  DWORD GetRotCookie() const { return m_dwRotCookie; }

  // Graph helpers, usable on any filter of a graph.
  // Removes the filter and, before it, the chain behind its first connected output pin, up to the stop
  // filter (which stays).
  static void RemoveChain(IFilterGraph* pGraph, IBaseFilter* pFilter, IBaseFilter* pStop);
  // The filter owning the peer of the first connected pin of that direction (a counted reference).
  static HRESULT GetDownstreamFilter(IBaseFilter* pFilter, PIN_DIRECTION direction, IBaseFilter** ppNext);
  // The first pin of that direction, counted; null when none.
  static IPin* FindPin(IBaseFilter* pFilter, PIN_DIRECTION direction);
  static bool PinOffersMajorType(IPin* pPin, const GUID& majorType);

 protected:
  int BuildGraph();
  void AddAudioRenderer();
  HRESULT AddToRot(IUnknown* pGraph);
  void RemoveFromRot();
  // Renders each filled slot's output onto the graph's renderers: 1; 0 without filter graph 2 (the player
  // is then empty); the failing result when no stream of any slot reached a renderer.
  int RenderSources();
  int PrepareSeeking();
  // Takes the graph's seeking capabilities; true when the file can be positioned.
  bool TakeSeeking();
  // Asks again, once the graph runs or pauses, when the graph could not answer at load.
  void AskSeekingAgain();
  // Places the picture again when the renderer's native size is no longer the one it was placed by.
  void FollowVideoSize();
  // Makes the Direct3D object and device the renderers check for; 1 unless Direct3D is missing.
  int CheckDirect3D();
  // The aspect fit of a native size (vw x vh) into an area.
  static void FitVideoRect(RECT* pOut, LONGLONG vw, LONGLONG vh, int x, int y, int width, int height);
  // Where the windowless renderers put the picture inside an area: the mixer's output rectangle
  // (normalised, each edge an integer percentage) and the picture's destination in pixels.
  struct PicturePlace {
    float left, top, right, bottom;  // output rectangle of stream 0
    LONG x, y, width, height;        // destination for IBasicVideo
  };
  static PicturePlace PlacePicture(LONGLONG vw, LONGLONG vh, int x, int y, int width, int height);

  DWORD m_dwRotCookie;                           // running-object table registration; kRotNotRegistered when none
  WCHAR m_szLastError[kLastErrorCapacity];       // text of the most recent failure
  int m_iMixerStreams;                           // input streams given to the VMR-9 mixer
  HWND m_hVideoWnd;                              // video and notification window; null until Initialize
  IBaseFilter* m_pSources[kSourceSlotCount];     // sources of LoadSource, "SRC00".."SRC09" in the graph
  IBaseFilter* m_pAudioRenderer;                 // the DirectSound renderer
  IDirect3D9* m_pD3D;                            // made by CheckDirect3D, held until Cleanup
  IDirect3DDevice9* m_pD3DDevice;                // made by CheckDirect3D, held until Cleanup
  IUnknown* m_pGraph;                            // the filter graph manager
  IGraphBuilder* m_pGraphBuilder;                // interfaces of that graph, all or none
  IFilterGraph* m_pFilterGraph;
  IFilterGraph2* m_pFilterGraph2;
  IMediaControl* m_pMediaControl;
  IMediaEvent* m_pMediaEvent;
  IMediaEventEx* m_pMediaEventEx;
  IMediaSeeking* m_pMediaSeeking;
  IBaseFilter* m_pVideoRenderer;                 // the derived players' renderer; where RemoveChain stops
  IBasicVideo* m_pBasicVideo;
  IBasicAudio* m_pBasicAudio;
  IVideoWindow* m_pVideoWindow;
  bool m_bSeekable;                              // the source can be positioned in media time
  bool m_bSeekingUnanswered;                     // nothing was granted at load: asked again once data flows
  int m_iTimeFormat;                             // 0 none, 1 media time
  LONGLONG m_llDuration;                         // length in 100-ns units, 0 when unknown
  RECT m_rcVideoArea;                            // area of the last SetVideoRect; empty before the first
  SIZE m_szPlacedVideo;                          // native size the picture was placed by there (0 x 0 unknown)
};
