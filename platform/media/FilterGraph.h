#pragma once
// The filter graph manager over one GStreamer pipeline. A filter's element is in the pipeline while it
// takes part in a link (or while a splitter source reads its file), so unconnected renderers never hold
// up pre-rolling or the end of the stream. Data waits at new splitter pads until the graph runs.

#include "platform/media/DShow.h"
#include "platform/media/GraphEventQueue.h"

#include <gst/gst.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

namespace kestu {

class CGstFilter;
class CGstPin;
class CVideoRenderer;

class CFilterGraph final : public IFilterGraph2,
                           public IMediaControl,
                           public IMediaEventEx,
                           public IMediaSeeking,
                           public IBasicAudio,
                           public IBasicVideo,
                           public IVideoWindow {
 public:
  CFilterGraph();
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  KESTU_COM_COUNTING();

  // IFilterGraph, IGraphBuilder, IFilterGraph2
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  HRESULT RemoveFilter(IBaseFilter* filter) override;
  HRESULT EnumFilters(IEnumFilters** out) override;
  HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
  HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override;
  HRESULT Reconnect(IPin* pin) override;
  HRESULT Disconnect(IPin* pin) override;
  HRESULT SetDefaultSyncSource() override;
  HRESULT Connect(IPin* out, IPin* in) override;
  HRESULT Render(IPin* out) override;
  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
  HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) override;
  HRESULT SetLogFile(std::uintptr_t file) override;
  HRESULT Abort() override;
  HRESULT ShouldOperationContinue() override;
  HRESULT AddSourceFilterForMoniker(IUnknown* moniker, IUnknown* ctx, LPCWSTR name, IBaseFilter** filter) override;
  HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt) override;
  HRESULT RenderEx(IPin* out, DWORD flags, DWORD* context) override;

  // IMediaControl
  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG msTimeout, OAFilterState* state) override;
  HRESULT StopWhenReady() override;

  // IMediaEvent, IMediaEventEx
  HRESULT GetEventHandle(OAEVENT* handle) override;
  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override;
  HRESULT WaitForCompletion(LONG msTimeout, LONG* code) override;
  HRESULT CancelDefaultHandling(LONG code) override;
  HRESULT RestoreDefaultHandling(LONG code) override;
  HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
  HRESULT SetNotifyWindow(OAHWND hwnd, LONG msg, LONG_PTR instanceData) override;
  HRESULT SetNotifyFlags(LONG flags) override;
  HRESULT GetNotifyFlags(LONG* flags) override;

  // IMediaSeeking
  HRESULT GetCapabilities(DWORD* caps) override;
  HRESULT CheckCapabilities(DWORD* caps) override;
  HRESULT IsFormatSupported(const GUID* format) override;
  HRESULT QueryPreferredFormat(GUID* format) override;
  HRESULT GetTimeFormat(GUID* format) override;
  HRESULT IsUsingTimeFormat(const GUID* format) override;
  HRESULT SetTimeFormat(const GUID* format) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;

  // IBasicAudio
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;

  // IBasicVideo and IVideoWindow go to the graph's video renderer.
  HRESULT GetVideoSize(LONG* width, LONG* height) override;
  HRESULT SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
  HRESULT SetSourcePosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT put_Owner(OAHWND owner) override;
  HRESULT get_Owner(OAHWND* owner) override;
  HRESULT put_MessageDrain(OAHWND drain) override;
  HRESULT put_Visible(LONG visible) override;
  HRESULT get_Visible(LONG* visible) override;
  HRESULT put_WindowStyle(LONG style) override;
  HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;

  // Layer side.
  IGraphBuilder* GraphBuilder() { return this; }
  GstElement* Pipeline() const { return m_pPipeline; }
  FILTER_STATE LogicalState() const { return m_state; }
  unsigned ErrorCount() const { return m_errorCount.load(); }
  // Puts a splitter source into the pipeline so it reads its file (IFileSourceFilter::Load).
  HRESULT ActivateFilter(CGstFilter* filter);
  void DeactivateFilter(CGstFilter* filter);
  // Filters in the order they were added (not counted).
  const std::vector<CGstFilter*>& Filters() const { return m_filters; }
  CGstFilter* FindOwnFilter(IBaseFilter* filter) const;
  CGstPin* FindOwnPin(IPin* pin) const;
  HRESULT ConnectPins(CGstPin* out, CGstPin* in);
  HRESULT AddOwnFilter(CGstFilter* filter, std::u16string name);

 private:
  ~CFilterGraph();
  static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
  void ReleaseHeldData();
  // A stream that ended because its file was cut or removed under it was aborted, not completed.
  void JudgeCompletion(CGraphEventQueue::Event* event);
  bool AnyRendererConnected();
  CVideoRenderer* VideoRenderer();
  void ApplyVolume();
  // After a seek or state change: wait until the pipeline settled, so positions read afterwards are true.
  void WaitSettled();

  GstElement* m_pPipeline;           // owned; PAUSED while the graph is stopped or paused, PLAYING when running
  std::vector<CGstFilter*> m_filters;  // counted references, in order of addition
  std::set<CGstFilter*> m_active;    // filters whose element is in the pipeline
  FILTER_STATE m_state = State_Stopped;  // what the caller asked for last
  std::atomic<bool> m_bDataFlowing{false};  // the graph ran or paused since data was last held
  std::atomic<bool> m_bAbortSent{false};  // one EC_ERRORABORT per run
  std::atomic<unsigned> m_errorCount{0};  // errors reported by any element, ever
  LONGLONG m_llLastSeek = 0;         // position asked for last, reported while the pipeline cannot tell
  LONG m_lVolume = 0;                // in hundredths of a decibel, 0 = full
  CGraphEventQueue m_events;         // events for GetEvent
};

}  // namespace kestu
