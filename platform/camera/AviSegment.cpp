/*
 * Loads a whole AVI file into memory and picks out the stream headers, the video packets and their
 * key-frame marks. ReadAviSegment checks the file signature, then WalkChunks goes through the
 * chunks recursively, filling the segment by way of the shared Walk state. Index flags are
 * collected separately during the walk and matched to packets by position at the end, since the
 * index normally follows the packets.
 */
#include "platform/camera/AviSegment.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace kestu {
namespace {

constexpr DWORD kIndexKeyFrame = 0x10;

DWORD Le32(const unsigned char* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

bool IsTag(const unsigned char* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Stream 0's video chunks: "00dc" (compressed) and "00db" (uncompressed).
bool IsVideoChunk(const unsigned char* p) { return p[0] == '0' && p[1] == '0' && p[2] == 'd' && (p[3] == 'c' || p[3] == 'b'); }

// State carried through the recursion. It refers to the caller's segment, so results land there
// directly.
struct Walk {
  AviSegment& segment;
  std::vector<DWORD> indexFlags;  // flags of the video entries of idx1, in order
  bool inVideo = false;
};

// Handles the chunks in bytes[begin, end). A chunk that claims more than the space left ends this
// level, and whatever was found earlier is kept.
void WalkChunks(Walk& walk, size_t begin, size_t end, int depth) {
  // Bounds the recursion on nested lists: levels 0 to 4 are walked, deeper ones ignored.
  if (depth > 4) return;
  const std::vector<unsigned char>& b = walk.segment.bytes;
  size_t pos = begin;
  while (pos + 8 <= end) {
    const unsigned char* chunk = &b[pos];
    const DWORD size = Le32(chunk + 4);
    if (size > end - pos - 8) return;
    const unsigned char* body = chunk + 8;
    const size_t bodyAt = pos + 8;
    if (IsTag(chunk, "LIST") && size >= 4) {
      const bool movi = IsTag(body, "movi");
      if (movi) {
        // Packets are taken in file order; other chunks in the list (index pieces, padding) are passed over.
        size_t at = bodyAt + 4;
        const size_t listEnd = bodyAt + size;
        while (at + 8 <= listEnd) {
          const DWORD packetSize = Le32(&b[at + 4]);
          // A packet cut off by the end of the list is dropped, while the complete ones before it
          // stay.
          if (packetSize > listEnd - at - 8) break;
          if (IsVideoChunk(&b[at])) walk.segment.packets.push_back({at + 8, packetSize, false});
          at += 8 + packetSize + (packetSize & 1);
        }
      } else {
        const bool wasVideo = walk.inVideo;
        // The flag holds only within one stream's list, so a strf from another stream is not
        // mistaken for the video format.
        walk.inVideo = false;
        WalkChunks(walk, bodyAt + 4, bodyAt + size, depth + 1);
        walk.inVideo = wasVideo;
      }
    } else if (IsTag(chunk, "avih") && walk.segment.avih.empty() && size >= 56) {
      walk.segment.avih.assign(body, body + size);
    } else if (IsTag(chunk, "strh") && walk.segment.strh.empty() && size >= 56 && IsTag(body, "vids")) {
      walk.segment.strh.assign(body, body + size);
      // Set only for the first video stream; a later one fails the empty test above, so its strf
      // is passed over too.
      walk.inVideo = true;
    } else if (IsTag(chunk, "strf") && walk.inVideo && walk.segment.strf.empty() && size >= 40) {
      walk.segment.strf.assign(body, body + size);
    } else if (IsTag(chunk, "idx1") && depth == 0) {
      // Entries are 16 bytes, with the flags in the second four. A partial entry at the end is
      // ignored.
      for (size_t at = bodyAt; at + 16 <= bodyAt + size; at += 16)
        if (IsVideoChunk(&b[at])) walk.indexFlags.push_back(Le32(&b[at + 4]));
    }
    // The pad byte can carry pos one past end; the loop condition then stops the walk.
    pos += 8 + size + (size & 1);
  }
}

}  // namespace

std::optional<AviSegment> ReadAviSegment(const std::string& path, size_t maxBytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  AviSegment segment;
  segment.bytes.assign(std::istreambuf_iterator<char>(file), {});
  const std::vector<unsigned char>& b = segment.bytes;
  // The length is tested before the tags, so a short or empty file is refused without reading
  // beyond its bytes.
  if (b.size() > maxBytes || b.size() < 12 || !IsTag(&b[0], "RIFF") || !IsTag(&b[8], "AVI ")) return std::nullopt;
  Walk walk{segment, {}};
  WalkChunks(walk, 12, b.size(), 0);
  // All three headers are required, but a file with headers and no packets is still returned.
  if (segment.avih.empty() || segment.strh.empty() || segment.strf.empty()) return std::nullopt;
  // Key frames as the index marks them; without an index only the first packet is known to be one.
  for (size_t i = 0; i < segment.packets.size(); ++i)
    segment.packets[i].key = i < walk.indexFlags.size() ? (walk.indexFlags[i] & kIndexKeyFrame) != 0 : i == 0;
  // Packets refer to their bytes by index rather than by pointer, so they stay correct when the
  // segment is moved or copied.
  return segment;
}

}  // namespace kestu
