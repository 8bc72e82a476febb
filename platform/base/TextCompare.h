#pragma once
// Comparisons that ignore the case of the letters A to Z only, as the system's keys, tags and names require.
// Other letters (accented, Cyrillic, Hangul...) compare exactly. Results are <0, 0 or >0 like strcmp.

#include "platform/base/Types.h"

#include <string>
#include <string_view>

namespace kestu {

constexpr WCHAR FoldAZ(WCHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c - u'A' + u'a') : c; }
constexpr char FoldAZ(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int CompareNoCaseAZ(std::u16string_view a, std::u16string_view b);
int CompareNoCaseAZ(std::string_view a, std::string_view b);
bool EqualsNoCaseAZ(std::u16string_view a, std::u16string_view b);
bool EqualsNoCaseAZ(std::string_view a, std::string_view b);
// Null-safe forms for zero-terminated texts; null compares as empty text.
int CompareNoCaseAZ(const WCHAR* a, const WCHAR* b);
// Compares at most count units.
int CompareNoCaseAZ(const WCHAR* a, const WCHAR* b, size_t count);
// Lower-cases A to Z; used as a lookup key where names are case-insensitive but keep their case.
std::u16string FoldedAZ(std::u16string_view text);
std::string FoldedAZ(std::string_view text);

}  // namespace kestu
