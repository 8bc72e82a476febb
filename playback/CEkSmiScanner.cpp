#include "playback/CEkSmiScanner.h"

#include "platform/base/CodePage.h"
#include "platform/sys/Files.h"
#include "playback/CEkSmiUtf8Check.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// Bit c set for the characters below 64 that the markup gives a meaning.
constexpr uint64_t Bits(std::initializer_list<char> chars) {
  uint64_t bits = 0;
  for (char c : chars) bits |= uint64_t{1} << c;
  return bits;
}
constexpr uint64_t kBlankBits = Bits({'\t', '\n', '\r', ' '});
constexpr uint64_t kTextMarkupBits = kBlankBits | Bits({'<', '-', ';'});

bool IsBlank(char16_t c) { return c < 64 && ((kBlankBits >> c) & 1); }

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Characters a text run treats specially; everything else is copied as it is.
bool IsTextMarkup(char16_t c) { return c < 64 && ((kTextMarkupBits >> c) & 1); }

// "&nbsp" at the end of the run, letters in either case.
bool EndsWithNbsp(const char16_t* run, int n) {
  if (n < 5) return false;
  return run[n - 5] == u'&' && Lower(run[n - 4]) == u'n' && Lower(run[n - 3]) == u'b' && Lower(run[n - 2]) == u's' &&
         Lower(run[n - 1]) == u'p';
}

}  // namespace

CEkSmiScanner::CEkSmiScanner(HANDLE hFile, int iSize)
    : m_hFile(hFile),
      m_iSize(std::max(iSize, 0)),
      m_uAnsiCodePage(GetACP()),
      m_pBuffer(std::make_unique_for_overwrite<BYTE[]>(kKeepBytes + kBlockBytes + 2)),
      m_pBytes(std::make_unique_for_overwrite<BYTE[]>(kMaxRunBytes)),
      m_pUnits(std::make_unique_for_overwrite<char16_t[]>(kMaxRunBytes)) {}

// Keeps the last few bytes before the cursor (and a lone byte of a split character) and reads the next
// block behind them. False at the end of the file; a short or failed read ends the file there.
bool CEkSmiScanner::Fill() {
  if (Position() >= m_iSize || m_iBase + m_iLength >= m_iSize) return false;
  int keepFrom = std::max(0, m_iCursor - kKeepBytes);
  std::memmove(m_pBuffer.get(), m_pBuffer.get() + keepFrom, static_cast<size_t>(m_iLength - keepFrom));
  m_iBase += keepFrom;
  m_iCursor -= keepFrom;
  m_iLength -= keepFrom;
  int want = std::min(kKeepBytes + kBlockBytes + 2 - m_iLength, m_iSize - (m_iBase + m_iLength));
  int got = ReadUnits(m_pBuffer.get() + m_iLength, want);
  if (got <= 0) {
    m_iSize = m_iBase + m_iLength;
    return false;
  }
  m_iLength += got;
  return true;
}

