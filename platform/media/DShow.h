/*
 * Declares the contract between a player and the media layer. A caller builds a graph through
 * IGraphBuilder, drives it through IMediaControl, reads its end or failure through IMediaEvent and
 * moves in it through IMediaSeeking; CFilterGraph offers all of these on one object, and
 * QueryInterface leads from one to the next. Filters own pins, pins are linked in output and input
 * pairs, and an AM_MEDIA_TYPE describes what passes between them. Interface pointers handed out
 * are counted, so the receiver releases them.
 */
#pragma once
// The filter-graph interfaces, records and codes the players call. Method shapes follow the
// Windows media framework the callers expect: HRESULT results, out-pointers, counted references.

#include "platform/gdi/Bitmap.h"
#include "platform/media/Com.h"
#include "platform/media/MediaGuids.h"

// Declared ahead because the interfaces refer to each other in a circle: a pin's info points at
// its filter, a filter lists its pins, and the enumerators return both.
struct IBaseFilter;
struct IPin;
struct IFilterGraph;
struct IEnumPins;
struct IEnumFilters;
struct IEnumMediaTypes;

using OAHWND = std::intptr_t;
using OAEVENT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using OAFilterState = LONG;

// A media type; pbFormat is a task-allocator block owned by the record (FreeMediaType releases it).
struct AM_MEDIA_TYPE {
  GUID majortype;               // MEDIATYPE_Audio, MEDIATYPE_Video or MEDIATYPE_Stream
  GUID subtype;                 // encoding; GUID_NULL when the layer has no code for it
  BOOL bFixedSizeSamples;       // every sample has the same size (raw audio and video)
  BOOL bTemporalCompression;    // samples depend on each other (compressed video)
  ULONG lSampleSize;            // size of a fixed-size sample, else 0
  GUID formattype;              // FORMAT_VideoInfo, FORMAT_WaveFormatEx or GUID_NULL
  IUnknown* pUnk;               // unused, null
  ULONG cbFormat;               // bytes at pbFormat
  BYTE* pbFormat;               // VIDEOINFOHEADER or WAVEFORMATEX
};

// Format block of a FORMAT_VideoInfo type; AM_MEDIA_TYPE::pbFormat points at it, so it is valid
// only while that block is.
struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  // In units of 100 nanoseconds: 25 pictures a second give 10,000,000 / 25 = 400,000.
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
};

// Format block of a FORMAT_WaveFormatEx type. For raw sound the fields depend on each other:
// 16-bit stereo at 44,100 Hz has nBlockAlign 2 * 16 / 8 = 4 and nAvgBytesPerSec 44,100 * 4 =
// 176,400.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  // Bytes of extra format data that follow the structure; plain PCM has none.
  WORD cbSize;
};

// For a record the caller holds by value: the format block goes, the record itself stays with the
// caller.
void FreeMediaType(AM_MEDIA_TYPE& mt);
// For a record that is itself a task-allocator block, such as one returned by
// IEnumMediaTypes::Next; the record goes along with its format block.
void DeleteMediaType(AM_MEDIA_TYPE* pmt);

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
// Array sizes in wide characters, terminator included, so a stored name has at most 127
// characters.
inline constexpr int MAX_PIN_NAME = 128;
inline constexpr int MAX_FILTER_NAME = 128;

// Whoever receives this from QueryPinInfo must release pFilter, or the filter never reaches a
// count of zero.
struct PIN_INFO {
  IBaseFilter* pFilter;  // counted reference to the owning filter
  PIN_DIRECTION dir;
  WCHAR achName[MAX_PIN_NAME];
};

struct FILTER_INFO {
  WCHAR achName[MAX_FILTER_NAME];
  IFilterGraph* pGraph;  // counted reference to the graph, null when the filter is in none
};

// The numbers are also what IMediaControl::GetState reports, as a LONG, so they must keep their
// values.
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

// Has the shape the CComEnum template implements: Next returns S_FALSE when it delivers fewer than
// count items, fetched may be null only when at most one item is asked for, and each returned
// pointer is released by the caller.
struct IEnumPins : IUnknown {
  virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumPins** out) = 0;
};
// CFilterGraph returns a snapshot here: filters added or removed after EnumFilters do not change
// the list, and the enumerator keeps its filters alive with references of its own.
struct IEnumFilters : IUnknown {
  virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFilters** out) = 0;
};
struct IEnumMediaTypes : IUnknown {
  // Each returned type is a task-allocator block; the caller frees it with DeleteMediaType.
  virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMediaTypes** out) = 0;
};

