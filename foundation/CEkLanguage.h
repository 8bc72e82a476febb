#pragma once
// One row of the language table: the font face of the user interface and the code page of a language.

#include "platform/base/Types.h"

struct LanguageTableRow;

class CEkLanguage {
 public:
  // Starts as the system default: its LANGID, the ANSI code page and empty texts.
  CEkLanguage();
  // For objects built before the entry point: LANGID 0, code page 0 and empty texts until a Select call.
  enum Unselected { kUnselected };
  explicit CEkLanguage(Unselected);
  virtual ~CEkLanguage() = default;

  // Copy the first table row with this LANGID; 1 when found, else 0 after falling back to the default.
  int SelectByLangId(DWORD langId);
  // The same by locale tag, without regard to the case of A to Z.
  int SelectByLocaleName(const WCHAR* localeName);

  DWORD LangId;               // Windows language identifier
  int CodePage;               // ANSI code page; -1 when the language has none, 0 for a few rows
  const WCHAR* FontFace;      // face of every user-interface font; empty lets the system choose (static text)
  const WCHAR* LocaleName;    // lower-case locale tag such as "ko-kr" (static text)
  const WCHAR* DisplayName;   // English name such as "Korean (Korea)" (static text)

 private:
  void ResetToSystemDefault();
  // Copies the row, or falls back to the default when it is null; returns 1 or 0.
  int Take(const LanguageTableRow* row);
};
