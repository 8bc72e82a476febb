#pragma once
// One TrackEntry of a Matroska file, in file order. The probe reads CodecID, DefaultDuration,
// the video picture size and the audio sampling frequency and channels.

#include "platform/base/Types.h"

#include <cstdint>
#include <string>

struct MatroskaTrackInfo {
  unsigned Number = 0;        // TrackNumber, at most 255
  uint64_t UID = 0;           // TrackUID
  unsigned Type = 0;          // 1 video, 2 audio, ... (1 to 254)
  unsigned TrackOverlay = 0;  // at most 255

  bool Enabled = true;    // FlagEnabled
  bool Default = true;    // FlagDefault
  bool Lacing = true;     // FlagLacing
  bool DecodeAll = true;  // decode-all flag

  uint32_t MinCache = 0;         // frames
  uint32_t MaxCache = 0;         // frames
  uint64_t DefaultDuration = 0;  // nanoseconds per frame; 0 when absent
  double TimecodeScale = 1.0;    // TrackTimecodeScale

  std::string CodecPrivate;         // at most 256 KiB
  unsigned CompMethod = 0;          // ContentCompAlgo of the compression in use
  bool CompEnabled = false;         // the track's frames are compressed
  std::string CompMethodPrivate;    // ContentCompSettings (header-stripping bytes)

  std::string Name;            // at most 1023 bytes
  std::string Language = "eng";  // at most 1023 bytes
  std::string CodecID;         // required, at most 1023 bytes

  struct {
    unsigned DisplayUnit = 0;      // 0 pixels, 1 centimetres, 2 inches
    unsigned AspectRatioType = 0;  // 0 free, 1 keep, 2 fixed
    unsigned StereoMode = 0;       // 0 to 3
    bool Interlaced = false;       // FlagInterlaced
    uint32_t PixelWidth = 0;
    uint32_t PixelHeight = 0;
    uint32_t DisplayWidth = 0;   // the pixel width when not given
    uint32_t DisplayHeight = 0;  // the pixel height when not given
    uint32_t ColourSpace = 0;    // four-character code
    double GammaValue = 0;
  } Video;

  struct {
    double SamplingFreq = 0;        // Hz; 8000 for an audio track that does not say
    double OutputSamplingFreq = 0;  // Hz; the sampling frequency when not given
    unsigned Channels = 0;          // 1 to 255; 1 for an audio track that does not say
    unsigned BitDepth = 0;          // 1 to 255; 0 when absent
  } Audio;
};
