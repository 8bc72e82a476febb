/*
 * Both decoders make one pass from left to right, turning each complete escape into a single byte
 * and copying everything else, so a malformed or cut-off escape stays as plain text. The result is
 * never longer than the input.
 */
#include "platform/sys/MountText.h"

namespace kestu {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool OctalDigit(char c) { return c >= '0' && c <= '7'; }

}  // namespace

std::string UnescapeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // Three octal digits make at most 0777; only values that fit a byte are escapes.
    if (field[i] == '\\' && i + 3 < field.size() && OctalDigit(field[i + 1]) && OctalDigit(field[i + 2]) &&
        OctalDigit(field[i + 3]) && field[i + 1] <= '3') {
      // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      // Skipping the digits keeps a decoded backslash ("\134") from starting another escape with
      // the text behind it.
      i += 3;
      continue;
    }
    out.push_back(field[i]);
  }
  return out;
}

std::string UnescapeLabelName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && HexDigit(name[i + 2]) >= 0 &&
        HexDigit(name[i + 3]) >= 0) {
      // "\x2f" gives 2 * 16 + 15 = 47, a slash.
      out.push_back(static_cast<char>(HexDigit(name[i + 2]) * 16 + HexDigit(name[i + 3])));
      i += 3;
      continue;
    }
    out.push_back(name[i]);
  }
  return out;
}

}  // namespace kestu
