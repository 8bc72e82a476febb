/*
 * Decides whether a byte stream is UTF-8 by running two tests side by side: a strict UTF-8 state
 * machine, and trial decoding in one or two double-byte code pages. Feed drives both and hands
 * finished runs of bytes to CheckRun, which strikes out the code pages that reject a run; IsUtf8
 * checks the last run and combines the results. State is kept between Feed calls, so a character
 * or a run may be split across buffers.
 */
#include "playback/CEkSmiUtf8Check.h"

#include "platform/base/CodePage.h"

namespace {

bool IsDoubleByteCodePage(UINT codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

}  // namespace

CEkSmiUtf8Check::CEkSmiUtf8Check(UINT uSystemCodePage) {
  m_codePages[m_iCodePages++] = 949;
  if (IsDoubleByteCodePage(uSystemCodePage) && uSystemCodePage != 949) m_codePages[m_iCodePages++] = uSystemCodePage;
}

void CEkSmiUtf8Check::Feed(const BYTE* p, int iCount) {
  for (const BYTE* end = p + iCount; p < end && m_bWellFormed; ++p) {
    const BYTE b = *p;
    if (m_iPending > 0) {
      if (b < m_low || b > m_high) {
        m_bWellFormed = false;
        return;
      }
      --m_iPending;
      // Only the first continuation byte can have a narrowed range: after E0 it must be A0 to BF,
      // and the next one may again be 80 to BF.
      m_low = 0x80;
      m_high = 0xBF;
    } else if (b >= 0x80) {
      // The ranges leave out over-long forms, surrogates and code points past U+10FFFF.
      if (b >= 0xC2 && b <= 0xDF) {
        m_iPending = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        m_iPending = 2;
        if (b == 0xE0) m_low = 0xA0;
        if (b == 0xED) m_high = 0x9F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        m_iPending = 3;
        if (b == 0xF0) m_low = 0x90;
        if (b == 0xF4) m_high = 0x8F;
      } else {
        m_bWellFormed = false;
        return;
      }
      m_bMultiByte = true;
    }
    if (m_iCodePages == 0) continue;
    if (b < 0x40) {
      if (!m_run.empty()) CheckRun();
    } else if (b >= 0x80 || !m_run.empty()) {
      m_run.push_back(static_cast<char>(b));
      if (m_run.size() >= kMaxRunBytes) CheckRun();
    }
  }
}

void CEkSmiUtf8Check::CheckRun() {
  int kept = 0;
  for (int i = 0; i < m_iCodePages; ++i) {
    const UINT codePage = m_codePages[i];
    // With MB_ERR_INVALID_CHARS the call returns 0 for a run the code page cannot decode, and that
    // page is dropped for good.
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, m_run.data(), static_cast<int>(m_run.size()), nullptr, 0) > 0)
      m_codePages[kept++] = codePage;
  }
  m_iCodePages = kept;
  m_run.clear();
}

bool CEkSmiUtf8Check::IsUtf8() {
  if (!m_run.empty() && m_iCodePages > 0) CheckRun();
  return m_bWellFormed && m_bMultiByte && m_iCodePages == 0;
}
