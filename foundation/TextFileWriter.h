#pragma once
// The writers of the system's own text files: UTF-16LE with the mark FF FE and CR LF line ends.

#include "platform/base/Types.h"

#include <string_view>
#include <vector>

// Appends the text's UTF-16LE code units and then 0D 00 0A 00 to bytes.
void AppendUnicodeLine(std::vector<BYTE>& bytes, std::u16string_view text);
// Writes the bytes FF FE; 1 when both were written.
int WriteUnicodeBom(HANDLE hFile);
// Writes the text's UTF-16LE code units without the terminator, then 0D 00 0A 00; 1 when all were written.
int WriteUnicodeLine(HANDLE hFile, const WCHAR* text);
