/*
 * Turns a locale name from the environment into a Windows language identifier and an ANSI code
 * page through one constant table. The public queries first look for a usable forced number in the
 * configuration, and only without one resolve the name. Both lookups share the same row search,
 * and an unlisted locale ends as US English with code page 1252. Nothing is cached here, so the
 * environment is read again whenever a query falls through to it.
 */
#include "platform/base/Locale.h"

#include "platform/base/CodePage.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/TextCompare.h"

#include <cstdlib>
#include <string_view>

namespace kestu {
namespace {

struct LocaleRow {
  const char* tag;  // "ll" or "ll_CC"; the longer match wins
  LANGID langId;    // Windows language identifier
  UINT codePage;    // ANSI code page
};

// Exact language_territory rows first, then language-only rows for everything else of that language.
constexpr LocaleRow kLocaleTable[] = {
    {"ko_KR", 0x0412, 949},  {"ko", 0x0412, 949},    {"ja_JP", 0x0411, 932},  {"ja", 0x0411, 932},
    {"zh_CN", 0x0804, 936},  {"zh_SG", 0x1004, 936}, {"zh_TW", 0x0404, 950},  {"zh_HK", 0x0C04, 950},
    {"zh_MO", 0x1404, 950},  {"zh", 0x0804, 936},    {"th", 0x041E, 874},     {"en_US", 0x0409, 1252},
    {"en_GB", 0x0809, 1252}, {"en_AU", 0x0C09, 1252}, {"en_CA", 0x1009, 1252}, {"en_NZ", 0x1409, 1252},
    {"en_IE", 0x1809, 1252}, {"en_ZA", 0x1C09, 1252}, {"en_IN", 0x4009, 1252}, {"en", 0x0409, 1252},
    {"de_AT", 0x0C07, 1252}, {"de_CH", 0x0807, 1252}, {"de", 0x0407, 1252},    {"fr_BE", 0x080C, 1252},
    {"fr_CA", 0x0C0C, 1252}, {"fr_CH", 0x100C, 1252}, {"fr", 0x040C, 1252},    {"es_MX", 0x080A, 1252},
    {"es_US", 0x540A, 1252}, {"es", 0x0C0A, 1252},    {"it", 0x0410, 1252},    {"pt_BR", 0x0416, 1252},
    {"pt", 0x0816, 1252},    {"nl_BE", 0x0813, 1252}, {"nl", 0x0413, 1252},    {"sv", 0x041D, 1252},
    {"da", 0x0406, 1252},    {"fi", 0x040B, 1252},    {"nb", 0x0414, 1252},    {"nn", 0x0814, 1252},
    {"no", 0x0414, 1252},    {"is", 0x040F, 1252},    {"ca", 0x0403, 1252},    {"eu", 0x042D, 1252},
    {"gl", 0x0456, 1252},    {"id", 0x0421, 1252},    {"ms", 0x043E, 1252},    {"af", 0x0436, 1252},
    {"sw", 0x0441, 1252},    {"cs", 0x0405, 1250},    {"hu", 0x040E, 1250},    {"pl", 0x0415, 1250},
    {"ro", 0x0418, 1250},    {"sk", 0x041B, 1250},    {"sl", 0x0424, 1250},    {"hr", 0x041A, 1250},
    {"bs", 0x141A, 1250},    {"sq", 0x041C, 1250},    {"ru", 0x0419, 1251},    {"uk", 0x0422, 1251},
    {"be", 0x0423, 1251},    {"bg", 0x0402, 1251},    {"mk", 0x042F, 1251},    {"kk", 0x043F, 1251},
    {"ky", 0x0440, 1251},    {"tt", 0x0444, 1251},    {"mn", 0x0450, 1251},    {"sr", 0x0C1A, 1251},
    {"el", 0x0408, 1253},    {"tr", 0x041F, 1254},    {"az", 0x042C, 1254},    {"uz", 0x0443, 1254},
    {"he", 0x040D, 1255},    {"ar_SA", 0x0401, 1256}, {"ar_EG", 0x0C01, 1256}, {"ar", 0x0401, 1256},
    {"fa", 0x0429, 1256},    {"ur", 0x0420, 1256},    {"et", 0x0425, 1257},    {"lv", 0x0426, 1257},
    {"lt", 0x0427, 1257},    {"vi", 0x042A, 1258},    {"hi", 0x0439, 1252},
};

// "ko_KR.UTF-8@euro" -> "ko_KR"; "sr_RS@latin" stays recognisable through the modifier.
std::string_view LanguageTerritory(std::string_view locale) {
  // With neither separator, cut is npos and substr returns the whole name. The result is a view
  // into the caller's text and must not outlive it.
  size_t cut = locale.find_first_of(".@");
  return locale.substr(0, cut);
}

// Two passes let an exact tag win wherever it stands in the table: de_AT finds its own row, while
// de_LU fails the first pass and takes the de row in the second. A name such as C matches neither
// and gives null. The returned pointer refers to the constant table, so it stays valid.
const LocaleRow* FindRow(const std::string& locale) {
  std::string_view lt = LanguageTerritory(locale);
  std::string_view language = lt.substr(0, lt.find('_'));
  for (const auto& row : kLocaleTable)
    if (EqualsNoCaseAZ(lt, row.tag)) return &row;
  for (const auto& row : kLocaleTable)
    if (EqualsNoCaseAZ(language, row.tag)) return &row;
  return nullptr;
}

}  // namespace

// Follows the POSIX precedence: LC_ALL outranks LC_CTYPE, which outranks LANG. A variable set to
// empty text counts as unset and the next one is tried.
std::string LocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return "C";
}

// The modifier has to be tested before the table search, because FindRow cuts it off: sr_RS@latin
// would otherwise reach the sr row and give 1251.
UINT CodePageOfLocale(const std::string& locale) {
  // Serbian and Bosnian in Latin script use the Central European code page.
  if (locale.find("@latin") != std::string::npos && (locale.rfind("sr", 0) == 0 || locale.rfind("bs", 0) == 0))
    return 1250;
  const LocaleRow* row = FindRow(locale);
  return row ? row->codePage : 1252;
}

LANGID LangIdOfLocale(const std::string& locale) {
  const LocaleRow* row = FindRow(locale);
  return row ? row->langId : 0x0409;
}

}  // namespace kestu

LANGID GetSystemDefaultLangID() {
  long forced = kestu::PlatformConfigInt("locale", "langid", 0);
  // Zero means nothing is forced. The upper limit matters because LANGID has 16 bits: 65537 would
  // turn into 1 in the cast. Out-of-range numbers are ignored and the locale decides.
  if (forced > 0 && forced <= 0xFFFF) return static_cast<LANGID>(forced);
  return kestu::LangIdOfLocale(kestu::LocaleName());
}

LANGID GetUserDefaultLangID() { return GetSystemDefaultLangID(); }

UINT GetACP() {
  long forced = kestu::PlatformConfigInt("locale", "codepage", 0);
  // A forced page counts only if the code page layer supports it, and UTF-8 is refused even then;
  // in both cases the locale's own page is used.
  if (forced > 0 && kestu::IsCodePageSupported(static_cast<UINT>(forced)) && forced != CP_UTF8)
    return static_cast<UINT>(forced);
  return kestu::CodePageOfLocale(kestu::LocaleName());
}
