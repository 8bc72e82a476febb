/*
 * Turns the bytes of a buffered file into EBML ids, sizes and values, with the file's own cursor
 * as the one position. A caller reads a header, which leaves the cursor on the element's data,
 * then passes the decoded size to the read that fits the type, or to Skip. Integers are built from
 * ReadByte, which turns the end of the file into a failure; PeekId reads the file directly, since
 * it must not fail.
 */
#include "mediainfo/EbmlStream.h"

#include "foundation/CEkBufferedFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

bool EbmlStream::Fail(const char* format, ...) {
  if (m_bFailed) return false;
  m_bFailed = true;
  va_list args;
  va_start(args, format);
  std::vsnprintf(m_szError, sizeof m_szError, format, args);
  va_end(args);
  return false;
}

int64_t EbmlStream::Position() const { return m_file.GetPosition(); }

int64_t EbmlStream::FileSize() const { return m_file.GetSize(); }

bool EbmlStream::AtEnd() const { return m_file.IsEnd(); }

void EbmlStream::SeekTo(int64_t position) {
  if (position < 0) position = 0;
  if (position > FileSize()) position = FileSize();
  m_file.Seek(static_cast<int>(position));
}

bool EbmlStream::ReadByte(BYTE& b, const char* eofMessage) {
  if (m_bFailed) return false;
  if (m_file.IsEnd()) return Fail("%s", eofMessage);
  b = m_file.ReadByte();
  return true;
}

bool EbmlStream::ReadId(uint32_t& id) {
  BYTE b;
  if (!ReadByte(b, "Got EOF while reading EBML ID")) return false;
  int length;
  // The highest set bit of the first byte gives the length and stays in the id: 0x42 has 0x40 on
  // top, so one more byte follows, and 0x42 0x86 becomes 0x4286.
  if (b & 0x80)
    length = 1;
  else if (b & 0x40)
    length = 2;
  else if (b & 0x20)
    length = 3;
  else if (b & 0x10)
    length = 4;
  else
    return Fail("Invalid first byte of EBML ID: %02X", b);
  id = b;
  for (int i = 1; i < length; ++i) {
    if (!ReadByte(b, "Got EOF while reading EBML ID")) return false;
    id = (id << 8) | b;
  }
  return true;
}

bool EbmlStream::PeekId(uint32_t& id) {
  if (m_bFailed) return false;
  int64_t start = Position();
  id = 0;
  int length = 0;
  for (int i = 0; i < 4 && !AtEnd(); ++i) {
    BYTE b = m_file.ReadByte();
    if (i == 0) {
      length = (b & 0x80) ? 1 : (b & 0x40) ? 2 : (b & 0x20) ? 3 : (b & 0x10) ? 4 : 0;
      if (length == 0) break;
    }
    id = (id << 8) | b;
    if (i + 1 == length) break;
  }
  // An id cut off by the end of the file is not whole: with a length of 4 and 2 bytes left, the
  // cursor has moved only 2.
  bool whole = length > 0 && Position() - start == length;
  SeekTo(start);
  return whole;
}

bool EbmlStream::ReadSize(uint64_t& size, bool bAllowUnknown) {
  BYTE b;
  if (!ReadByte(b, "Got EOF while reading EBML unsigned integer")) return false;
  // Without a set bit the loop below would never end.
  if (b == 0) return Fail("Invalid first byte of EBML integer: 0");
  int length = 1;
  BYTE mask = 0x80;
  while (!(b & mask)) {
    mask >>= 1;
    ++length;
  }
  // The marker bit is dropped, unlike in an id: 0x40 0x23 has length 2 and value 0x23. When all
  // the remaining bits are 1, as in 0xFF, the size is unknown.
  uint64_t value = b & (mask - 1);
  bool allOnes = value == static_cast<uint64_t>(mask - 1);
  for (int i = 1; i < length; ++i) {
    if (!ReadByte(b, "Got EOF while reading EBML unsigned integer")) return false;
    value = (value << 8) | b;
    allOnes = allOnes && b == 0xFF;
  }
  if (allOnes) {
    if (!bAllowUnknown) return Fail("Unspecified element size is not supported here.");
    size = kUnknownSize;
    return true;
  }
  size = value;
  return true;
}

