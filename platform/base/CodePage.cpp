#include "platform/base/CodePage.h"

#include "platform/base/CodePageTables.h"
#include "platform/base/LastError.h"
#include "platform/base/WideText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>
#include <utility>

namespace kestu {
namespace {

// Bytes 1252 leaves undefined; Windows passes them through as the C1 control of the same value.
bool IsCp1252Hole(unsigned v) { return v == 0x81 || v == 0x8D || v == 0x8F || v == 0x90 || v == 0x9D; }

const char* IconvName(UINT codePage) {
  switch (codePage) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case CP_UTF8: return "UTF-8";
    default: return nullptr;
  }
}

// The ANSI code pages decode to code points (host-order 32-bit, iconv's own form, so no second converter
// module has to be loaded for the wide side). UTF-8 decodes to UTF-16LE, whose converter refuses encoded
// surrogates as Windows does; the code-point form would let them through.
size_t WideUnitBytes(UINT codePage) { return codePage == CP_UTF8 ? 2 : 4; }

// iconv descriptors are not thread-safe and slow to open, so each thread keeps its own.
class CIconvCache {
 public:
  ~CIconvCache() {
    for (auto& [key, cd] : m_open) iconv_close(cd);
  }
  // toWide: code page -> wide (see WideUnitBytes); otherwise UTF-16LE -> code page. Null when iconv lacks the
  // code page.
  iconv_t Get(UINT codePage, bool toWide) {
    auto key = std::make_pair(codePage, toWide);
    if (auto it = m_open.find(key); it != m_open.end()) return it->second;
    const char* name = IconvName(codePage);
    if (!name) return nullptr;
    iconv_t cd = toWide ? iconv_open(WideUnitBytes(codePage) == 4 ? "WCHAR_T" : "UTF-16LE", name)
                        : iconv_open(name, "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    m_open.emplace(key, cd);
    return cd;
  }

 private:
  std::map<std::pair<UINT, bool>, iconv_t> m_open;  // (code page, direction) -> descriptor

 public:
  std::vector<char32_t> m_decoded;  // Decode's output buffer, kept between calls
};

thread_local CIconvCache t_iconv;

UINT Resolve(UINT codePage) { return codePage == CP_ACP ? GetACP() : codePage; }

const CodePageTable* TableOf(UINT codePage) {
  for (const CodePageTable* table = kCodePageTables; table->m_uCodePage; ++table)
    if (table->m_uCodePage == codePage) return table;
  return nullptr;
}

// Decodes as the converter the table was made from: an invalid byte, a lead byte without a trail byte
// it pairs with, or a pair without a character becomes U+FFFD and sets *invalid.
void TableDecode(const CodePageTable& table, UINT codePage, const char* text, size_t length, std::u16string& out,
                 bool* invalid) {
  out.clear();
  out.reserve(length);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    unsigned char b = *p++;
    char16_t c = table.m_pSingle[b];
    if (c == kTableLead) {
      char16_t pair = p < end ? table.m_pPairs[table.m_pLeadRow[b] * 256 + *p] : kTableInvalid;
      if (pair != kTableInvalid) ++p;  // a character, or a pair that stands for nothing as a whole
      c = pair == kTableInvalidPair ? kTableInvalid : pair;
    }
    if (c != kTableInvalid) {
      out.push_back(c);
    } else if (codePage == 1252 && IsCp1252Hole(b)) {
      out.push_back(b);
    } else {
      out.push_back(0xFFFD);
      *invalid = true;
    }
  }
}

// Decodes bytes; each invalid or truncated byte becomes U+FFFD and sets *invalid.
bool Decode(UINT codePage, const char* text, size_t length, std::u16string& out, bool* invalid) {
  if (const CodePageTable* table = TableOf(codePage)) {
    TableDecode(*table, codePage, text, length, out, invalid);
    return true;
  }
  iconv_t cd = t_iconv.Get(codePage, true);
  if (!cd) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.clear();
  out.reserve(length);
  std::vector<char32_t>& buf = t_iconv.m_decoded;
  buf.resize(std::max<size_t>(buf.size(), length + 16));
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  const bool codePoints = WideUnitBytes(codePage) == 4;
  auto flush = [&](char* outPtr) {
    const char* p = reinterpret_cast<const char*>(buf.data());
    if (codePoints) {
      for (; p < outPtr; p += 4) AppendUtf16(out, *reinterpret_cast<const char32_t*>(p));
    } else {
      for (; p + 1 < outPtr; p += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)));
    }
  };
  // Some converters (1258) hold a character back in case a combining mark follows; this lets it out.
  auto drain = [&]() {
    char* outPtr = reinterpret_cast<char*>(buf.data());
    size_t outLeft = buf.size() * sizeof(char32_t);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    flush(outPtr);
  };
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buf.data());
    size_t outLeft = buf.size() * sizeof(char32_t);
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    int err = errno;
    flush(outPtr);
    if (r != static_cast<size_t>(-1)) break;
    if (err == E2BIG) continue;
    drain();
    // A converter that stepped over the whole bad sequence itself (UHC does so for a pair it has no
    // character for) may have nothing left to step over.
    if (inLeft == 0) {
      out.push_back(0xFFFD);
      *invalid = true;
      break;
    }
    // EILSEQ (invalid byte) or EINVAL (sequence cut off at the end): substitute and step over one byte.
    unsigned char bad = static_cast<unsigned char>(*in);
    if (codePage == 1252 && IsCp1252Hole(bad)) {
      out.push_back(bad);
    } else {
      out.push_back(0xFFFD);
      *invalid = true;
    }
    ++in;
    --inLeft;
  }
  drain();
  return true;
}

