#include "mediainfo/CAviFile.h"

#include "foundation/CEkBufferedFile.h"
#include "mediainfo/MediaCodecNames.h"
#include "platform/base/CodePage.h"
#include "platform/base/WideText.h"

#include <cstring>

namespace {

constexpr int kMaxListDepth = 8;  // RIFF lists nest two or three deep; deeper is treated as damage

uint32_t U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
bool IsId(const BYTE* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

CAviFile::CAviFile()
    : m_iAudioChannels(0),
      m_dAudioSamplingRate(0),
      m_dAudioBitRate(0),
      m_iVideoWidth(0),
      m_iVideoHeight(0),
      m_dVideoFrameRate(0) {
  m_szAudioCodec[0] = 0;
  m_szVideoCodec[0] = 0;
}

bool CAviFile::ReadBytes(void* destination, int count) { return m_pFile->Read(destination, count) == count; }

void CAviFile::SkipTo(int64_t position) {
  int64_t size = m_pFile->GetSize();
  m_pFile->Seek(static_cast<int>(position < size ? position : size));
}

int CAviFile::Open(CEkBufferedFile& file) {
  m_pFile = &file;
  m_iStreamHeaders = 0;
  file.Seek(0);
  BYTE header[12];
  if (!ReadBytes(header, 8)) return 0;
  if (!IsId(header, "RIFF") && !IsId(header, "RIFX")) return 0;
  if (!ReadBytes(header + 8, 4)) return 0;  // form type: AVI, WAVE, ... not checked
  // The RIFF size counts the form type just read.
  int64_t remaining = static_cast<int64_t>(U32(header + 4)) - 4;
  while (remaining > 0) {
    if (!ReadChunk(remaining, 0)) return 0;
    if (m_iStreamHeaders >= 2) break;
  }
  m_pFile = nullptr;
  return 1;
}

bool CAviFile::ReadChunk(int64_t& remaining, int depth) {
  BYTE header[8];
  if (!ReadBytes(header, 8)) return false;
  uint32_t size = U32(header + 4);
  remaining -= 8;
  if (IsId(header, "LIST")) {
    BYTE type[4];
    if (!ReadBytes(type, 4)) return false;
    if (IsId(type, "hdrl")) {
      BYTE main[64];  // the avih chunk header and the main AVI header
      if (!ReadBytes(main, 64)) return false;
      uint32_t microSecPerFrame = U32(main + 8);
      m_iVideoWidth = static_cast<int>(U32(main + 8 + 32));
      m_iVideoHeight = static_cast<int>(U32(main + 8 + 36));
      m_dVideoFrameRate = microSecPerFrame ? 1000000.0 / microSecPerFrame : 0;
      remaining -= size;
      // The stream lists of hdrl follow as ordinary chunks of the enclosing loop.
      return true;
    }
    if (depth >= kMaxListDepth) return false;
    int64_t inner = static_cast<int64_t>(size) - 4;
    while (inner > 0 && m_iStreamHeaders < 2)
      if (!ReadChunk(inner, depth + 1)) return false;
    remaining -= size;
    return true;
  }
  int64_t rounded = (static_cast<int64_t>(size) + 1) & ~int64_t{1};
  int64_t chunkEnd = m_pFile->GetPosition() + rounded;
  if (IsId(header, "strh") && !ReadStreamHeader(chunkEnd)) return false;
  SkipTo(chunkEnd);
  remaining -= rounded;
  return true;
}

// The stream header and the format chunk after it: a bitmap header for the first stream, a
// wave format for the second.
bool CAviFile::ReadStreamHeader(int64_t chunkEnd) {
  BYTE strh[64];  // 56-byte stream header and the strf chunk header
  if (!ReadBytes(strh, 64)) return false;
  if (m_iStreamHeaders == 0) {
    BYTE bih[40];
    if (!ReadBytes(bih, 40)) return false;
    char fourcc[5] = {static_cast<char>(bih[16]), static_cast<char>(bih[17]), static_cast<char>(bih[18]),
                      static_cast<char>(bih[19]), 0};
    std::u16string name = kestu::AnsiToWide(std::string(fourcc, std::strlen(fourcc)));
    kestu::WideCopy(m_szVideoCodec, kVideoCodecCapacity, name);
  } else {
    BYTE wfx[18];
    if (!ReadBytes(wfx, 18)) return false;
    kestu::WideCopy(m_szAudioCodec, kCodecCapacity, AudioFormatTagName(U16(wfx)));
    m_iAudioChannels = U16(wfx + 2);
    m_dAudioSamplingRate = U32(wfx + 4);
    m_dAudioBitRate = static_cast<double>(static_cast<uint64_t>(U32(wfx + 8)) * 1000 / 125);
  }
  ++m_iStreamHeaders;
  SkipTo(chunkEnd);
  return true;
}
