#pragma once
// A short AVI file that OpenCV's video writer has finished: its stream headers and its video packets, read
// whole into memory so that a clip can take the packets over.

#include "platform/base/Types.h"

#include <optional>
#include <string>
#include <vector>

namespace kestu {

struct AviSegment {
  struct Packet {
    size_t offset;  // where the packet's bytes start in bytes
    DWORD size;     // how many bytes it has
    bool key;       // a key frame (decodable on its own)
  };
  std::vector<unsigned char> bytes;  // the whole file
  std::vector<unsigned char> avih;   // body of the main header
  std::vector<unsigned char> strh;   // body of the video stream header
  std::vector<unsigned char> strf;   // body of the video format (bitmap header and the codec's extra data)
  std::vector<Packet> packets;       // the video packets of stream 0, in order
};

// None when the file cannot be read or has no video stream. Files above maxBytes are refused.
std::optional<AviSegment> ReadAviSegment(const std::string& path, size_t maxBytes = 64u << 20);

}  // namespace kestu
