#pragma once
// Reads SAMI markup from a buffered file: tags and the character data between them,
// in single-byte text or, after an FF FE mark, in UTF-16LE.

#include "platform/base/Types.h"

#include <string>
#include <vector>

class CEkBufferedFile;

class CEkSmiScanner {
 public:
  static constexpr int kMaxRunBytes = 10000;  // longest tag or text run kept

  // bWide: the file is UTF-16LE and the cursor is past its mark.
  CEkSmiScanner(CEkBufferedFile& file, bool bWide);

  // Reads the next tag into tag (without '<' and '>', inner whitespace collapsed).
  // Returns its length, 0 when a stray character was consumed instead, -1 at end of file.
  int ReadTag(std::u16string& tag);
  // Reads character data up to the next tag, decoded with iCodePage in single-byte mode.
  // Returns its length, or -1 when the file was already at its end.
  int ReadText(std::u16string& text, int iCodePage);

 private:
  // The file is taken in chunks through the buffered reader, so that a character costs an index
  // into memory; the cursor may step back a few characters (Match, a '<' left for ReadTag).
  bool NextByte(BYTE& b) {
    unsigned offset = static_cast<unsigned>(m_iPosition - m_iChunkStart);
    if (m_iPosition >= m_iSize || offset >= static_cast<unsigned>(m_iChunkLength)) return Refill(b);
    b = m_chunk[offset];
    ++m_iPosition;
    return true;
  }
  bool Refill(BYTE& b);
  // In wide mode the whole code unit is compared with the markup characters, so a character whose
  // low byte happens to be '<' or a space (many Hangul syllables) stays text.
  bool Get(char16_t& c) {
    BYTE lo, hi;
    if (!NextByte(lo)) return false;
    if (!m_bWide) {
      c = lo;
      return true;
    }
    if (!NextByte(hi)) return false;  // an odd last byte ends the file
    c = static_cast<char16_t>(lo | (hi << 8));
    return true;
  }
  bool Match(const char* tail);
  void Rewind(int position);
  void Decode(std::u16string& out, int iCodePage) const;

  CEkBufferedFile& m_file;  // not owned
  bool m_bWide;             // two bytes per character, low byte first
  UINT m_uAnsiCodePage;     // the system code page, for tags and text of unknown code page
  int m_iPosition;          // read cursor in the file
  int m_iSize;              // file size
  static constexpr int kChunkBytes = 65536;
  std::vector<BYTE> m_chunk;  // file bytes from m_iChunkStart
  int m_iChunkStart = 0;      // file position of m_chunk[0]
  int m_iChunkLength = 0;     // bytes held in m_chunk
  std::vector<char16_t> m_units;  // scratch: the run being collected (bytes in single-byte mode)
};
