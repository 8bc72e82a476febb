#pragma once
// A snapshot enumerator over counted interface pointers (pins of a filter, filters of a graph).

#include "platform/media/Com.h"

#include <vector>

namespace kestu {

template <typename EnumItf, typename Item>
class CComEnum final : public EnumItf {
 public:
  CComEnum(const IID& iid, std::vector<Item*> items) : m_iid(iid), m_items(std::move(items)) {
    for (Item* item : m_items) item->AddRef();
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return ComQueryOne(static_cast<EnumItf*>(this), m_iid, riid, ppv);
  }
  KESTU_COM_COUNTING();
  HRESULT Next(ULONG count, Item** out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    if (count > 1 && !fetched) return E_INVALIDARG;
    ULONG n = 0;
    while (n < count && m_index < m_items.size()) {
      out[n] = m_items[m_index++];
      out[n]->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    m_index += count;
    if (m_index > m_items.size()) {
      m_index = m_items.size();
      return S_FALSE;
    }
    return S_OK;
  }
  HRESULT Reset() override {
    m_index = 0;
    return S_OK;
  }
  HRESULT Clone(EnumItf** out) override {
    if (!out) return E_POINTER;
    auto* copy = new CComEnum(m_iid, m_items);
    copy->m_index = m_index;
    *out = copy;
    return S_OK;
  }

 private:
  ~CComEnum() {
    for (Item* item : m_items) item->Release();
  }
  const IID& m_iid;            // the enumerator's own interface
  std::vector<Item*> m_items;  // counted references taken at creation
  size_t m_index = 0;          // next item to hand out
};

}  // namespace kestu
