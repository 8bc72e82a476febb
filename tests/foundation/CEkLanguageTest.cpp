/*
 * Looks up languages by numeric id and by locale name and compares the public fields of the chosen
 * row with expected values. A successful lookup returns 1 and fills the object from the table. A
 * miss returns 0 and resets it to the system defaults, which is also the state of a new object.
 * The last test checks the table itself, because lookups by id depend on its row order.
 */
#include "foundation/CEkLanguage.h"
#include "foundation/LanguageTable.h"
#include "platform/base/CodePage.h"
#include "platform/base/Locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The code page is signed because some rows hold -1, as the Hindi one does.
struct Expected {
  DWORD langId;
  int codePage;
  std::u16string face;
  std::u16string tag;
  std::u16string name;
};

void ExpectRow(const CEkLanguage& language, const Expected& e) {
  EXPECT_EQ(language.LangId, e.langId);
  EXPECT_EQ(language.CodePage, e.codePage);
  EXPECT_EQ(std::u16string(language.FontFace), e.face);
  EXPECT_EQ(std::u16string(language.LocaleName), e.tag);
  EXPECT_EQ(std::u16string(language.DisplayName), e.name);
}

// Several rows can share an id. 0x0409 has en-en, en-us and us-us in that order, so the lookup by
// id must give en-en.
TEST(CEkLanguage, SelectByLangIdTakesTheFirstRow) {
  const std::vector<std::pair<DWORD, Expected>> cases = {
      {0x0409, {0x0409, 1252, u"Tahoma", u"en-en", u"English (United States)"}},
      {0x0412, {0x0412, 949, u"Gulim", u"ko-kr", u"Korean (Korea)"}},
      {0x0419, {0x0419, 1251, u"", u"ru-ru", u"Russian (Russia)"}},
      {0x0411, {0x0411, 932, u"MS UI Gothic", u"ja-jp", u"Japanese (Japan)"}},
      {0x0804, {0x0804, 936, u"Simsun", u"zh-cn", u"Chinese (People's Republic of China)"}},
      {0x0404, {0x0404, 950, u"MingLiU", u"zh-tw", u"Chinese (Taiwan)"}},
      {0x0401, {0x0401, 1256, u"Arabic Transparent", u"ar-sa", u"Arabic (Saudi Arabia)"}},
      {0x0406, {0x0406, 1252, u"Segoe UI", u"da-dk", u"Danish (Denmark)"}},
      {0x041F, {0x041F, 1254, u"Tahoma", u"tr-tr", u"Turkish (Turkey)"}},
      {0x540A, {0x540A, 0, u"Tahoma", u"es-us", u"Spanish (United States)"}},
      {0x040A, {0x040A, 1252, u"Tahoma", u"es-es_tradnl", u"Spanish (Spain, Traditional Sort)"}},
      {0x0439, {0x0439, -1, u"", u"hi-in", u"Hindi (India)"}},
      {0x0812, {0x0812, 0, u"", u"", u"Korean (Johab)"}},
      {0x0820, {0x0820, 0, u"", u"tr-in", u"Urdu (India)"}},
  };
  for (const auto& [langId, expected] : cases) {
    SCOPED_TRACE(langId);
    // A new object for each case keeps an earlier hit from hiding a lookup that fills nothing.
    CEkLanguage language;
    EXPECT_EQ(language.SelectByLangId(langId), 1);
    ExpectRow(language, expected);
  }
}

// The name reaches rows that the id cannot: kr-kr shares 0x0412 with ko-kr, and us-us is the third
// row of 0x0409. The expected tag is the table's lower-case spelling, not the caller's.
TEST(CEkLanguage, SelectByLocaleNameIgnoresCase) {
  const std::vector<std::pair<const WCHAR*, Expected>> cases = {
      {u"KO-KR", {0x0412, 949, u"Gulim", u"ko-kr", u"Korean (Korea)"}},
      {u"kr-kr", {0x0412, 949, u"Gulim", u"kr-kr", u"Korean (Korea)"}},
      {u"US-us", {0x0409, 1252, u"Tahoma", u"us-us", u"English (United States)"}},
      {u"ES-ES_TRADNL", {0x040A, 1252, u"Tahoma", u"es-es_tradnl", u"Spanish (Spain, Traditional Sort)"}},
      {u"zu-za", {0x0435, 1252, u"Tahoma", u"zu-za", u"Zulu (South Africa)"}},
  };
  for (const auto& [tag, expected] : cases) {
    CEkLanguage language;
    EXPECT_EQ(language.SelectByLocaleName(tag), 1);
    ExpectRow(language, expected);
  }
}

TEST(CEkLanguage, UnknownFallsBackToTheSystemDefaults) {
  // The defaults are asked from the system rather than written as numbers, so the test does not
  // depend on the machine's locale.
  const Expected system = {GetSystemDefaultLangID(), static_cast<int>(GetACP()), u"", u"", u""};
  CEkLanguage language;
  ExpectRow(language, system);
  // Each miss follows a hit, so a stale row would show.
  ASSERT_EQ(language.SelectByLangId(0x0412), 1);
  EXPECT_EQ(language.SelectByLangId(0x7777), 0);
  ExpectRow(language, system);
  ASSERT_EQ(language.SelectByLangId(0x0412), 1);
  EXPECT_EQ(language.SelectByLocaleName(u"xx-yy"), 0);
  ExpectRow(language, system);
  // The untagged rows must not answer an empty tag.
  for (const WCHAR* tag : {u"", static_cast<const WCHAR*>(nullptr)}) {
    // Rows such as Korean (Johab) have an empty tag, so a plain comparison would match them with
    // an empty name. The hit before each try makes a skipped reset visible.
    ASSERT_EQ(language.SelectByLangId(0x0412), 1);
    EXPECT_EQ(language.SelectByLocaleName(tag), 0);
    ExpectRow(language, system);
  }
  // 0 is the id of the row that closes the table, and it must not count as a language.
  EXPECT_EQ(language.SelectByLangId(0), 0);
}

TEST(LanguageTable, RowsKeepTheirOrderAndRepeats) {
  // The closing row lies one past the counted rows, so the array has kLanguageTableRows + 1
  // entries.
  EXPECT_EQ(kLanguageTable[kLanguageTableRows].LangId, 0u);
  std::vector<std::u16string> tagsOf0409, untagged;
  for (int i = 0; i < kLanguageTableRows; ++i) {
    const LanguageTableRow& row = kLanguageTable[i];
    // No counted row may have id 0, or a scan that stops at 0 would miss the rows after it.
    ASSERT_GT(row.LangId, 0u) << i;
    if (row.LangId == 0x0409) tagsOf0409.emplace_back(row.LocaleName);
    if (!row.LocaleName[0]) untagged.emplace_back(row.DisplayName);
    // Tags are kept free of capitals A to Z. A new row with capitals in its tag fails here.
    for (const WCHAR* p = row.LocaleName; *p; ++p) EXPECT_FALSE(*p >= u'A' && *p <= u'Z') << i;
  }
  // Moving one of these rows ahead of en-en would change what SelectByLangId returns for 0x0409.
  EXPECT_EQ(tagsOf0409, (std::vector<std::u16string>{u"en-en", u"en-us", u"us-us"}));
  EXPECT_EQ(untagged, (std::vector<std::u16string>{u"Burmese", u"Korean (Johab)", u"Sutu"}));
  EXPECT_EQ(std::u16string(kLanguageTable[0].LocaleName), u"af-za");
  EXPECT_EQ(std::u16string(kLanguageTable[kLanguageTableRows - 1].LocaleName), u"zu-za");
}

}  // namespace
