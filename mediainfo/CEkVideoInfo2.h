#pragma once
// What the media probes found about a file's video stream.

#include "platform/base/Types.h"

class CEkVideoInfo2 {
 public:
  static constexpr int kTextCapacity = 261;

  CEkVideoInfo2() { Clear(); }
  virtual ~CEkVideoInfo2() = default;

  // Empty texts, zero numbers.
  void Clear();

  WCHAR m_szContainer[kTextCapacity];  // "MKV", "AVI" or empty
  WCHAR m_szCodec[kTextCapacity];      // codec display name
  double m_dFrameRate;                 // frames per second; 0 when unknown
  int m_iWidth;                        // pixels; 0 when unknown
  int m_iHeight;                       // pixels; 0 when unknown
};
