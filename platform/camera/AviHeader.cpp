/*
 * Finds an AVI file's header list, reads the main header and the first video stream's headers from
 * it, and can overwrite the codec codes in place. ReadAviVideoInfo steps over top-level chunks
 * until it meets "hdrl", loads that list and lets ParseHeaderList descend through it. The parser
 * also records where the two codes lie in the file, and FixAviFourCC writes to those offsets,
 * leaving the file's length unchanged.
 */
#include "platform/camera/AviHeader.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace kestu {
namespace {

// Each byte is widened before shifting; a top byte of 0x80 or more would not fit a signed int
// after the shift by 24.
DWORD Le32(const unsigned char* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

bool IsTag(const unsigned char* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// The headers sit in the "hdrl" list at the front; anything bigger than this is not a file we wrote.
constexpr DWORD kMaxHeaderList = 1 << 20;

// Walks the chunks of the header list held in data[begin, end); base is the file offset of data[0].
void ParseHeaderList(const std::vector<unsigned char>& data, size_t begin, size_t end, long long base,
                     AviVideoInfo& info, bool& inVideo, bool& haveVideo, int depth = 0) {
  if (depth > 4) return;  // real files nest two deep; a damaged one must not run the stack out
  size_t pos = begin;
  while (pos + 8 <= end) {
    const unsigned char* chunk = &data[pos];
    DWORD size = Le32(chunk + 4);
    // Comparing with the space left avoids adding an untrusted size to pos. What was parsed before
    // the bad chunk stays in info.
    if (size > end - pos - 8) return;
    const unsigned char* body = chunk + 8;
    if (IsTag(chunk, "LIST") && size >= 4) {
      // A strf describes the strh before it in the same list, so every nested list starts with the
      // flag cleared and the outer value returns afterwards.
      bool wasVideo = inVideo;
      inVideo = false;
      ParseHeaderList(data, pos + 12, pos + 8 + size, base, info, inVideo, haveVideo, depth + 1);
      inVideo = wasVideo;
    } else if (IsTag(chunk, "avih") && size >= 40) {
      info.microSecPerFrame = Le32(body);
      info.totalFrames = Le32(body + 16);
      info.width = Le32(body + 32);
      info.height = Le32(body + 36);
    } else if (IsTag(chunk, "strh") && size >= 36 && !haveVideo && IsTag(body, "vids")) {
      std::memcpy(info.handler, body + 4, 4);
      info.scale = Le32(body + 20);
      info.rate = Le32(body + 24);
      info.length = Le32(body + 32);
      // With the list at file offset 12 and this chunk at 88 in data, the code lies at 12 + 88 + 8
      // + 4 = 112.
      info.handlerOffset = base + static_cast<long long>(pos) + 8 + 4;
      inVideo = true;
    } else if (IsTag(chunk, "strf") && size >= 20 && inVideo && !haveVideo) {
      std::memcpy(info.compression, body + 16, 4);
      info.compressionOffset = base + static_cast<long long>(pos) + 8 + 16;
      // From here on, later video streams are ignored, so both codes and both offsets belong to
      // one stream.
      haveVideo = true;
    }
    // The pad byte after an odd body is not in its size: a 5-byte body advances pos by 14.
    pos += 8 + size + (size & 1);
  }
}

}  // namespace

std::optional<AviVideoInfo> ReadAviVideoInfo(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char head[12];
  if (!file.read(reinterpret_cast<char*>(head), sizeof head) || !IsTag(head, "RIFF") || !IsTag(head + 8, "AVI "))
    return std::nullopt;
  // The top-level chunks up to the header list; OpenCV and every common muxer put it first.
  long long offset = 12;
  // Twelve bytes cover tag, size and, for a list, its type.
  unsigned char chunk[12];
  while (file.seekg(offset) && file.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
    DWORD size = Le32(chunk + 4);
    if (IsTag(chunk, "LIST") && IsTag(chunk + 8, "hdrl")) {
      // The limit is checked before the size is used to allocate memory.
      if (size < 4 || size > kMaxHeaderList) return std::nullopt;
      // The list's own 8-byte header is loaded too, so data[0] matches offset and positions
      // convert by simple addition.
      std::vector<unsigned char> data(size + 8);
      if (!file.seekg(offset) || !file.read(reinterpret_cast<char*>(data.data()), data.size())) return std::nullopt;
      AviVideoInfo info;
      bool inVideo = false, haveVideo = false;
      ParseHeaderList(data, 12, data.size(), offset, info, inVideo, haveVideo);
      if (!haveVideo) return std::nullopt;
      return info;
    }
    // Packets before any header list mean there is nothing to read.
    if (IsTag(chunk, "LIST") && IsTag(chunk + 8, "movi")) return std::nullopt;
    offset += 8 + static_cast<long long>(size) + (size & 1);
  }
  return std::nullopt;
}

bool FixAviFourCC(const std::string& path, const char* fourcc) {
  if (!fourcc || std::strlen(fourcc) != 4) return false;
  std::optional<AviVideoInfo> info = ReadAviVideoInfo(path);
  if (!info) return false;
  // A file that already has the right codes succeeds without being opened for writing.
  if (std::memcmp(info->handler, fourcc, 4) == 0 && std::memcmp(info->compression, fourcc, 4) == 0) return true;
  // Opening for both input and output keeps the existing contents; output alone would truncate the
  // file.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!file) return false;
  for (long long at : {info->handlerOffset, info->compressionOffset}) {
    if (!file.seekp(at) || !file.write(fourcc, 4)) return false;
  }
  // Writes may still be buffered, so success is known only after the flush.
  return static_cast<bool>(file.flush());
}

}  // namespace kestu
