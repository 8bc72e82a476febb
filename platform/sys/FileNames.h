#pragma once
// File names are bytes on Linux and need not be UTF-8 (old memory cards often hold Latin-1 or CP949 names).
// A name that is not valid UTF-8 keeps each stray byte as the unpaired surrogate U+DC00 + byte, so that a name
// listed by FindFirstFile opens the very file it came from.

#include <string>
#include <string_view>

namespace kestu {

std::u16string FileNameToWide(std::string_view name);
std::string WideToFileName(std::u16string_view name);

}  // namespace kestu
