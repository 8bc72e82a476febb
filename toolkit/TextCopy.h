#pragma once
// The heap copies of texts that widgets own: released with delete[], never null.

#include "platform/base/Types.h"
#include "platform/base/WideText.h"

#include <cstring>

// A null text is copied as an empty one.
inline WCHAR* CopyWideText(const WCHAR* text) {
  const size_t n = kestu::WideLength(text);
  auto* copy = new WCHAR[n + 1];
  if (n) std::memcpy(copy, text, n * sizeof(WCHAR));
  copy[n] = 0;
  return copy;
}
