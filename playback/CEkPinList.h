#pragma once
// The pins of a caller-made source filter, with the filter's registered name and class, taken once so the
// player can render them in order.

#include "platform/base/Types.h"
#include "platform/media/DShow.h"

#include <memory>

inline constexpr int kPinNameCapacity = 262;

// One pin, counted, with what it said about itself when the list was built.
struct CEkPinWrapper {
  CEkPinWrapper() = default;
  ~CEkPinWrapper();
  CEkPinWrapper(const CEkPinWrapper&) = delete;
  CEkPinWrapper& operator=(const CEkPinWrapper&) = delete;

  IPin* m_pPin = nullptr;                  // counted reference
  PIN_DIRECTION m_direction = PINDIR_INPUT;
  WCHAR m_szName[kPinNameCapacity] = {};   // the pin's name
  PIN_INFO m_info = {};                    // its filter reference is counted and released with the wrapper
};

class CEkPinList {
 public:
  CEkPinList() = default;
  CEkPinList(const CEkPinList&) = delete;
  CEkPinList& operator=(const CEkPinList&) = delete;

  // Empties the list, then wraps every pin of the filter. 0 when the filter's class is not registered under
  // HKEY_CLASSES_ROOT\CLSID or it has no pin; 1 otherwise.
  int Build(IBaseFilter* pFilter);
  void Clear();

  int m_iCount = 0;                             // pins the filter had when counted
  int m_iFilled = 0;                            // pins wrapped
  std::unique_ptr<CEkPinWrapper[]> m_pPins;     // m_iCount wrappers, the first m_iFilled filled
  WCHAR m_szFilterName[kPinNameCapacity] = {};  // the class key's default value
  CLSID m_clsid = {};                           // the filter's class
};