struct IPin : IUnknown {
  virtual HRESULT Connect(IPin* receive, const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT Disconnect() = 0;
  virtual HRESULT ConnectedTo(IPin** pin) = 0;
  virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
  virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
  virtual HRESULT QueryId(LPWSTR* id) = 0;
  virtual HRESULT EnumMediaTypes(IEnumMediaTypes** out) = 0;
};

struct IBaseFilter : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Run(REFERENCE_TIME start) = 0;
  virtual HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) = 0;
  virtual HRESULT EnumPins(IEnumPins** out) = 0;
  virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
  virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
  virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;
};

// The file is loaded before the filter joins a graph in CFilterGraph::AddSourceFilter, so a file
// that fails to load leaves the graph as it was.
struct IFileSourceFilter : IUnknown {
  virtual HRESULT Load(LPCWSTR fileName, const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt) = 0;
};

struct IFilterGraph : IUnknown {
  virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
  virtual HRESULT EnumFilters(IEnumFilters** out) = 0;
  virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
  // Links exactly these two pins and inserts nothing between them, unlike IGraphBuilder::Connect.
  virtual HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT Reconnect(IPin* pin) = 0;
  virtual HRESULT Disconnect(IPin* pin) = 0;
  virtual HRESULT SetDefaultSyncSource() = 0;
};

// Adds automatic connection to the plain graph: Connect and Render may bring in further filters to
// reach their goal.
struct IGraphBuilder : IFilterGraph {
  virtual HRESULT Connect(IPin* out, IPin* in) = 0;
  virtual HRESULT Render(IPin* out) = 0;
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
  // The returned pointer carries a reference of its own besides the one the graph holds, so the
  // caller releases it even though the filter stays in the graph.
  virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) = 0;
  virtual HRESULT SetLogFile(std::uintptr_t file) = 0;
  virtual HRESULT Abort() = 0;
  virtual HRESULT ShouldOperationContinue() = 0;
};

// The one flag that CFilterGraph::RenderEx accepts; other bits give E_INVALIDARG.
inline constexpr DWORD AM_RENDEREX_RENDERTOEXISTINGRENDERERS = 0x1;

struct IFilterGraph2 : IGraphBuilder {
  virtual HRESULT AddSourceFilterForMoniker(IUnknown* moniker, IUnknown* ctx, LPCWSTR name, IBaseFilter** filter) = 0;
  virtual HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT RenderEx(IPin* out, DWORD flags, DWORD* context) = 0;
};

// Run and Pause may return S_FALSE, a success code, while the change is still under way; GetState
// can then be used to wait for it.
struct IMediaControl : IUnknown {
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;
  virtual HRESULT StopWhenReady() = 0;
};

struct IMediaEvent : IUnknown {
  virtual HRESULT GetEventHandle(OAEVENT* handle) = 0;
  // Takes one event off the queue. When none arrives within msTimeout milliseconds the result is
  // E_ABORT and the outputs are zero.
  virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) = 0;
  virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* code) = 0;
  virtual HRESULT CancelDefaultHandling(LONG code) = 0;
  virtual HRESULT RestoreDefaultHandling(LONG code) = 0;
  virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IMediaEventEx : IMediaEvent {
  virtual HRESULT SetNotifyWindow(OAHWND hwnd, LONG msg, LONG_PTR instanceData) = 0;
  virtual HRESULT SetNotifyFlags(LONG flags) = 0;
  virtual HRESULT GetNotifyFlags(LONG* flags) = 0;
};

// Any other bit makes SetNotifyFlags fail with E_INVALIDARG.
inline constexpr LONG AM_MEDIAEVENT_NONOTIFY = 0x01;

