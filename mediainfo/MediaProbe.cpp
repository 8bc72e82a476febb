#include "mediainfo/MediaProbe.h"

#include "foundation/CEkBufferedFile.h"
#include "mediainfo/CAviFile.h"
#include "mediainfo/CEkAudioInfo2.h"
#include "mediainfo/CEkVideoInfo2.h"
#include "mediainfo/MatroskaReader.h"
#include "mediainfo/MediaCodecNames.h"
#include "platform/base/WideText.h"

#include <cstdint>

namespace {

void SetText(WCHAR* dest, size_t capacity, LPCWSTR text) { kestu::WideCopy(dest, capacity, text ? text : u""); }

// Frames per second from nanoseconds per frame, taken as a signed 32-bit value the way the
// panel always has; a value that is not positive there gives 0 rather than a division by zero.
double FrameRateOf(uint64_t defaultDuration) {
  int32_t ns = static_cast<int32_t>(static_cast<uint32_t>(defaultDuration));
  return ns > 0 ? 1000000000.0 / ns : 0;
}

// Whole hertz; values a 32-bit count cannot hold (or NaN) give 0.
double WholeHertz(double frequency) {
  if (!(frequency >= 0 && frequency < 2147483648.0)) return 0;
  return static_cast<double>(static_cast<int32_t>(frequency));
}

}  // namespace

int ProbeMatroska(CEkBufferedFile& file, CEkVideoInfo2* pVideo, CEkAudioInfo2* pAudio) {
  MatroskaReader* reader = OpenMatroskaReader(&file, 0);
  if (!reader) return 0;
  int count = GetTrackCount(reader);
  for (int i = 0; i < count; ++i) {
    const MatroskaTrackInfo* track = GetTrackInfo(reader, i);
    LPCWSTR name = nullptr;
    switch (LookUpMatroskaCodec(track->CodecID.c_str(), &name)) {
      case MediaKind::kVideo:
        if (!pVideo) break;
        SetText(pVideo->m_szCodec, CEkVideoInfo2::kTextCapacity, name);
        pVideo->m_iWidth = static_cast<int>(track->Video.PixelWidth);
        pVideo->m_iHeight = static_cast<int>(track->Video.PixelHeight);
        pVideo->m_dFrameRate = track->DefaultDuration ? FrameRateOf(track->DefaultDuration) : 0;
        break;
      case MediaKind::kAudio:
        if (!pAudio) break;
        SetText(pAudio->m_szCodec, CEkAudioInfo2::kTextCapacity, name);
        pAudio->m_iChannels = static_cast<int>(track->Audio.Channels);
        pAudio->m_dSamplingRate = WholeHertz(track->Audio.SamplingFreq);
        pAudio->m_dBitRate = 0;  // a Matroska track header carries no bit rate
        break;
      case MediaKind::kNone: break;
    }
  }
  CloseMatroskaReader(&file, reader);
  return 1;
}

int ProbeAvi(CEkBufferedFile& file, CEkVideoInfo2* pVideo, CEkAudioInfo2* pAudio) {
  CAviFile avi;
  if (!avi.Open(file)) return 0;
  if (pAudio) {
    SetText(pAudio->m_szCodec, CEkAudioInfo2::kTextCapacity, avi.m_szAudioCodec);
    pAudio->m_iChannels = avi.m_iAudioChannels;
    pAudio->m_dSamplingRate = avi.m_dAudioSamplingRate;
    pAudio->m_dBitRate = avi.m_dAudioBitRate;
  }
  if (pVideo) {
    SetText(pVideo->m_szCodec, CEkVideoInfo2::kTextCapacity, avi.m_szVideoCodec);
    pVideo->m_dFrameRate = avi.m_dVideoFrameRate;
    pVideo->m_iWidth = avi.m_iVideoWidth;
    pVideo->m_iHeight = avi.m_iVideoHeight;
  }
  return 1;
}

int ProbeMediaFile(CEkVideoInfo2* pVideo, LPCWSTR path, CEkAudioInfo2* pAudio) {
  if (!pVideo || !path) return 0;
  // Matroska first, then RIFF; each probe gets the file freshly opened.
  const struct {
    int (*probe)(CEkBufferedFile&, CEkVideoInfo2*, CEkAudioInfo2*);
    LPCWSTR container;
  } kProbes[] = {{ProbeMatroska, u"MKV"}, {ProbeAvi, u"AVI"}};
  for (const auto& probe : kProbes) {
    CEkBufferedFile file;
    if (!file.Open(path)) continue;
    pVideo->Clear();
    if (probe.probe(file, pVideo, pAudio) == 1) {
      SetText(pVideo->m_szContainer, CEkVideoInfo2::kTextCapacity, probe.container);
      return 1;
    }
  }
  pVideo->Clear();
  return 0;
}
