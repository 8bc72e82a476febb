#pragma once
// The user's locale as the Windows services report it: the language identifier and the ANSI code page
// (GetACP lives in CodePage.h). Read from LC_ALL, LC_CTYPE or LANG; [locale] in platform.ini may force them.

#include "platform/base/Types.h"

#include <string>

LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultLangID();

namespace kestu {

// The locale name in use, such as "ko_KR.UTF-8"; "C" when none is set.
std::string LocaleName();
// The ANSI code page of a locale name ("ko_KR.UTF-8" gives 949); 1252 for unknown ones.
UINT CodePageOfLocale(const std::string& locale);
// The Windows language identifier of a locale name ("ko_KR" gives 0x0412); 0x0409 for C and POSIX.
LANGID LangIdOfLocale(const std::string& locale);

}  // namespace kestu
