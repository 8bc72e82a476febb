/*
 * Fills the object from one row of a static language table, found by language identifier or by
 * locale tag. Both selectors hand their search result to one private step, which copies the row
 * or, on null, restores the system default and returns 0. The texts are held as pointers and not
 * copied.
 */
#include "foundation/CEkLanguage.h"

#include "foundation/LanguageTable.h"
#include "platform/base/CodePage.h"
#include "platform/base/Locale.h"
#include "platform/base/TextCompare.h"

CEkLanguage::CEkLanguage() { ResetToSystemDefault(); }

// Asks the system for nothing, unlike the default constructor.
CEkLanguage::CEkLanguage(Unselected)
    : LangId(0), CodePage(0), FontFace(u""), LocaleName(u""), DisplayName(u"") {}

void CEkLanguage::ResetToSystemDefault() {
  LangId = GetSystemDefaultLangID();
  CodePage = static_cast<int>(GetACP());
  FontFace = u"";
  LocaleName = u"";
  DisplayName = u"";
}

namespace {

template <typename Match>
const LanguageTableRow* FindRow(Match match) {
  // The table ends at a row whose LangId is not above 0. The first match wins, so row order
  // decides between duplicates.
  for (const LanguageTableRow* row = kLanguageTable; row->LangId > 0; ++row)
    if (match(*row)) return row;
  return nullptr;
}

}  // namespace

int CEkLanguage::SelectByLangId(DWORD langId) {
  return Take(FindRow([langId](const LanguageTableRow& row) { return row.LangId == langId; }));
}

int CEkLanguage::SelectByLocaleName(const WCHAR* localeName) {
  // The untagged rows have empty tags; an empty or missing tag must not pick one of them.
  if (!localeName || !localeName[0]) return Take(nullptr);
  return Take(FindRow([localeName](const LanguageTableRow& row) {
    return kestu::CompareNoCaseAZ(row.LocaleName, localeName) == 0;
  }));
}

int CEkLanguage::Take(const LanguageTableRow* row) {
  if (!row) {
    ResetToSystemDefault();
    return 0;
  }
  LangId = row->LangId;
  CodePage = row->CodePage;
  FontFace = row->FontFace;
  LocaleName = row->LocaleName;
  DisplayName = row->DisplayName;
  return 1;
}
