/*
 * Converts file names between Linux bytes and UTF-16. Valid UTF-8 is decoded as usual, and a byte
 * that is not part of it travels as one unpaired surrogate, which the way back turns into the same
 * byte.
 */
#include "platform/sys/FileNames.h"

#include "platform/base/WideText.h"

namespace kestu {
namespace {

// Length of the valid UTF-8 sequence at s[i] and its code point; 0 when the bytes there are not one.
size_t DecodeOne(std::string_view s, size_t i, char32_t* cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len;
  char32_t value, min;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    len = 2, value = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, value = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, value = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    value = (value << 6) | (t & 0x3F);
  }
  // Overlong forms and encoded surrogates are refused. The bytes ED B3 A9 would otherwise decode
  // to U+DCE9, which WideToFileName turns into the single byte E9.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return len;
}

}  // namespace

std::u16string FileNameToWide(std::string_view name) {
  std::u16string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    char32_t cp = 0;
    size_t len = DecodeOne(name, i, &cp);
    if (len == 0) {
      // One byte is consumed and decoding resumes at the next, so E9 61 gives U+DCE9 and "a".
      out.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(name[i])));
      ++i;
      continue;
    }
    i += len;
    AppendUtf16(out, cp);
  }
  return out;
}

std::string WideToFileName(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    char32_t u = name[i];
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The second unit is skipped, or a
    // low half in DC80 to DCFF would next be taken for a kept byte.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (name[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      out.push_back(static_cast<char>(u - 0xDC00));  // a byte kept from a name that was not UTF-8
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // Other lone surrogates stand for no byte and become the replacement character.
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace kestu
