#pragma once
// A fixture for media tests: COM on the test thread, the clocked null audio output, a headless host with
// one notification window that records WM_GRAPHEVENT, and helpers that build graphs from the fixtures in
// tests/data/media. Playback runs on GStreamer's real clock; waits end on graph events, never on sleeps.

#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/host/TestDriver.h"
#include "platform/media/DShow.h"
#include "platform/media/VideoRendererApi.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class MediaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kestu::PlatformConfigOverride("media", "audio", "null");
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    kestu::test::UseHeadlessHost();
    s_events.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"MediaTestWindow";
    RegisterClass(&wc);
    m_hwnd = CreateWindowEx(0, u"MediaTestWindow", u"video", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(m_hwnd, SW_SHOW);
    kestu::test::PumpUntilIdle();
  }
  void TearDown() override {
    kestu::test::PumpUntilIdle();
    CoUninitialize();
  }

  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_GRAPHEVENT) s_events.push_back(l);
    return DefWindowProc(h, m, w, l);
  }

  static std::u16string Fixture(const char* name) {
    return kestu::Utf8ToWide(std::string(KESTU_TEST_DATA) + "/media/" + name);
  }

  template <typename T>
  static T* Query(IUnknown* object, const IID& iid) {
    T* itf = nullptr;
    object->QueryInterface(iid, reinterpret_cast<void**>(&itf));
    return itf;
  }

  static IGraphBuilder* NewGraph() {
    IGraphBuilder* graph = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph)),
              S_OK);
    return graph;
  }

  static IBaseFilter* AddFilter(IGraphBuilder* graph, const CLSID& clsid, const char16_t* name) {
    IBaseFilter* filter = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
      return nullptr;
    EXPECT_TRUE(SUCCEEDED(graph->AddFilter(filter, name)));
    return filter;
  }

  // A caller-made source as the movie player makes it: added by class, loaded, each pin rendered.
  static HRESULT LoadAndRenderPins(IGraphBuilder* graph, IBaseFilter* source, const std::u16string& file) {
    IFileSourceFilter* fs = Query<IFileSourceFilter>(source, IID_IFileSourceFilter);
    if (!fs) return E_NOINTERFACE;
    HRESULT hr = fs->Load(file.c_str(), nullptr);
    fs->Release();
    if (FAILED(hr)) return hr;
    for (IPin* pin : Pins(source)) {
      PIN_DIRECTION dir;
      pin->QueryDirection(&dir);
      if (dir == PINDIR_OUTPUT && SUCCEEDED(hr)) hr = graph->Render(pin);
      pin->Release();
    }
    return hr;
  }

  // Counted references; the caller releases each.
  static std::vector<IPin*> Pins(IBaseFilter* filter) {
    std::vector<IPin*> pins;
    IEnumPins* e = nullptr;
    filter->EnumPins(&e);
    IPin* pin = nullptr;
    while (e->Next(1, &pin, nullptr) == S_OK) pins.push_back(pin);
    e->Release();
    return pins;
  }
  static std::vector<IBaseFilter*> Filters(IGraphBuilder* graph) {
    std::vector<IBaseFilter*> filters;
    IEnumFilters* e = nullptr;
    graph->EnumFilters(&e);
    IBaseFilter* f = nullptr;
    while (e->Next(1, &f, nullptr) == S_OK) filters.push_back(f);
    e->Release();
    return filters;
  }
  template <typename T>
  static void ReleaseAll(std::vector<T*>& items) {
    for (T* item : items) item->Release();
    items.clear();
  }
  static int CountFilters(IGraphBuilder* graph, const CLSID& clsid, bool connectedOnly = true);

  // Waits for the next event (real time, GStreamer's clock) while running posted work; 0 when none came.
  static LONG WaitEvent(IGraphBuilder* graph, int timeoutMs) {
    IMediaEvent* events = Query<IMediaEvent>(graph, IID_IMediaEvent);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    for (int waited = 0; waited < timeoutMs; waited += 20) {
      kestu::test::PumpUntilIdle();
      if (events->GetEvent(&code, &p1, &p2, 20) == S_OK) break;
      code = 0;
    }
    kestu::test::PumpUntilIdle();
    events->Release();
    return code;
  }

  HWND m_hwnd = nullptr;
  static inline std::vector<LPARAM> s_events;  // lParam of every WM_GRAPHEVENT the window received
};

inline int MediaFixture::CountFilters(IGraphBuilder* graph, const CLSID& clsid, bool connectedOnly) {
  int n = 0;
  for (IBaseFilter* f : Filters(graph)) {
    CLSID id;
    f->GetClassID(&id);
    bool connected = false;
    for (IPin* p : Pins(f)) {
      IPin* peer = nullptr;
      if (p->ConnectedTo(&peer) == S_OK) {
        connected = true;
        peer->Release();
      }
      p->Release();
    }
    if (id == clsid && (connected || !connectedOnly)) ++n;
    f->Release();
  }
  return n;
}
