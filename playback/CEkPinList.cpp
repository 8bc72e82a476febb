/*
 * Takes a snapshot of a filter's pins: the filter's class is looked up in the registry, its pins
 * are counted, then wrapped in enumeration order. Wrappers hold COM references to the pin and,
 * through its info, to the filter; clearing or rebuilding the list releases them.
 */
#include "playback/CEkPinList.h"

#include "foundation/CEkRegistry.h"
#include "foundation/GuidText.h"
#include "platform/base/WideText.h"
#include "platform/sys/Registry.h"

namespace {

// The registered name is read into a buffer of this many bytes.
constexpr DWORD kFilterNameBytes = 260;

}  // namespace

CEkPinWrapper::~CEkPinWrapper() {
  kestu::ComRelease(m_info.pFilter);
  kestu::ComRelease(m_pPin);
}

void CEkPinList::Clear() {
  m_pPins.reset();
  m_iCount = m_iFilled = 0;
  m_szFilterName[0] = 0;
  m_clsid = CLSID{};
}

int CEkPinList::Build(IBaseFilter* pFilter) {
  Clear();
  if (!pFilter || FAILED(pFilter->GetClassID(&m_clsid))) return 0;
  WCHAR guidText[kGuidTextLength];
  FormatGuidText(guidText, m_clsid);
  std::u16string keyPath = std::u16string(u"CLSID\\") + guidText;
  CEkRegistry key;
  // Failing here leaves m_clsid set but the name and pin array empty.
  if (!key.Open(HKEY_CLASSES_ROOT, keyPath.c_str())) return 0;
  WCHAR name[kFilterNameBytes / sizeof(WCHAR)] = {};
  if (key.QueryValue(u"", name, REG_SZ, kFilterNameBytes)) kestu::WideCopy(m_szFilterName, kPinNameCapacity, name);

  IEnumPins* pEnum = nullptr;
  if (FAILED(pFilter->EnumPins(&pEnum)) || !pEnum) return 0;
  // Counted one at a time: an enumerator need not say how many it holds.
  int count = 0;
  while (pEnum->Skip(1) == S_OK) ++count;
  m_iCount = count;
  m_pPins = std::make_unique<CEkPinWrapper[]>(count > 0 ? count : 1);
  // Counting moved the enumerator to its end; without the reset Next would find no pins.
  pEnum->Reset();
  IPin* pPin = nullptr;
  // The count bounds the array, so pins added since counting are left out.
  while (m_iFilled < m_iCount && pEnum->Next(1, &pPin, nullptr) == S_OK && pPin) {
    CEkPinWrapper& wrapper = m_pPins[m_iFilled++];
    // Next already added this reference, so the wrapper takes it over without AddRef.
    wrapper.m_pPin = pPin;
    pPin->QueryDirection(&wrapper.m_direction);
    if (SUCCEEDED(pPin->QueryPinInfo(&wrapper.m_info))) {
      wrapper.m_info.achName[MAX_PIN_NAME - 1] = 0;
      kestu::WideCopy(wrapper.m_szName, kPinNameCapacity, wrapper.m_info.achName);
    }
    pPin = nullptr;
  }
  pEnum->Release();
  return m_iFilled > 0 ? 1 : 0;
}
