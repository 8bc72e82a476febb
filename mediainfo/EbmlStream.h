#pragma once
// EBML primitives over a buffered file: element ids, sizes, integers, floats and texts, all
// big-endian. Every read checks the file's end; the first failure is kept as a message and
// every later read fails too, so that callers unwind with plain return values.

#include "platform/base/Types.h"

#include <cstdint>
#include <string>

class CEkBufferedFile;

class EbmlStream {
 public:
  static constexpr uint64_t kUnknownSize = ~uint64_t{0};
  static constexpr int kErrorCapacity = 128;  // 127 characters and the terminator

  explicit EbmlStream(CEkBufferedFile& file) : m_file(file) {}

  // Records the first failure (formatted like printf, cut to 127 characters); returns false.
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool Failed() const { return m_bFailed; }
  const char* Error() const { return m_szError; }

  int64_t Position() const;
  int64_t FileSize() const;
  bool AtEnd() const;
  // Positions beyond the file (or beyond what the reader can address) leave the cursor at the end.
  void SeekTo(int64_t position);

  bool ReadId(uint32_t& id);
  // The id at the cursor, which stays where it is; false (without failing) when none is there.
  bool PeekId(uint32_t& id);
  // bAllowUnknown: the all-ones size is returned as kUnknownSize instead of failing.
  bool ReadSize(uint64_t& size, bool bAllowUnknown = false);
  // An element header: id and size, and where its data ends (capped to stay addressable).
  bool ReadHeader(uint32_t& id, uint64_t& size, int64_t& end, bool bAllowUnknown = false);
  bool ReadUInt(uint64_t size, uint64_t& value);
  // An unsigned integer that must lie in [min, max]; otherwise fails with message, which may show
  // the value with %d.
  bool ReadUIntIn(uint64_t size, uint64_t min, uint64_t max, uint64_t& value, const char* message);
  bool ReadSInt(uint64_t size, int64_t& value);
  bool ReadFloat(uint64_t size, double& value);
  // Keeps at most iCapacity - 1 bytes (up to the first zero byte); the rest of the element is skipped.
  bool ReadString(uint64_t size, std::string& text, int iCapacity);
  // Reads exactly size bytes into data.
  bool ReadBytes(uint64_t size, std::string& data);
  bool Skip(uint64_t size);
  // True while the cursor is inside a container that ends at end; end of file first fails.
  bool InContainer(int64_t end);

  CEkBufferedFile& File() { return m_file; }

 private:
  bool ReadByte(BYTE& b, const char* eofMessage);

  CEkBufferedFile& m_file;               // not owned
  bool m_bFailed = false;                // a check failed; all reads now fail
  char m_szError[kErrorCapacity] = {};   // message of the first failure
};
