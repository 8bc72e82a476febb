/*
 * Empties the texts by their first character; later characters stay.
 */
#include "mediainfo/CEkVideoInfo2.h"

void CEkVideoInfo2::Clear() {
  m_szContainer[0] = 0;
  m_szCodec[0] = 0;
  m_dFrameRate = 0;
  m_iWidth = 0;
  m_iHeight = 0;
}
