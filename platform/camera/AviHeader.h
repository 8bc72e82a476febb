#pragma once
// The main and video-stream headers of an AVI file, read by walking its RIFF chunks, and an in-place fix of
// the four-character codes that name the video codec.

#include "platform/base/Types.h"

#include <optional>
#include <string>

namespace kestu {

struct AviVideoInfo {
  DWORD microSecPerFrame = 0;  // avih: frame period
  DWORD totalFrames = 0;       // avih: frames in the file
  DWORD width = 0;             // avih: frame size
  DWORD height = 0;
  char handler[5] = {};        // strh fccHandler of the first video stream, as text
  char compression[5] = {};    // strf biCompression of that stream, as text
  DWORD scale = 0;             // strh: rate / scale is the frame rate
  DWORD rate = 0;
  DWORD length = 0;            // strh: frames in the stream
  long long handlerOffset = -1;      // file offset of fccHandler
  long long compressionOffset = -1;  // file offset of biCompression
};

// Linux path. None when the file is not an AVI file or has no video stream header.
std::optional<AviVideoInfo> ReadAviVideoInfo(const std::string& path);
// Makes the video stream's fccHandler and biCompression say fourcc (four characters). False when the file
// cannot be read or written or has no video stream header.
bool FixAviFourCC(const std::string& path, const char* fourcc);

}  // namespace kestu
