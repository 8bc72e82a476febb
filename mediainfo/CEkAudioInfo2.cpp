/*
 * Resets the record; a text is emptied through its first character.
 */
#include "mediainfo/CEkAudioInfo2.h"

void CEkAudioInfo2::Clear() {
  m_szContainer[0] = 0;
  m_szCodec[0] = 0;
  m_iChannels = 0;
  m_dSamplingRate = 0;
  m_dBitRate = 0;
}
