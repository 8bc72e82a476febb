#pragma once
// The one helper that formats numbers for display: printf-style 8-bit text, widened through the ANSI code page,
// as the system does everywhere it shows a number.

#include "platform/base/Types.h"

#include <cstdarg>
#include <string>

namespace kestu {

// Writes at most cap - 1 wide units and a terminator; returns the units written (0 when cap is 0).
int FormatWide(WCHAR* out, size_t cap, const char* format, ...) __attribute__((format(printf, 3, 4)));
int FormatWideV(WCHAR* out, size_t cap, const char* format, va_list args);
std::u16string FormatWideString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kestu
