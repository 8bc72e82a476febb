/*
 * Turns GUID text into a GUID and back, collects bytes from loose hexadecimal text, and looks up a
 * class key in the registry. Parsing cuts the text at its hyphens, checks the length of the pieces
 * and then reads them digit by digit. Both hexadecimal readers rest on HexDigitValue, whose -1 is
 * their one sign of a character that is no digit. The functions keep nothing between calls.
 */
#include "foundation/GuidText.h"

#include "foundation/CEkRegistry.h"

#include <array>
#include <cstdio>

int HexDigitValue(WCHAR ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  return -1;
}

int SplitText(WCHAR* const* pieces, int maxPieces, int pieceCapacity, const WCHAR* text, WCHAR separator) {
  if (!pieces || maxPieces <= 0 || pieceCapacity <= 0) return 0;
  int count = 0;
  // With one slot the limit maxPieces - 1 is 0, and count is already 1 at its first test, so the
  // loop would run past the array.
  if (maxPieces == 1) text = nullptr;  // room for the empty terminator only
  if (text && text[0]) {
    int length = 0;
    const WCHAR* p = text;
    for (;; ++p) {
      const bool atEnd = *p == 0;
      if (atEnd || *p == separator) {
        // A separator at the very end leaves nothing behind it: no empty last piece.
        if (atEnd && p != text && p[-1] == separator) break;
        // length never exceeds pieceCapacity - 1, so the terminator fits even after a cut piece.
        pieces[count][length] = 0;
        ++count;
        length = 0;
        // At the limit the rest of the text is dropped, which leaves pieces[count] free for the
        // closing empty text.
        if (atEnd || count == maxPieces - 1) break;
        continue;
      }
      // Characters beyond the capacity are skipped while the scan goes on, so a cut piece does not
      // spill into the next one.
      if (length < pieceCapacity - 1) pieces[count][length++] = *p;
    }
  }
  pieces[count][0] = 0;
  return count;
}

namespace {

// Reads `digits` hexadecimal digits, most significant first; false on any other character.
bool ReadHex(const WCHAR* text, int digits, unsigned long long& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    int v = HexDigitValue(text[i]);
    if (v < 0) return false;
    value = (value << 4) | static_cast<unsigned>(v);
  }
  return true;
}

int TextLength(const WCHAR* text) {
  int n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

GUID ParseGuidText(const WCHAR* text) {
  constexpr int kMaxPieces = 100;
  constexpr int kPieceCapacity = 260;
  std::vector<WCHAR> storage(kMaxPieces * kPieceCapacity);
  std::array<WCHAR*, kMaxPieces> pieces;
  for (int i = 0; i < kMaxPieces; ++i) pieces[i] = &storage[i * kPieceCapacity];

  // Null or empty text gives 0 pieces and is refused here too.
  if (SplitText(pieces.data(), kMaxPieces, kPieceCapacity, text, u'-') != 5) return GUID_NULL;

  const WCHAR* first = pieces[0];
  int firstLength = TextLength(first);
  if (firstLength == 9 && first[0] == u'{') {
    ++first;
    --firstLength;
  }
  WCHAR* last = pieces[4];
  int lastLength = TextLength(last);
  // The brace stays in the buffer; the six pairs read below end just before it.
  if (lastLength == 13 && last[12] == u'}') lastLength = 12;
  // ReadHex takes a fixed number of digits and ignores what follows, so a group that is too long
  // has to be refused here.
  if (firstLength != 8 || TextLength(pieces[1]) != 4 || TextLength(pieces[2]) != 4 || TextLength(pieces[3]) != 4 ||
      lastLength != 12)
    return GUID_NULL;

  GUID guid{};
  unsigned long long v = 0;
  if (!ReadHex(first, 8, v)) return GUID_NULL;
  guid.Data1 = static_cast<DWORD>(v);
  if (!ReadHex(pieces[1], 4, v)) return GUID_NULL;
  guid.Data2 = static_cast<WORD>(v);
  if (!ReadHex(pieces[2], 4, v)) return GUID_NULL;
  guid.Data3 = static_cast<WORD>(v);
  // Data4 is filled in text order: a fourth group "C046" gives the bytes C0 and 46, and the last
  // group supplies the other six.
  for (int i = 0; i < 2; ++i) {
    if (!ReadHex(pieces[3] + 2 * i, 2, v)) return GUID_NULL;
    guid.Data4[i] = static_cast<BYTE>(v);
  }
  for (int i = 0; i < 6; ++i) {
    if (!ReadHex(last + 2 * i, 2, v)) return GUID_NULL;
    guid.Data4[2 + i] = static_cast<BYTE>(v);
  }
  return guid;
}

void FormatGuidText(WCHAR* output, const GUID& guid) {
  char text[kGuidTextLength + 1];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  // The braces, hyphens and digits make 38 characters; the 39th copied is the terminator. All are
  // ASCII, so widening each one is enough.
  for (int i = 0; i < kGuidTextLength; ++i) output[i] = static_cast<unsigned char>(text[i]);
}

std::vector<BYTE> HexTextToBytes(const WCHAR* text) {
  std::vector<BYTE> bytes;
  if (!text) return bytes;
  int digits = 0;
  for (const WCHAR* p = text; *p; ++p)
    if (HexDigitValue(*p) >= 0) ++digits;
  bytes.reserve((digits + 1) / 2);
  // Counting the digits still to come makes an odd leading digit a byte of its own.
  int remaining = digits;
  unsigned value = 0;
  for (const WCHAR* p = text; *p; ++p) {
    int v = HexDigitValue(*p);
    if (v < 0) continue;
    value = (value << 4) | static_cast<unsigned>(v);
    // For "ABC", A meets remaining 3 and goes out as 0A, B meets 2 and waits, C meets 1 and
    // completes BC.
    if (remaining % 2 == 1) {
      bytes.push_back(static_cast<BYTE>(value));
      value = 0;
    }
    --remaining;
  }
  return bytes;
}

bool IsComClassRegistered(const GUID& guid) {
  // "CLSID\" fills the first 6 characters; the GUID text starts over its terminator and brings its
  // own.
  WCHAR key[6 + kGuidTextLength] = u"CLSID\\";
  FormatGuidText(key + 6, guid);
  CEkRegistry registry;
  return registry.Open(HKEY_CLASSES_ROOT, key) == 1;
}
