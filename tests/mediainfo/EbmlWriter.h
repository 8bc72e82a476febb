/*
 * Each helper returns a finished byte string, so a file is written by nesting calls from the
 * inside out. The value writers make a payload, Element puts the id and size in front, and Master
 * joins children in the order given. Nothing is validated, which lets a test write broken files
 * with the same calls.
 */
#pragma once
// Builds EBML bytes for hand-made Matroska files in tests.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace ebml {

using Bytes = std::string;

// Ids already contain their length marker, so only leading zero bytes are dropped: 0x4286 becomes
// 42 86 and 0xEC a single byte. An id of 0 gives an empty string.
inline Bytes Id(uint32_t id) {
  Bytes out;
  for (int shift = 24; shift >= 0; shift -= 8)
    if ((id >> shift) || !out.empty()) out.push_back(static_cast<char>((id >> shift) & 0xFF));
  return out;
}

// Size as an 8-byte EBML integer, so that every size fits.
inline Bytes Size(uint64_t size) {
  // A first byte of 01 announces seven more bytes. Size 5 becomes 01 00 00 00 00 00 00 05.
  Bytes out(1, static_cast<char>(0x01));
  for (int shift = 48; shift >= 0; shift -= 8) out.push_back(static_cast<char>((size >> shift) & 0xFF));
  return out;
}

// All data bits set is the value EBML reserves for an unknown size.
inline Bytes UnknownSize() { return Bytes("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8); }

inline Bytes Element(uint32_t id, const Bytes& payload) { return Id(id) + Size(payload.size()) + payload; }

// The payload is eight bytes, high byte first, whatever the value, so an element's length does not
// depend on its number.
inline Bytes UInt(uint32_t id, uint64_t value) {
  Bytes payload;
  for (int shift = 56; shift >= 0; shift -= 8) payload.push_back(static_cast<char>((value >> shift) & 0xFF));
  return Element(id, payload);
}

inline Bytes Float(uint32_t id, double value) {
  // Copies the bit pattern, which then goes out high byte first like an integer.
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Bytes payload;
  for (int shift = 56; shift >= 0; shift -= 8) payload.push_back(static_cast<char>((bits >> shift) & 0xFF));
  return Element(id, payload);
}

inline Bytes String(uint32_t id, const std::string& text) { return Element(id, text); }

inline Bytes Master(uint32_t id, std::initializer_list<Bytes> children) {
  Bytes payload;
  for (const Bytes& child : children) payload += child;
  return Element(id, payload);
}

inline Bytes Header(const std::string& docType = "matroska") {
  return Master(0x1A45DFA3, {UInt(0x4286, 1), UInt(0x42F7, 1), UInt(0x42F2, 4), UInt(0x42F3, 8),
                             String(0x4282, docType), UInt(0x4287, 4), UInt(0x4285, 2)});
}

inline Bytes Info(const std::string& writingApp = "test writer") {
  return Master(0x1549A966, {UInt(0x2AD7B1, 1000000), Float(0x4489, 2000.0), String(0x4D80, "test muxer"),
                             String(0x5741, writingApp)});
}

// The frame's time is the cluster timecode plus the signed 16-bit offset in the block:
// Cluster(1000, 5) puts it at 1005.
inline Bytes Cluster(uint64_t timecode = 0, int16_t relative = 0) {
  Bytes block;
  block.push_back(static_cast<char>(0x81));  // track 1
  block.push_back(static_cast<char>((relative >> 8) & 0xFF));
  block.push_back(static_cast<char>(relative & 0xFF));
  block.push_back(0);  // flags
  block += "frame";
  return Master(0x1F43B675, {UInt(0xE7, timecode), Master(0xA0, {Element(0xA1, block)})});
}

inline Bytes VideoTrack(unsigned number, const std::string& codecId, uint64_t width, uint64_t height,
                        uint64_t defaultDuration) {
  Bytes video = Master(0xE0, {UInt(0xB0, width), UInt(0xBA, height)});
  Bytes entry = UInt(0xD7, number) + UInt(0x73C5, number * 1000) + UInt(0x83, 1) + String(0x86, codecId) + video;
  // A duration of 0 leaves the element out instead of writing a zero.
  if (defaultDuration) entry += UInt(0x23E383, defaultDuration);
  return Element(0xAE, entry);
}

// An empty audio list still writes the audio master, with nothing in it, so the reader has to
// supply the defaults.
inline Bytes AudioTrack(unsigned number, const std::string& codecId, std::initializer_list<Bytes> audio) {
  return Master(0xAE, {UInt(0xD7, number), UInt(0x83, 2), String(0x86, codecId), Master(0xE1, audio)});
}

inline Bytes Tracks(std::initializer_list<Bytes> entries) { return Master(0x1654AE6B, entries); }

inline Bytes Segment(std::initializer_list<Bytes> children) { return Master(0x18538067, children); }

}  // namespace ebml
