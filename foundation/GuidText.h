#pragma once
// Small text helpers: hexadecimal digits, splitting at a separator, GUID text in both directions,
// and whether a COM class is registered.

#include "platform/base/Types.h"

#include <vector>

// '0'-'9' give 0-9, 'A'-'F' and 'a'-'f' give 10-15, anything else -1.
int HexDigitValue(WCHAR ch);

// Cuts text at each separator and copies piece i into pieces[i] (each holding pieceCapacity characters,
// longer pieces are cut). At most maxPieces - 1 pieces are stored so that pieces[count] can always be
// set to empty text. Returns the number of pieces stored; null or empty text gives 0. Two separators in
// a row give an empty piece; a separator at the very end gives no empty last piece.
int SplitText(WCHAR* const* pieces, int maxPieces, int pieceCapacity, const WCHAR* text, WCHAR separator);

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with or without braces; anything else gives GUID_NULL.
GUID ParseGuidText(const WCHAR* text);

// Characters FormatGuidText writes, terminator included.
inline constexpr int kGuidTextLength = 39;
// Writes the GUID in braces with upper-case digits; output holds kGuidTextLength characters.
void FormatGuidText(WCHAR* output, const GUID& guid);

// Converts hexadecimal text to bytes, ignoring every other character. With an odd number of digits the
// first digit forms a byte by itself: "ABC" gives 0A BC.
std::vector<BYTE> HexTextToBytes(const WCHAR* text);

// True when HKEY_CLASSES_ROOT\CLSID\{guid} exists.
bool IsComClassRegistered(const GUID& guid);
