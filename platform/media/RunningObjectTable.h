#pragma once
// The running-object table: the process's list of registered objects under moniker names, so a
// debugging tool can find a live filter graph by its name.

#include "platform/media/Com.h"

struct IMoniker : IUnknown {
  // The name as the caller gave it: delimiter followed by item, in a task-allocator block.
  virtual HRESULT GetDisplayName(void* bindCtx, IMoniker* left, LPWSTR* name) = 0;
  virtual HRESULT IsEqual(IMoniker* other) = 0;
};

struct IRunningObjectTable : IUnknown {
  virtual HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) = 0;
  virtual HRESULT Revoke(DWORD cookie) = 0;
  virtual HRESULT IsRunning(IMoniker* name) = 0;
  virtual HRESULT GetObject(IMoniker* name, IUnknown** object) = 0;
};

inline constexpr HRESULT MK_S_MONIKERALREADYREGISTERED = 0x000401E7;
inline constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3u);

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** table);
HRESULT CreateItemMoniker(LPCWSTR delimiter, LPCWSTR item, IMoniker** moniker);
