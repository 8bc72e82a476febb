/*
 * Keeps one process-wide table of live objects, found by name and removed by cookie. A caller
 * builds a moniker with CreateItemMoniker, passes it to Register and later gives the returned
 * cookie to Revoke, which drops the table's reference. Monikers are compared by their text alone,
 * and those passed in are cast to CItemMoniker without a check, so they have to come from
 * CreateItemMoniker.
 */
#include "platform/media/RunningObjectTable.h"

#include "platform/media/MediaGuids.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

class CItemMoniker final : public IMoniker {
 public:
  explicit CItemMoniker(std::u16string name) : m_name(std::move(name)) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return kestu::ComQueryOne(static_cast<IMoniker*>(this), IID_IMoniker, riid, ppv);
  }
  KESTU_COM_COUNTING();

  HRESULT GetDisplayName(void*, IMoniker*, LPWSTR* name) override {
    if (!name) return E_POINTER;
    // The extra element holds the terminating zero, which c_str() supplies and the copy includes.
    // The caller frees the block with CoTaskMemFree.
    auto* text = static_cast<WCHAR*>(CoTaskMemAlloc((m_name.size() + 1) * sizeof(WCHAR)));
    if (!text) return E_OUTOFMEMORY;
    std::memcpy(text, m_name.c_str(), (m_name.size() + 1) * sizeof(WCHAR));
    *name = text;
    return S_OK;
  }
  HRESULT IsEqual(IMoniker* other) override {
    if (!other) return E_INVALIDARG;
    return static_cast<CItemMoniker*>(other)->m_name == m_name ? S_OK : S_FALSE;
  }
  const std::u16string& Name() const { return m_name; }

 private:
  ~CItemMoniker() = default;
  std::u16string m_name;  // delimiter followed by the item name
};

// One table per process; it holds a counted reference to every registered object until Revoke.
class CRunningObjectTable final : public IRunningObjectTable {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return kestu::ComQueryOne(static_cast<IRunningObjectTable*>(this), IID_IRunningObjectTable, riid, ppv);
  }
  // The table lives for the whole process.
  ULONG AddRef() override { return 2; }
  // Fixed non-zero counts let callers pair AddRef and Release as usual without ever destroying the
  // static table.
  ULONG Release() override { return 1; }

  HRESULT Register(DWORD, IUnknown* object, IMoniker* name, DWORD* cookie) override {
    if (!object || !name || !cookie) return E_INVALIDARG;
    std::u16string key = static_cast<CItemMoniker*>(name)->Name();
    std::lock_guard lock(m_mutex);
    // A name already in use does not stop the registration: the new entry gets its own cookie and
    // the result is a success code other than S_OK. The scan has to precede the insertion, or the
    // new entry would match itself.
    bool duplicate = false;
    for (auto& [c, entry] : m_entries)
      if (entry.name == key) duplicate = true;
    object->AddRef();
    *cookie = m_nextCookie++;
    m_entries[*cookie] = Entry{key, object};
    return duplicate ? MK_S_MONIKERALREADYREGISTERED : S_OK;
  }
  HRESULT Revoke(DWORD cookie) override {
    IUnknown* object = nullptr;
    {
      std::lock_guard lock(m_mutex);
      auto it = m_entries.find(cookie);
      if (it == m_entries.end()) return E_INVALIDARG;
      object = it->second.object;
      m_entries.erase(it);
    }
    object->Release();  // outside the lock: the last release may run a destructor that revokes again
    return S_OK;
  }
  // Gives back at once the reference that GetObject added. A null name also ends as S_FALSE.
  HRESULT IsRunning(IMoniker* name) override {
    IUnknown* object = nullptr;
    HRESULT hr = GetObject(name, &object);
    if (FAILED(hr)) return S_FALSE;
    object->Release();
    return S_OK;
  }
  HRESULT GetObject(IMoniker* name, IUnknown** object) override {
    if (!name || !object) return E_POINTER;
    *object = nullptr;
    const std::u16string& key = static_cast<CItemMoniker*>(name)->Name();
    std::lock_guard lock(m_mutex);
    // The map runs in cookie order, so of two entries with one name, say cookies 1 and 4, number 1
    // is returned until it is revoked. The reference is added under the lock, so that a concurrent
    // Revoke cannot drop the table's own reference first.
    for (auto& [c, entry] : m_entries) {
      if (entry.name == key) {
        entry.object->AddRef();
        *object = entry.object;
        return S_OK;
      }
    }
    return MK_E_UNAVAILABLE;
  }

 private:
  struct Entry {
    std::u16string name;  // display name of the moniker it was registered under
    IUnknown* object;     // counted reference held by the table
  };
  std::mutex m_mutex;                // guards m_entries and m_nextCookie
  std::map<DWORD, Entry> m_entries;  // by cookie
  DWORD m_nextCookie = 1;            // never 0xFFFFFFFF in practice, which callers use as "none"
};

CRunningObjectTable g_runningObjectTable;

}  // namespace

HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** table) {
  if (!table) return E_POINTER;
  *table = &g_runningObjectTable;
  return S_OK;
}

HRESULT CreateItemMoniker(LPCWSTR delimiter, LPCWSTR item, IMoniker** moniker) {
  if (!moniker) return E_POINTER;
  if (!item) return E_INVALIDARG;
  // A null delimiter adds nothing. The parts are simply joined, so "!" with "ab" equals "!a" with
  // "b".
  std::u16string name = delimiter ? std::u16string(delimiter) : std::u16string();
  name += item;
  *moniker = new CItemMoniker(std::move(name));
  return S_OK;
}
