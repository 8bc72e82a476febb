// seeds: tests/data/mediainfo/*.avi tests/data/mediainfo/*.wav
#include "foundation/CEkBufferedFile.h"
#include "mediainfo/CEkAudioInfo2.h"
#include "mediainfo/CEkVideoInfo2.h"
#include "mediainfo/MediaProbe.h"
#include "tests/fuzz/FuzzInput.h"

// Runs the AVI probe alone on each input, saved first as a file on C:; the results go unchecked,
// so only a crash or sanitizer report fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string path = fuzz::WriteInput(data, size, "avi");
  CEkBufferedFile file;
  if (!file.Open(path.c_str())) return 0;
  CEkVideoInfo2 video;
  CEkAudioInfo2 audio;
  ProbeAvi(file, &video, &audio);
  return 0;
}
