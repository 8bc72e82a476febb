#pragma once
// COM basics the system relies on: IUnknown, apartments per thread, object creation over the class table,
// and the task allocator that owns media-type format blocks.

#include "platform/base/Types.h"

#include <atomic>

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

extern const IID IID_IUnknown;

// S_OK on the thread's first call, S_FALSE when the thread is already initialised in the same mode,
// RPC_E_CHANGED_MODE when it asks for the other mode (the count is then not raised).
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// Creates an object of a class in the class table; the class must be registered under HKEY_CLASSES_ROOT\CLSID.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

namespace kestu {

// True while CoInitializeEx is in force on the calling thread.
bool ComInitializedOnThread();

// The reference count shared by every layer object: starts at one for its creator.
class CComRefCount {
 public:
  ULONG Add() { return ++m_cRef; }
  ULONG Drop() { return --m_cRef; }

 private:
  std::atomic<ULONG> m_cRef{1};  // outstanding references
};

// Fills *ppv with an interface pointer and counts it, the common tail of every QueryInterface.
template <typename I>
HRESULT ComHandOut(I* itf, void** ppv) {
  *ppv = itf;
  itf->AddRef();
  return S_OK;
}

// QueryInterface of an object that offers IUnknown and one interface of its own.
template <typename I>
HRESULT ComQueryOne(I* self, REFIID own, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == own) return ComHandOut(self, ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Releases a counted pointer and clears it.
template <typename T>
void ComRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

}  // namespace kestu

// The counting half of IUnknown for a class that derives from several interfaces.
#define KESTU_COM_COUNTING()                   \
  ULONG AddRef() override { return m_ref.Add(); } \
  ULONG Release() override {                   \
    ULONG n = m_ref.Drop();                    \
    if (n == 0) delete this;                   \
    return n;                                  \
  }                                            \
  ::kestu::CComRefCount m_ref