// Positions are in TIME_FORMAT_MEDIA_TIME, the one format the graph takes: units of 100
// nanoseconds, so 10,000,000 is one second.
struct IMediaSeeking : IUnknown {
  virtual HRESULT GetCapabilities(DWORD* caps) = 0;
  // The argument goes both ways: the caller puts in the bits it wants and gets back those
  // available. S_OK means all of them, S_FALSE some, E_FAIL none.
  virtual HRESULT CheckCapabilities(DWORD* caps) = 0;
  virtual HRESULT IsFormatSupported(const GUID* format) = 0;
  virtual HRESULT QueryPreferredFormat(GUID* format) = 0;
  virtual HRESULT GetTimeFormat(GUID* format) = 0;
  virtual HRESULT IsUsingTimeFormat(const GUID* format) = 0;
  virtual HRESULT SetTimeFormat(const GUID* format) = 0;
  virtual HRESULT GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
  virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
  virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
};

inline constexpr DWORD AM_SEEKING_CanSeekAbsolute = 0x1;
inline constexpr DWORD AM_SEEKING_CanSeekForwards = 0x2;
inline constexpr DWORD AM_SEEKING_CanSeekBackwards = 0x4;
inline constexpr DWORD AM_SEEKING_CanGetCurrentPos = 0x8;
inline constexpr DWORD AM_SEEKING_CanGetStopPos = 0x10;
inline constexpr DWORD AM_SEEKING_CanGetDuration = 0x20;
// With this value the matching position pointer is not read and may be null.
inline constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
inline constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
inline constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
// Separates the kind of positioning from modifiers: 0x5 & 0x3 = 0x1, an absolute position, while
// the remaining 0x4 asks for a key frame.
inline constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;
inline constexpr DWORD AM_SEEKING_SeekToKeyFrame = 0x4;

// Volume is in hundredths of a decibel, from 0 for full down to -10000 for silence; it is an
// attenuation, so positive values are refused.
struct IBasicAudio : IUnknown {
  virtual HRESULT put_Volume(LONG volume) = 0;
  virtual HRESULT get_Volume(LONG* volume) = 0;
  virtual HRESULT put_Balance(LONG balance) = 0;
  virtual HRESULT get_Balance(LONG* balance) = 0;
};

// Rectangles are passed as a corner with width and height, not as right and bottom edges.
struct IBasicVideo : IUnknown {
  virtual HRESULT GetVideoSize(LONG* width, LONG* height) = 0;
  virtual HRESULT SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) = 0;
  virtual HRESULT GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
  virtual HRESULT SetSourcePosition(LONG left, LONG top, LONG width, LONG height) = 0;
};

struct IVideoWindow : IUnknown {
  virtual HRESULT put_Owner(OAHWND owner) = 0;
  virtual HRESULT get_Owner(OAHWND* owner) = 0;
  virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
  virtual HRESULT put_Visible(LONG visible) = 0;
  virtual HRESULT get_Visible(LONG* visible) = 0;
  virtual HRESULT put_WindowStyle(LONG style) = 0;
  virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
  virtual HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
};

// The Automation form of true has all bits set; compare against OAFALSE rather than testing for 1.
inline constexpr LONG OATRUE = -1;
inline constexpr LONG OAFALSE = 0;

// Graph events.
inline constexpr LONG EC_COMPLETE = 0x01;
// Ends IMediaEvent::WaitForCompletion just as EC_COMPLETE and EC_ERRORABORT do.
inline constexpr LONG EC_USERABORT = 0x02;
inline constexpr LONG EC_ERRORABORT = 0x03;
inline constexpr UINT WM_GRAPHEVENT = 0x8001;

// Result codes of the framework.
inline constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
// Codes with _S_ have the top bit clear, so SUCCEEDED accepts them; a caller that cares about the
// difference must compare the value itself.
inline constexpr HRESULT VFW_S_PARTIAL_RENDER = 0x00040242;
inline constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = static_cast<HRESULT>(0x80040207u);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204u);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217u);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = static_cast<HRESULT>(0x8004025Fu);
inline constexpr HRESULT VFW_E_DUPLICATE_NAME = static_cast<HRESULT>(0x8004023Au);
inline constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = static_cast<HRESULT>(0x80040240u);
inline constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);
inline constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
inline constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = static_cast<HRESULT>(0x80040208u);
inline constexpr HRESULT VFW_E_TIME_EXPIRED = static_cast<HRESULT>(0x80040249u);
inline constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = static_cast<HRESULT>(0x80040256u);
// Win32 error 2 in the Win32 facility, 7: 0x80000000 | 7 << 16 | 2 = 0x80070002.
inline constexpr HRESULT HRESULT_FROM_WIN32_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);
inline constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
