#pragma once
// Code-page conversions over iconv with Windows semantics: a zero output size asks for the size, a length of -1
// means "zero-terminated, terminator included in the count", invalid input never crashes.

#include "platform/base/Types.h"

#include <string>
#include <string_view>

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
// Fails with ERROR_NO_UNICODE_TRANSLATION instead of substituting when the input holds invalid bytes.
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;

// The ANSI code page, from the locale (ko_KR 949, ja_JP 932, ...; 1252 otherwise) or [locale] codepage.
UINT GetACP();
// Code pages: CP_ACP, CP_UTF8, 874, 932, 936, 949, 950, 1250 to 1258. Returns the units written (or needed
// when the output size is 0); 0 on failure with GetLastError set.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* out, int outSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int length, char* out, int outSize,
                        const char* defaultChar, BOOL* usedDefaultChar);

namespace kestu {

// True when the layer can convert the code page (after resolving CP_ACP).
bool IsCodePageSupported(UINT codePage);
// Whole-text forms; invalid bytes become U+FFFD, characters the code page lacks become '?'.
std::u16string AnsiToWide(std::string_view text, UINT codePage = CP_ACP);
std::string WideToAnsi(std::u16string_view text, UINT codePage = CP_ACP);

}  // namespace kestu
