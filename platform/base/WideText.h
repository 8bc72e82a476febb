#pragma once
// UTF-16 text helpers. WCHAR is char16_t; wide strings are std::u16string or fixed WCHAR arrays.

#include "platform/base/Types.h"

#include <string>
#include <string_view>

namespace kestu {

std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case: a class id as the registry and device paths spell it.
std::u16string GuidText(const GUID& guid);
// Appends one code point (at most U+10FFFF) in UTF-16 or UTF-8.
void AppendUtf16(std::u16string& out, char32_t codePoint);
void AppendUtf8(std::string& out, char32_t codePoint);
// Length of a zero-terminated wide text; 0 for null.
size_t WideLength(const WCHAR* text);
// Copies at most capacity - 1 units and terminates; returns the units copied.
size_t WideCopy(WCHAR* dest, size_t capacity, std::u16string_view src);

}  // namespace kestu
