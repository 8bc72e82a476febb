// seeds: tests/data/mediainfo/*.mkv
#include "foundation/CEkBufferedFile.h"
#include "mediainfo/CEkAudioInfo2.h"
#include "mediainfo/CEkVideoInfo2.h"
#include "mediainfo/MatroskaReader.h"
#include "mediainfo/MediaProbe.h"
#include "tests/fuzz/FuzzInput.h"

// Reads each input as Matroska twice through the track reader, without and with
// kMatroskaAvoidSeeks, then once more through ProbeMediaFile, which gets the path instead of an
// open file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string path = fuzz::WriteInput(data, size, "mkv");
  for (unsigned flags : {0u, kMatroskaAvoidSeeks}) {
    CEkBufferedFile file;
    if (!file.Open(path.c_str())) return 0;
    MatroskaReader* reader = OpenMatroskaReader(&file, flags);
    // Volatile, so the compiler has to keep the sums and the track fields they read.
    volatile size_t sink = 0;
    for (int i = 0; i < GetTrackCount(reader); ++i) {
      const MatroskaTrackInfo* track = GetTrackInfo(reader, i);
      sink = sink + track->CodecID.size() + track->Name.size() + track->CodecPrivate.size() + track->Video.PixelWidth;
    }
    CloseMatroskaReader(&file, reader);
  }
  CEkVideoInfo2 video;
  CEkAudioInfo2 audio;
  ProbeMediaFile(&video, path.c_str(), &audio);
  return 0;
}