// The converted forms count positions in UTF-16LE bytes, which are never more than the file's bytes: the
// file's size bounds them, and the end of the file sets the real end.
int CEkSmiScanner::ReadUnits(BYTE* pOut, int iWant) {
  if (m_form != SmiForm::kUtf16Be && m_form != SmiForm::kUtf32Le && m_form != SmiForm::kUtf32Be) {
    DWORD got = 0;
    if (!ReadFile(m_hFile, pOut, static_cast<DWORD>(std::max(iWant, 0)), &got, nullptr)) return 0;
    return static_cast<int>(got);
  }
  const bool wide32 = m_form != SmiForm::kUtf16Be;
  const bool big = m_form != SmiForm::kUtf32Le;
  const int unit = wide32 ? 4 : 2;
  for (;;) {
    // At most iWant bytes in all, so the UTF-16LE written (never more bytes than it came from) fits.
    DWORD got = 0;
    const int room = iWant - m_iCarry;
    if (room > 0 && !ReadFile(m_hFile, m_pRaw.get() + m_iCarry, static_cast<DWORD>(room), &got, nullptr)) got = 0;
    const int held = m_iCarry + static_cast<int>(got);
    int written = 0;
    int at = 0;
    for (; at + unit <= held; at += unit) {
      const BYTE* p = m_pRaw.get() + at;
      char32_t c = wide32 ? (big ? (char32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                                 : (char32_t{p[3]} << 24) | (p[2] << 16) | (p[1] << 8) | p[0])
                          : static_cast<char32_t>((p[0] << 8) | p[1]);
      if (wide32 && (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) c = 0xFFFD;
      auto put = [&](char32_t u) {
        pOut[written++] = static_cast<BYTE>(u & 0xFF);
        pOut[written++] = static_cast<BYTE>(u >> 8);
      };
      if (c > 0xFFFF) {
        put(0xD800 + ((c - 0x10000) >> 10));
        put(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        put(c);
      }
    }
    m_iCarry = held - at;
    std::memmove(m_pRaw.get(), m_pRaw.get() + at, static_cast<size_t>(m_iCarry));
    if (written > 0 || got == 0) return written;
  }
}

template <bool kWide>
bool CEkSmiScanner::GetAcrossBlock(char16_t& c) {
  while (m_iCursor + (kWide ? 2 : 1) > m_iLength) {
    if (!Fill()) {
      m_iCursor = m_iLength;  // an odd last byte of a wide file is consumed and ends it
      return false;
    }
  }
  return Get<kWide>(c);
}

SmiForm CEkSmiScanner::ReadForm() {
  // The first bytes are read alone: the rest of a converted form goes through the conversion.
  BYTE head[4];
  int held = 0;
  while (held < 4 && held < m_iSize) {
    DWORD got = 0;
    if (!ReadFile(m_hFile, head + held, static_cast<DWORD>(std::min(4, m_iSize) - held), &got, nullptr) || got == 0) break;
    held += static_cast<int>(got);
  }
  struct Mark {
    const char* bytes;
    int length;
    SmiForm form;
  };
  // UTF-32LE's mark begins with UTF-16LE's, so it is looked for first.
  static constexpr Mark kMarks[] = {{"\xFF\xFE\0\0", 4, SmiForm::kUtf32Le},
                                    {"\0\0\xFE\xFF", 4, SmiForm::kUtf32Be},
                                    {"\xEF\xBB\xBF", 3, SmiForm::kUtf8},
                                    {"\xFF\xFE", 2, SmiForm::kUtf16Le},
                                    {"\xFE\xFF", 2, SmiForm::kUtf16Be}};
  int markLength = 0;
  for (const Mark& mark : kMarks) {
    if (held >= mark.length && std::memcmp(head, mark.bytes, static_cast<size_t>(mark.length)) == 0) {
      m_form = mark.form;
      markLength = mark.length;
      break;
    }
  }
  m_bWide = m_form != SmiForm::kAnsi && m_form != SmiForm::kUtf8;
  m_iBase = markLength;
  m_iCursor = 0;
  const int rest = held - markLength;
  if (m_form == SmiForm::kUtf16Be || m_form == SmiForm::kUtf32Le || m_form == SmiForm::kUtf32Be) {
    m_pRaw = std::make_unique_for_overwrite<BYTE[]>(kKeepBytes + kBlockBytes + 2);
    std::memcpy(m_pRaw.get(), head + markLength, static_cast<size_t>(rest));
    m_iCarry = rest;
    m_iLength = 0;
  } else {
    std::memcpy(m_pBuffer.get(), head + markLength, static_cast<size_t>(rest));
    m_iLength = rest;
    if (m_form == SmiForm::kAnsi && FileIsUtf8()) m_form = SmiForm::kUtf8;
  }
  return m_form;
}

// Reads the file to its end (or until it cannot be UTF-8) and puts the handle back where it was.
bool CEkSmiScanner::FileIsUtf8() {
  CEkSmiUtf8Check check(m_uAnsiCodePage);
  check.Feed(m_pBuffer.get(), m_iLength);
  const int resume = m_iBase + m_iLength;
  auto block = std::make_unique_for_overwrite<BYTE[]>(kBlockBytes);
  for (int at = resume; at < m_iSize && check.MayBeUtf8();) {
    DWORD got = 0;
    if (!ReadFile(m_hFile, block.get(), static_cast<DWORD>(std::min(kBlockBytes, m_iSize - at)), &got, nullptr) || got == 0)
      break;
    check.Feed(block.get(), static_cast<int>(got));
    at += static_cast<int>(got);
  }
  if (SetFilePointer(m_hFile, resume, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    m_iSize = resume;  // the rest cannot be read again
    return false;
  }
  return check.IsUtf8();
}

// Consumes tail when it follows; otherwise leaves the cursor where it was.
template <bool kWide>
bool CEkSmiScanner::Match(const char* tail, int length) {
  const int unit = kWide ? 2 : 1;
  if (m_iLength - m_iCursor >= length * unit) {
    // All of it is in the buffer: compared in place.
    const BYTE* p = m_pBuffer.get() + m_iCursor;
    for (int i = 0; i < length; ++i)
      if (p[i * unit] != static_cast<BYTE>(tail[i]) || (kWide && p[i * unit + 1] != 0)) return false;
    m_iCursor += length * unit;
    return true;
  }
  int start = Position();
  for (const char* p = tail; p < tail + length; ++p) {
    char16_t c;
    if (!Get<kWide>(c) || c != static_cast<char16_t>(*p)) {
      Rewind(start);
      return false;
    }
  }
  return true;
}

// Single-byte units (bytes widened as they were read; bits is all of them or-ed together) become the text
// they stand for in uCodePage, in place.
int CEkSmiScanner::Decode(char16_t* pUnits, int iCount, char16_t bits, UINT uCodePage) const {
  // Seven-bit text reads the same in every ANSI code page: no conversion call for tags and most runs.
  if (bits < 0x80) return iCount;
  BYTE* bytes = m_pBytes.get();
  std::copy(pUnits, pUnits + iCount, bytes);
  // A byte never becomes more than one UTF-16 unit in these code pages (nor in UTF-8), so one call does.
  int n = MultiByteToWideChar(uCodePage, 0, reinterpret_cast<const char*>(bytes), iCount, pUnits, iCount);
  return std::max(n, 0);
}

// Most tags ("SYNC Start=1000", "P Class=KRCC") lie whole in the buffer with nothing to collapse: no
// blank but single spaces between other characters. Such a tag is copied as it stands, past its '>';
// -1 leaves anything else (and the cursor) to the character-by-character reading.
template <bool kWide>
int CEkSmiScanner::TakeTagAsItStands(char16_t* pUnits) {
  const int unit = kWide ? 2 : 1;
  const BYTE* p = m_pBuffer.get() + m_iCursor;
  const int units = std::min((m_iLength - m_iCursor) / unit, kMaxRunBytes / unit);
  char16_t bits = 0;
  bool space = true;  // a blank first is not as it stands
  for (int i = 0; i < units; ++i) {
    char16_t c = kWide ? static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)) : p[i];
    if (c == u'>') {
      if (space) return -1;  // empty, or a blank last
      if (kWide && std::endian::native == std::endian::little) {
        std::memcpy(pUnits, p, 2 * static_cast<size_t>(i));  // the file's order is the machine's
      } else if (kWide) {
        for (int k = 0; k < i; ++k) pUnits[k] = static_cast<char16_t>(p[2 * k] | (p[2 * k + 1] << 8));
      } else {
        if (bits >= 0x80) return -1;  // 8-bit text is decoded by the other way
        std::copy(p, p + i, pUnits);
      }
      m_iCursor += (i + 1) * unit;
      return i;
    }
    if (IsBlank(c)) {
      if (c != u' ' || space) return -1;
      space = true;
    } else {
      space = false;
    }
    bits |= c;
  }
  return -1;
}

int CEkSmiScanner::ReadTag(std::u16string_view& tag) { return m_bWide ? ReadTagIn<true>(tag) : ReadTagIn<false>(tag); }

template <bool kWide>
int CEkSmiScanner::ReadTagIn(std::u16string_view& tag) {
  tag = {};
  char16_t c = 0;
  for (;;) {
    do {
      if (!Get<kWide>(c)) return -1;
    } while (IsBlank(c));
    if (c != u'<') return 0;  // a stray character: consumed, no tag
    if (!NextMayBe<kWide>(u'!') || !Match<kWide>("!--")) break;
    // A comment between tags is skipped entirely.
    char16_t a = 0, b = 0;
    for (;;) {
      if (!Get<kWide>(c)) return -1;
      if (a == u'-' && b == u'-' && c == u'>') break;
      a = b;
      b = c;
    }
  }
  char16_t* units = m_pUnits.get();
  int n = TakeTagAsItStands<kWide>(units);
  if (n >= 0) {
    tag = std::u16string_view(units, static_cast<size_t>(n));
    return n;
  }
  // A blank only becomes a space in front of the next other character, so the tag never outgrows
  // the characters read.
  n = 0;
  char16_t bits = 0;
  bool space = false;
  CLocalCursor<kWide> cursor(*this);
  for (int bytes = 0; bytes < kMaxRunBytes && cursor.Get(c); bytes += kWide ? 2 : 1) {
    if (c == u'>') break;
    if (IsBlank(c)) {
      space = n > 0;
      continue;
    }
    if (space) units[n++] = u' ';
    space = false;
    units[n++] = c;
    bits |= c;
  }
  cursor.Store();
  if (!kWide) n = Decode(units, n, bits, TextCodePage(m_uAnsiCodePage));
  tag = std::u16string_view(units, static_cast<size_t>(n));
  return n;
}

template <bool kWide>
int CEkSmiScanner::CollectText(char16_t* pRun, char16_t& bits) {
  bits = 0;
  int n = 0;
  bool pending = false;
  int bytes = 0;
  CLocalCursor<kWide> cursor(*this);
  while (bytes < kMaxRunBytes) {
    char16_t c;
    if (!cursor.Get(c)) break;
    bytes += kWide ? 2 : 1;
    if (!IsTextMarkup(c)) {
      if (pending) pRun[n++] = u' ';
      pending = false;
      pRun[n++] = c;
      bits |= c;
      continue;
    }
    bool blank = IsBlank(c);
    if (c == u'<') {
      cursor.Store();
      if (!NextMayBe<kWide>(u'!')) {
        Rewind(Position() - (kWide ? 2 : 1));  // the tag is left for ReadTag
        cursor.Load();
        break;
      }
      int start = Position() - (kWide ? 2 : 1);
      bool comment = Match<kWide>("!--");
      if (!comment) Rewind(start);  // the tag is left for ReadTag
      cursor.Load();
      if (!comment) break;
      blank = true;
    } else if (c == u'-') {
      cursor.Store();
      blank = Match<kWide>("->");
      cursor.Load();
    }
    if (blank || c == u';') {
      if (EndsWithNbsp(pRun, n)) {
        // The non-breaking-space entity becomes a plain (pending) space.
        n -= 5;
        while (n > 0 && pRun[n - 1] == u' ') --n;
        pending = n > 0;
        continue;
      }
      if (blank) {
        pending = n > 0;
        continue;
      }
    }
    if (pending) pRun[n++] = u' ';
    pending = false;
    pRun[n++] = c;
  }
  cursor.Store();
  return n;
}

int CEkSmiScanner::ReadText(char16_t* pOut, int iCodePage) {
  const int start = Position();
  if (start >= m_iSize) return -1;
  char16_t bits;
  int n = m_bWide ? CollectText<true>(pOut, bits) : CollectText<false>(pOut, bits);
  // A converted form learns where its file ends only on reading there.
  if (n == 0 && Position() == start && start >= m_iSize) return -1;
  if (m_bWide) return n;
  return Decode(pOut, n, bits, TextCodePage(iCodePage > 0 ? static_cast<UINT>(iCodePage) : m_uAnsiCodePage));
}

int CEkSmiScanner::ReadText(std::u16string& text, int iCodePage) {
  int n = ReadText(m_pUnits.get(), iCodePage);
  text.assign(m_pUnits.get(), static_cast<size_t>(std::max(n, 0)));
  return n;
}
