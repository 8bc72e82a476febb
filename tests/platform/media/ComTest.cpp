// COM basics: apartments, creation over the class table, the running-object table.
#include "platform/media/ClassTable.h"
#include "platform/media/GstFilter.h"
#include "platform/media/RunningObjectTable.h"

#include "MediaFixture.h"

#include <gst/gst.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>

// Exercises the COM layer from per-thread initialization through class creation to the running
// object table. The apartment case runs on a thread of its own, because initialization is counted
// per thread and a new thread starts with none. The other two cases use MediaFixture, which
// initializes COM before each test, and they check object lifetimes through the counts that
// Release returns.
TEST(ComTest, ApartmentsCountPerThread) {
  std::thread([] {
    IGraphBuilder* graph = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph)),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    // Two calls balance the S_OK and the S_FALSE above. The call refused with RPC_E_CHANGED_MODE
    // added no count and must not be balanced.
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);  // fully released: a new mode is fine
    CoUninitialize();
  }).join();
}

class ComObjectTest : public MediaFixture {};

TEST_F(ComObjectTest, CreationAnswersOnlyForRegisteredClassesAndTheirInterfaces) {
  const CLSID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  // A filter is not a graph.
  IGraphBuilder* graph = nullptr;
  // This class is registered, so creation gets as far as the interface lookup and fails there with
  // a different code.
  EXPECT_EQ(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph)),
            E_NOINTERFACE);
  // Every interface of the graph leads back to the same object.
  graph = NewGraph();
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  IMediaSeeking* seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
  // COM promises a stable pointer for IUnknown only, so identity is compared through it and not
  // through the graph and seeking pointers.
  graph->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
  seeking->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();
  seeking->Release();
  // The other three references are already given back, so a count above zero here would mean a
  // leaked one.
  EXPECT_EQ(graph->Release(), 0u);
}

// The media preparer loads what a class row names ahead of the first file; an element a renderer's chain makes
// that its row leaves out is loaded on the user-interface thread at the first play instead, and the class
// counts as installed without it. The audio output is the preparer's own choice by [media] audio.
TEST_F(ComObjectTest, RenderersNameEveryElementTheirChainsMake) {
  for (const kestu::ClassRow& row : kestu::ClassTable::Rows()) {
    if (row.kind != kestu::ClassKind::Vmr9 && row.kind != kestu::ClassKind::Evr &&
        row.kind != kestu::ClassKind::AudioRenderer)
      continue;
    std::set<std::string> named;
    std::stringstream list(row.factories);
    for (std::string name; std::getline(list, name, ',');) named.insert(name);
    IUnknown* object = nullptr;
    ASSERT_EQ(kestu::ClassTable::CreateObject(row.clsid, &object), S_OK);
    GstElement* bin = static_cast<kestu::CGstFilter*>(static_cast<IBaseFilter*>(object))->Element();
    ASSERT_TRUE(GST_IS_BIN(bin));
    int made = 0;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
      auto* element = GST_ELEMENT(g_value_get_object(&item));
      GstElementFactory* factory = gst_element_get_factory(element);
      const std::string name = factory ? GST_OBJECT_NAME(factory) : "";
      const bool output = row.kind == kestu::ClassKind::AudioRenderer && GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK);
      if (!GST_IS_BIN(element) && !output) {
        ++made;
        EXPECT_TRUE(named.count(name)) << kestu::WideToUtf8(row.name) << " makes " << name;
      }
      g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    EXPECT_GT(made, 2) << kestu::WideToUtf8(row.name);
    object->Release();
  }
}

TEST_F(ComObjectTest, RunningObjectTableHoldsRegisteredObjectsUntilRevoked) {
  IGraphBuilder* graph = NewGraph();
  IRunningObjectTable* rot = nullptr;
  ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);
  IMoniker* moniker = nullptr;
  ASSERT_EQ(CreateItemMoniker(u"!", u"FilterGraph 0000beef pid 00000001", &moniker), S_OK);
  LPWSTR name = nullptr;
  moniker->GetDisplayName(nullptr, nullptr, &name);
  EXPECT_EQ(std::u16string(name), u"!FilterGraph 0000beef pid 00000001");
  CoTaskMemFree(name);
  DWORD cookie = 0xFFFFFFFF;
  ASSERT_EQ(rot->Register(0, graph, moniker, &cookie), S_OK);
  EXPECT_NE(cookie, 0xFFFFFFFFu);
  EXPECT_EQ(rot->IsRunning(moniker), S_OK);
  // The table keeps the graph alive after its owner let go.
  EXPECT_GT(graph->Release(), 0u);
  IUnknown* found = nullptr;
  ASSERT_EQ(rot->GetObject(moniker, &found), S_OK);
  // GetObject handed out a counted reference; once it is dropped, the one left is the table's own.
  EXPECT_EQ(found->Release(), 1u);
  EXPECT_EQ(rot->Revoke(cookie), S_OK);
  EXPECT_EQ(rot->Revoke(cookie), E_INVALIDARG);
  EXPECT_EQ(rot->IsRunning(moniker), S_FALSE);
  moniker->Release();
  rot->Release();
}
