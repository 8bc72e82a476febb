#pragma once
// Reads the headers of a RIFF file (AVI, also WAV) far enough to describe its first two streams:
// the first stream header is taken as video, the second as audio.

#include "platform/base/Types.h"

#include <cstdint>

class CEkBufferedFile;

class CAviFile {
 public:
  static constexpr int kCodecCapacity = 261;
  static constexpr int kVideoCodecCapacity = 33;  // at most 32 characters

  CAviFile();
  virtual ~CAviFile() = default;

  // 1 when the file is RIFF and its chunks were read, 0 on any short read or another file kind.
  int Open(CEkBufferedFile& file);

  int m_iAudioChannels;                        // nChannels of the audio stream
  double m_dAudioSamplingRate;                 // Hz
  double m_dAudioBitRate;                      // bits per second
  WCHAR m_szAudioCodec[kCodecCapacity];        // from the format tag; empty when unknown
  int m_iVideoWidth;                           // main header width, pixels
  int m_iVideoHeight;                          // main header height, pixels
  double m_dVideoFrameRate;                    // frames per second; 0 when unknown
  WCHAR m_szVideoCodec[kVideoCodecCapacity];   // the four-character compression code

 private:
  bool ReadChunk(int64_t& remaining, int depth);
  bool ReadStreamHeader(int64_t chunkEnd);
  bool ReadBytes(void* destination, int count);
  void SkipTo(int64_t position);

  CEkBufferedFile* m_pFile = nullptr;  // while Open runs; not owned
  int m_iStreamHeaders = 0;            // stream headers seen since Open began
};