bool EbmlStream::ReadHeader(uint32_t& id, uint64_t& size, int64_t& end, bool bAllowUnknown) {
  if (!ReadId(id) || !ReadSize(size, bAllowUnknown)) return false;
  // Sizes are at most 2^56; anything past the file is simply "beyond the end".
  const int64_t kFar = int64_t{1} << 60;
  // An unknown size must be replaced before the signed cast; 2^60 is above every size the encoding
  // can hold and leaves room for the sum.
  end = size == kUnknownSize || size >= static_cast<uint64_t>(kFar) ? kFar : Position() + static_cast<int64_t>(size);
  return true;
}

bool EbmlStream::ReadUInt(uint64_t size, uint64_t& value) {
  if (m_bFailed) return false;
  if (size > 8) return Fail("Unsupported integer size in readUInt: %u", static_cast<unsigned>(size));
  value = 0;
  for (uint64_t i = 0; i < size; ++i) {
    BYTE b;
    if (!ReadByte(b, "Got EOF while reading EBML unsigned integer")) return false;
    value = (value << 8) | b;
  }
  return true;
}

bool EbmlStream::ReadUIntIn(uint64_t size, uint64_t min, uint64_t max, uint64_t& value, const char* message) {
  if (!ReadUInt(size, value)) return false;
  if (value >= min && value <= max) return true;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return Fail(message, static_cast<int>(value > 0x7FFFFFFF ? 0x7FFFFFFF : value));
#pragma GCC diagnostic pop
}

bool EbmlStream::ReadSInt(uint64_t size, int64_t& value) {
  uint64_t u;
  if (!ReadUInt(size, u)) return false;
  // Copies the sign bit into the unused high bytes: 0xFFD8 in two bytes is 65496 and becomes -40.
  // Sizes 0 and 8 stay out because a shift would be undefined for them.
  if (size > 0 && size < 8 && (u >> (size * 8 - 1)) & 1) u |= ~uint64_t{0} << (size * 8);
  value = static_cast<int64_t>(u);
  return true;
}

bool EbmlStream::ReadFloat(uint64_t size, double& value) {
  if (m_bFailed) return false;
  if (size != 4 && size != 8) return Fail("Invalid float size in readFloat: %u", static_cast<unsigned>(size));
  uint64_t bits;
  if (!ReadUInt(size, bits)) return false;
  if (size == 4) {
    uint32_t b32 = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &b32, sizeof f);
    value = f;
  } else {
    std::memcpy(&value, &bits, sizeof value);
  }
  return true;
}

bool EbmlStream::ReadString(uint64_t size, std::string& text, int iCapacity) {
  if (m_bFailed) return false;
  if (iCapacity < 1) return Fail("Invalid buffer size in readString: %d", iCapacity);
  text.clear();
  uint64_t keep = size < static_cast<uint64_t>(iCapacity - 1) ? size : static_cast<uint64_t>(iCapacity - 1);
  bool ended = false;
  for (uint64_t i = 0; i < keep; ++i) {
    BYTE b;
    if (!ReadByte(b, "Got EOF while reading EBML unsigned integer")) return false;
    // Bytes after the zero are still read, so that the cursor ends up behind the element.
    if (b == 0) ended = true;
    if (!ended) text.push_back(static_cast<char>(b));
  }
  return Skip(size - keep);
}

bool EbmlStream::ReadBytes(uint64_t size, std::string& data) {
  if (m_bFailed) return false;
  // Checked before the resize, so that a damaged size cannot ask for more memory than the file has
  // bytes left.
  if (size > static_cast<uint64_t>(FileSize() - Position())) return Fail("Unexpected EOF while reading EBML container");
  data.resize(static_cast<size_t>(size));
  int got = size ? m_file.Read(data.data(), static_cast<int>(size)) : 0;
  if (static_cast<uint64_t>(got) != size) return Fail("Unexpected EOF while reading EBML container");
  return true;
}

bool EbmlStream::Skip(uint64_t size) {
  if (m_bFailed) return false;
  if (size == 0) return true;
  int64_t room = FileSize() - Position();
  // Compared before adding, so a huge size cannot overflow; it leaves the cursor at the end of the
  // file without failing.
  SeekTo(size >= static_cast<uint64_t>(room) ? FileSize() : Position() + static_cast<int64_t>(size));
  return true;
}

bool EbmlStream::InContainer(int64_t end) {
  if (m_bFailed) return false;
  // Tested before the end of the file, because a container may end exactly there. False can also
  // mean a failure, so callers check Failed after their loop.
  if (Position() >= end) return false;
  if (AtEnd()) return Fail("Unexpected EOF while reading EBML container");
  return true;
}
