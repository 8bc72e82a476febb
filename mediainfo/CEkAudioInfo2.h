#pragma once
// What the media probes found about a file's audio stream.

#include "platform/base/Types.h"

class CEkAudioInfo2 {
 public:
  static constexpr int kTextCapacity = 261;

  CEkAudioInfo2() { Clear(); }
  virtual ~CEkAudioInfo2() = default;

  // Empty texts, zero numbers.
  void Clear();

  WCHAR m_szContainer[kTextCapacity];  // not filled by the probes
  WCHAR m_szCodec[kTextCapacity];      // codec display name
  int m_iChannels;                     // 0 when unknown
  double m_dSamplingRate;              // Hz
  double m_dBitRate;                   // bits per second
};
