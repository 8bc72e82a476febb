#pragma once
// Reads SAMI markup from an open file: tags and the character data between them, in single-byte text of a
// code page, in UTF-8, or in UTF-16 or UTF-32 of either byte order after their marks.

#include "platform/base/CodePage.h"
#include "platform/base/Types.h"

#include <memory>
#include <string>
#include <string_view>

// How the file's characters are stored.
enum class SmiForm { kAnsi, kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

class CEkSmiScanner {
 public:
  static constexpr int kMaxRunBytes = 10000;  // longest tag or text run kept

  // Reads hFile (not owned, positioned at its start) up to iSize bytes.
  CEkSmiScanner(HANDLE hFile, int iSize);

  // Settles the form at the start of the file: the one a byte-order mark names (the mark is consumed), else
  // UTF-8 when the whole file reads as UTF-8 text (CEkSmiUtf8Check), else single-byte text.
  SmiForm ReadForm();
  // True for the UTF-16 and UTF-32 forms, whose characters are handled as UTF-16 units.
  bool IsWide() const { return m_bWide; }
  // Reads the next tag (without '<' and '>', inner whitespace collapsed); tag sees it until the next
  // read. Returns its length, 0 when a stray character was consumed instead, -1 at end of file.
  int ReadTag(std::u16string_view& tag);
  // Reads character data up to the next tag, decoded with iCodePage as single-byte text, into pOut, which
  // has room for kMaxRunBytes units (a run never decodes to more). Returns the units written, or -1 when
  // the file was already at its end.
  int ReadText(char16_t* pOut, int iCodePage);
  // The same into a string, which it replaces.
  int ReadText(std::u16string& text, int iCodePage);

 private:
  // Blocks are read straight from the handle into one buffer that keeps a few bytes before the cursor,
  // so the cursor may step back (Match, a '<' left for ReadTag) across a block edge.
  static constexpr int kBlockBytes = 16384;
  static constexpr int kKeepBytes = 16;

  int Position() const { return m_iBase + m_iCursor; }
  void Rewind(int position) { m_iCursor = position - m_iBase; }
  // In wide mode the whole code unit is compared with the markup characters, so a character whose low
  // byte happens to be '<' or a space (many Hangul syllables) stays text.
  template <bool kWide>
  bool Get(char16_t& c) {
    if (m_iCursor + (kWide ? 2 : 1) > m_iLength) return GetAcrossBlock<kWide>(c);
    const BYTE* p = m_pBuffer.get() + m_iCursor;
    c = kWide ? static_cast<char16_t>(p[0] | (p[1] << 8)) : p[0];
    m_iCursor += kWide ? 2 : 1;
    return true;
  }
  template <bool kWide>
  bool GetAcrossBlock(char16_t& c);
  // The cursor held in locals through a hot loop (the members would be reloaded after every store of a
  // byte); Store puts it back before anything that moves it, Load takes it up again.
  template <bool kWide>
  class CLocalCursor {
   public:
    explicit CLocalCursor(CEkSmiScanner& scanner) : m_scanner(scanner), m_pStart(scanner.m_pBuffer.get()) { Load(); }
    bool Get(char16_t& c) {
      if (m_pEnd - m_p < (kWide ? 2 : 1)) {
        Store();
        bool got = m_scanner.GetAcrossBlock<kWide>(c);
        Load();
        return got;
      }
      c = kWide ? static_cast<char16_t>(m_p[0] | (m_p[1] << 8)) : m_p[0];
      m_p += kWide ? 2 : 1;
      return true;
    }
    void Store() { m_scanner.m_iCursor = static_cast<int>(m_p - m_pStart); }
    void Load() {
      m_p = m_pStart + m_scanner.m_iCursor;
      m_pEnd = m_pStart + m_scanner.m_iLength;
    }

   private:
    CEkSmiScanner& m_scanner;  // the scanner whose cursor this is
    const BYTE* m_pStart;      // the scanner's buffer, which never moves
    const BYTE* m_p;           // the cursor
    const BYTE* m_pEnd;        // end of the bytes held
  };
  bool Fill();
  // Reads up to iWant bytes of the buffer's form into pOut (UTF-16LE for the wide forms, converted from the
  // file's); 0 at the end of the file.
  int ReadUnits(BYTE* pOut, int iWant);
  bool FileIsUtf8();
  // The code page of single-byte text: UTF-8 in that form, else the one given.
  UINT TextCodePage(UINT uCodePage) const { return m_form == SmiForm::kUtf8 ? CP_UTF8 : uCodePage; }
  // False when the character at the cursor is in the buffer and is not c, so a Match that starts with c
  // would fail: most '<' begin a tag, not a comment.
  template <bool kWide>
  bool NextMayBe(char16_t c) const {
    if (m_iLength - m_iCursor < (kWide ? 2 : 1)) return true;
    const BYTE* p = m_pBuffer.get() + m_iCursor;
    return (kWide ? static_cast<char16_t>(p[0] | (p[1] << 8)) : p[0]) == c;
  }
  template <bool kWide>
  bool Match(const char* tail, int length);
  template <bool kWide, size_t N>
  bool Match(const char (&tail)[N]) {
    return Match<kWide>(tail, static_cast<int>(N - 1));
  }
  template <bool kWide>
  int ReadTagIn(std::u16string_view& tag);
  template <bool kWide>
  int TakeTagAsItStands(char16_t* pUnits);
  // Collects a text run in file units (bytes widened one by one in single-byte mode); returns how many,
  // and in bits all characters of the run or-ed together.
  template <bool kWide>
  int CollectText(char16_t* pRun, char16_t& bits);
  int Decode(char16_t* pUnits, int iCount, char16_t bits, UINT uCodePage) const;

  HANDLE m_hFile;                     // not owned
  int m_iSize;                        // file size in bytes
  SmiForm m_form = SmiForm::kAnsi;    // the file's form
  bool m_bWide = false;               // the buffer holds UTF-16LE units
  UINT m_uAnsiCodePage;               // the system code page, for tags and text of unknown code page
  std::unique_ptr<BYTE[]> m_pBuffer;  // kKeepBytes + kBlockBytes file bytes from m_iBase
  int m_iBase = 0;                    // file position of m_pBuffer[0]
  int m_iCursor = 0;                  // read cursor, an index into m_pBuffer
  int m_iLength = 0;                  // bytes held in m_pBuffer
  std::unique_ptr<BYTE[]> m_pBytes;   // scratch: a single-byte run before decoding (kMaxRunBytes)
  std::unique_ptr<char16_t[]> m_pUnits;  // scratch: a tag, or a text run read into a string (kMaxRunBytes)
  std::unique_ptr<BYTE[]> m_pRaw;     // the file's bytes before conversion (converted forms only)
  int m_iCarry = 0;                   // bytes of a character split by a read, at the start of m_pRaw
};
