/*
 * Formats with the 8-bit vsnprintf, widens the bytes with AnsiToWide and copies the result out;
 * both variadic forms do their work through FormatWideV.
 */
#include "platform/base/FormatWide.h"

#include "platform/base/CodePage.h"
#include "platform/base/WideText.h"

#include <cstdio>
#include <vector>

namespace kestu {

int FormatWideV(WCHAR* out, size_t cap, const char* format, va_list args) {
  if (!out || cap == 0) return 0;
  // Terminated first, so a null format or a vsnprintf error leaves an empty string.
  out[0] = 0;
  if (!format) return 0;
  char small[256];
  va_list copy;
  // A pass uses up its va_list, so the first one gets the copy and args stays fresh for the
  // second.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof(small), format, copy);
  va_end(copy);
  if (n < 0) return 0;
  std::u16string wide;
  // n leaves out the terminator: 255 bytes still fit in small, 256 need the heap buffer.
  if (static_cast<size_t>(n) < sizeof(small)) {
    wide = AnsiToWide(std::string_view(small, static_cast<size_t>(n)));
  } else {
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    wide = AnsiToWide(std::string_view(big.data(), static_cast<size_t>(n)));
  }
  return static_cast<int>(WideCopy(out, cap, wide));
}

int FormatWide(WCHAR* out, size_t cap, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatWideV(out, cap, format, args);
  va_end(args);
  return n;
}

std::u16string FormatWideString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = format ? std::vsnprintf(nullptr, 0, format, copy) : 0;
  va_end(copy);
  std::u16string out;
  // A null format, an error or empty text skips this and gives an empty string.
  if (n > 0) {
    std::vector<WCHAR> buf(static_cast<size_t>(n) + 1);
    int got = FormatWideV(buf.data(), buf.size(), format, args);
    out.assign(buf.data(), static_cast<size_t>(got));
  }
  va_end(args);
  return out;
}

}  // namespace kestu
