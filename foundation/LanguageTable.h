#pragma once
// The built-in language table: one row per Windows locale the system knows, ordered by English display name.

#include "platform/base/Types.h"

struct LanguageTableRow {
  DWORD LangId;               // Windows language identifier; 0 marks the end row
  int CodePage;               // ANSI code page; -1 when the language has none, 0 for a few rows
  const WCHAR* FontFace;      // face of every user-interface font; empty lets the system choose
  const WCHAR* LocaleName;    // lower-case locale tag such as "ko-kr"; empty for three rows
  const WCHAR* DisplayName;   // English name of language and country
  const WCHAR* ScriptCode;    // script name such as "Latn"; kept for reference only
};

// 212 rows followed by the end row. Some LANGIDs repeat; lookups take the first row.
extern const LanguageTableRow kLanguageTable[];
inline constexpr int kLanguageTableRows = 212;
