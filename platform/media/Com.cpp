/*
 * Counts COM initialisations per thread and gates object creation on that count. CoCreateInstance
 * refuses until the calling thread has initialised, then takes an object from
 * ClassTable::CreateObject and trades it for the interface asked for. Because the count is
 * thread_local, CoInitializeEx and CoUninitialize must be paired on the same thread.
 */
#include "platform/media/Com.h"

#include "platform/media/ClassTable.h"

#include <cstdlib>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {
// Apartment state of each thread: how many successful CoInitializeEx calls are outstanding, and the mode.
thread_local int t_initCount = 0;
thread_local DWORD t_initMode = 0;
}  // namespace

namespace kestu {
bool ComInitializedOnThread() { return t_initCount > 0; }
}  // namespace kestu

HRESULT CoInitializeEx(void*, DWORD coInit) {
  DWORD mode = coInit & COINIT_APARTMENTTHREADED;
  if (t_initCount > 0) {
    if (mode != t_initMode) return RPC_E_CHANGED_MODE;
    ++t_initCount;
    return S_FALSE;
  }
  t_initMode = mode;
  t_initCount = 1;
  return S_OK;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  if (t_initCount > 0) --t_initCount;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (t_initCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if ((context & CLSCTX_INPROC) == 0) return REGDB_E_CLASSNOTREG;
  IUnknown* object = nullptr;
  HRESULT hr = kestu::ClassTable::CreateObject(clsid, &object);
  if (FAILED(hr)) return hr;
  hr = object->QueryInterface(riid, ppv);
  // Drops the creation reference: after a successful query the caller's interface pointer keeps
  // the object alive.
  object->Release();
  return hr;
}

// A request for zero bytes still asks for one, since malloc(0) may return null and look like a
// failure.
void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* block) { std::free(block); }
