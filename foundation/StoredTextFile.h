#pragma once
// The system's own line files (settings, play lists, the user-list index): read as UTF-16LE after the mark
// FF FE, or without the mark when the text's zero bytes say so, and as ANSI text otherwise; written as
// UTF-16LE with the mark and CR LF line ends.

#include "platform/base/Types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The longest stored line in bytes (521 UTF-16 units). No line this program writes is longer; a longer one was
// made by hand or damaged, and is skipped whole rather than read as pieces, whose tail could pass for a line.
inline constexpr int kStoredLineBytes = 1042;

// Calls onLine for every line, without its line end; 0 when the file cannot be opened.
int ReadStoredLines(const WCHAR* path, const std::function<void(std::u16string_view)>& onLine);
// Whether something is there under the name, readable or not. A stored file that is there but could not be
// read is the user's still: it is kept, never replaced by what this run holds.
BOOL StoredFileExists(const WCHAR* path);
// Writes the file beside its place and then puts it there in one step, so that a full disk or a crash while
// writing leaves the previous file rather than a cut-off one. 1 when the new file is in place.
int WriteStoredLines(const WCHAR* path, const std::vector<std::u16string>& lines);
// A signed decimal number as the C library's conversion reads it: leading white space and a sign, digits up
// to the first other character; no digits give 0; values beyond 32 bits stop at its limits.
int ParseStoredNumber(std::u16string_view text);
