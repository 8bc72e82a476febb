#pragma once
// A block-buffered reader for byte-at-a-time parsers (settings, play lists, subtitles, Matroska headers):
// one 4096-byte block holds the cursor, so reading a byte is an index into memory and the file is read
// only when the cursor crosses into another block.

#include "platform/base/Types.h"

#include <memory>
#include <vector>

class CEkBufferedFile {
 public:
  static constexpr int kBlockSize = 4096;

  CEkBufferedFile() = default;
  virtual ~CEkBufferedFile();
  CEkBufferedFile(const CEkBufferedFile&) = delete;
  CEkBufferedFile& operator=(const CEkBufferedFile&) = delete;

  // Opens an existing file for reading (others may read it too); 1 on success, 0 leaves the reader closed.
  int Open(const WCHAR* path);
  // Reads from a handle the caller opened and keeps; loads nothing yet. 1 on success, 0 for a bad handle.
  int Attach(HANDLE hFile);
  // Closes the handle when Open opened it and forgets the block.
  void Close();

  // The size of an open file as the reader's 32-bit cursor sees it: a larger file counts as its first 2 GB,
  // and a size that cannot be read as 0.
  static int CappedFileSize(HANDLE hFile);

  int GetPosition() const { return m_iPosition; }
  int GetSize() const { return m_iSize; }
  bool IsEnd() const { return m_iPosition >= m_iSize; }

  // Moves the cursor and loads the block that holds it. 0 when closed, at or past the end, or negative
  // (a negative position leaves the cursor where it was).
  int Seek(int position);
  // The byte at the cursor, which then advances; 0 at the end (test IsEnd when a zero byte matters).
  BYTE ReadByte();
  // Steps the cursor back one byte and returns that byte; 0 at the start.
  BYTE ReadPrevByte();
  // Copies up to count bytes from the cursor; returns the number copied.
  int Read(void* destination, int count);
  // Reads one line of at most maxBytes file bytes (two per character when utf16 is set), without its
  // line feed and the carriage return before it. destination holds at least maxBytes + 1 characters.
  // Returns the characters written including the terminator (UTF-16), or the bytes taken plus one (ANSI);
  // -1 at the end of the file.
  int ReadLine(WCHAR* destination, int maxBytes, BOOL utf16);

 private:
  // Loads the block of m_iPosition when another one is in memory; the cursor is below m_iSize.
  void EnsureBlock() {
    if ((m_iPosition / kBlockSize) != m_iBlockIndex) Seek(m_iPosition);
  }

  HANDLE m_hFile = nullptr;             // the file being read; null when closed
  std::unique_ptr<BYTE[]> m_pBlock;     // kBlockSize bytes of the file and a terminating zero; null when closed
  int m_iBlockIndex = -1;               // which block m_pBlock holds (position / kBlockSize); -1 for none
  int m_iPosition = 0;                  // read cursor, bytes from the start of the file
  int m_iSize = 0;                      // file size in bytes, taken when the file was attached
  BOOL m_bOwnsFile = FALSE;             // 1 when Open opened the handle and Close must close it
  int m_iFilePointer = -1;              // where an owned handle's file pointer stands; -1 when unknown
  std::vector<BYTE> m_scratch;          // ReadLine's line buffer, kept between calls
};
