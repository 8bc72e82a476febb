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
  bool Get(char16_t& c);
  bool Match(const char* tail);
  void Rewind(int position);
  void Decode(std::u16string& out, int iCodePage) const;

  CEkBufferedFile& m_file;  // not owned
  bool m_bWide;             // two bytes per character, low byte first
  std::vector<char16_t> m_units;  // scratch: the run being collected (bytes in single-byte mode)
};