// Encodes wide text; characters the code page lacks become the default character and set *usedDefault.
bool Encode(UINT codePage, const WCHAR* text, size_t length, std::string_view defaultChar, std::string& out,
            bool* usedDefault) {
  if (codePage == CP_UTF8) {
    out = WideToUtf8(std::u16string_view(text, length));
    return true;
  }
  iconv_t cd = t_iconv.Get(codePage, false);
  if (!cd) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.clear();
  std::string src(length * 2, '\0');
  for (size_t i = 0; i < length; ++i) {
    src[2 * i] = static_cast<char>(text[i] & 0xFF);
    src[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  std::string buf(length * 4 + 16, '\0');
  char* in = src.data();
  size_t inLeft = src.size();
  while (inLeft > 0) {
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    int err = errno;
    out.append(buf.data(), static_cast<size_t>(outPtr - buf.data()));
    if (r != static_cast<size_t>(-1)) break;
    if (err == E2BIG) continue;
    WCHAR unit = static_cast<WCHAR>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
    size_t skip = 2;
    if (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 4) {
      WCHAR next = static_cast<WCHAR>(static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8));
      if (next >= 0xDC00 && next <= 0xDFFF) skip = 4;  // one character, one substitute
    }
    if (codePage == 1252 && unit < 0x100 && IsCp1252Hole(unit)) {
      out.push_back(static_cast<char>(unit));
    } else {
      out.append(defaultChar);
      *usedDefault = true;
    }
    in += skip;
    inLeft -= skip;
  }
  char* outPtr = buf.data();
  size_t outLeft = buf.size();
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // whatever a stateful converter still holds
  out.append(buf.data(), static_cast<size_t>(outPtr - buf.data()));
  return true;
}

}  // namespace

bool IsCodePageSupported(UINT codePage) {
  UINT cp = Resolve(codePage);
  return TableOf(cp) != nullptr || t_iconv.Get(cp, true) != nullptr;
}

std::u16string AnsiToWide(std::string_view text, UINT codePage) {
  std::u16string out;
  bool invalid = false;
  if (!Decode(Resolve(codePage), text.data(), text.size(), out, &invalid)) return Utf8ToWide(text);
  return out;
}

std::string WideToAnsi(std::u16string_view text, UINT codePage) {
  std::string out;
  bool used = false;
  if (!Encode(Resolve(codePage), text.data(), text.size(), "?", out, &used)) return WideToUtf8(text);
  return out;
}

}  // namespace kestu

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* out, int outSize) {
  if (!text || length == 0 || length < -1 || outSize < 0 || (!out && outSize != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = length == -1 ? std::strlen(text) + 1 : static_cast<size_t>(length);
  std::u16string wide;
  bool invalid = false;
  if (!kestu::Decode(kestu::Resolve(codePage), text, n, wide, &invalid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (invalid && (flags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (outSize == 0) return static_cast<int>(wide.size());
  if (wide.size() > static_cast<size_t>(outSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
  return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int length, char* out, int outSize,
                        const char* defaultChar, BOOL* usedDefaultChar) {
  (void)flags;
  UINT cp = kestu::Resolve(codePage);
  if (!text || length == 0 || length < -1 || outSize < 0 || (!out && outSize != 0) ||
      (cp == CP_UTF8 && (defaultChar || usedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = length == -1 ? kestu::WideLength(text) + 1 : static_cast<size_t>(length);
  std::string bytes;
  bool used = false;
  if (!kestu::Encode(cp, text, n, defaultChar ? std::string_view(defaultChar, 1) : "?", bytes, &used)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  if (outSize == 0) return static_cast<int>(bytes.size());
  if (bytes.size() > static_cast<size_t>(outSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}
