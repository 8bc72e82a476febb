#include "platform/base/CodePage.h"
#include "platform/base/LastError.h"
#include "platform/base/Locale.h"
#include "platform/base/PlatformConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace kestu {
namespace {

struct RoundTrip {
  UINT codePage;
  std::string bytes;    // the text in that code page
  std::u16string wide;  // the same text in UTF-16
};

TEST(CodePage, RoundTripsEachSupportedCodePage) {
  const RoundTrip cases[] = {
      {949, "\xC7\xD1\xB1\xB9\xBE\xEE \xC0\xDA\xB8\xB7", u"한국어 자막"},
      {949, "\x81\x41", u"\xAC02"},  // an extended (UHC) syllable outside EUC-KR
      {932, "\x93\xFA\x96\x7B\x8C\xEA", u"日本語"},
      {932, "\xB1", u"\xFF71"},  // single-byte half-width katakana
      {936, "\xD6\xD0\xCE\xC4", u"中文"},
      {950, "\xA4\xA4\xA4\xE5", u"中文"},
      {1252, "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
      {1251, "\xCF\xF0\xE8", u"При"},
      {874, "\xA1", u"\x0E01"},
      {1258, "Vi\xEAt", u"Vi\u00EAt"},
      {1258, "\xE0", u"\u00E0"},  // a last character the converter would hold back for a combining mark
      {CP_UTF8, "\xED\x95\x9C", u"한"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    int n = MultiByteToWideChar(c.codePage, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr, 0);
    ASSERT_EQ(n, static_cast<int>(c.wide.size()));
    std::u16string wide(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), wide.data(), n), n);
    EXPECT_EQ(wide, c.wide);
    EXPECT_EQ(WideToAnsi(c.wide, c.codePage), c.bytes);
  }
}

TEST(CodePage, BufferSizesFollowWindows) {
  // -1: zero-terminated input, the terminator is converted and counted.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4);
  WCHAR out[4];
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, out, 4), 4);
  EXPECT_EQ(std::u16string(out), u"abc");
  // Too small: 0 and ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, out, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 0, out, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MultiByteToWideChar(4242, 0, "abc", 3, out, 4), 0);  // unknown code page
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  char bytes[8];
  EXPECT_EQ(WideCharToMultiByte(949, 0, u"한a", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(949, 0, u"한a", -1, bytes, 8, nullptr, nullptr), 4);
  EXPECT_STREQ(bytes, "\xC7\xD1" "a");
  EXPECT_EQ(WideCharToMultiByte(949, 0, u"한a", -1, bytes, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePage, InvalidInputIsSubstitutedNeverFatal) {
  // A lead byte without its trail byte, a trail byte alone and a cut-off sequence at the end.
  const std::string broken[] = {"\xC7", "a\xFF\xFF" "b", "\x81", std::string("\xC7\x00z", 3)};
  for (const auto& bytes : broken) {
    int n = MultiByteToWideChar(949, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    EXPECT_GT(n, 0);
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(949, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    EXPECT_NE(wide.find(u'\xFFFD'), std::u16string::npos);
    EXPECT_EQ(MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  }
  EXPECT_EQ(AnsiToWide("a\x80" "b", CP_UTF8), u"a\xFFFD" "b");
  // A well-formed pair without a character (the C library's converter steps over it) is one substitute,
  // at the end of the text as well as before more of it.
  EXPECT_EQ(AnsiToWide("\xA2\xE8", 949), u"\xFFFD");
  EXPECT_EQ(AnsiToWide("\xA2\xE8" "az", 949), u"\xFFFD" "az");
  // Characters 1252 cannot hold become the default character and are reported.
  BOOL used = FALSE;
  char bytes[8];
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a한", 2, bytes, 8, nullptr, &used), 2);
  EXPECT_EQ(std::string(bytes, 2), "a?");
  EXPECT_TRUE(used);
  // An unpaired surrogate is one unrepresentable character, not a crash.
  EXPECT_EQ(WideToAnsi(std::u16string(1, u'\xD800') + u"x", 949), "?x");
  // 1252's five undefined bytes pass through as the C1 controls of the same value, both ways.
  EXPECT_EQ(AnsiToWide("\x81\x9D", 1252), u"\x0081\x009D");
  EXPECT_EQ(WideToAnsi(u"\x0081", 1252), "\x81");
}

TEST(CodePage, AnsiCodePageComesFromLocaleOrConfiguration) {
  const std::pair<const char*, UINT> locales[] = {
      {"ko_KR.UTF-8", 949}, {"ja_JP.eucJP", 932}, {"zh_CN.GB18030", 936}, {"zh_TW.UTF-8", 950}, {"zh_HK", 950},
      {"th_TH", 874},       {"pl_PL", 1250},      {"ru_RU.KOI8-R", 1251},  {"el_GR", 1253},       {"tr_TR", 1254},
      {"he_IL", 1255},      {"ar_EG", 1256},      {"lt_LT", 1257},         {"vi_VN", 1258},       {"sr_RS@latin", 1250},
      {"de_DE.UTF-8", 1252}, {"C", 1252},         {"POSIX", 1252},         {"", 1252},
  };
  for (const auto& [locale, codePage] : locales) EXPECT_EQ(CodePageOfLocale(locale), codePage) << locale;

  PlatformConfigOverride("locale", "codepage", "949");
  EXPECT_EQ(GetACP(), 949u);
  EXPECT_EQ(AnsiToWide("\xC7\xD1"), u"한");  // CP_ACP follows
  PlatformConfigOverride("locale", "codepage", "12345");  // not a code page: the locale decides
  EXPECT_EQ(GetACP(), CodePageOfLocale(LocaleName()));
  PlatformConfigOverride("locale", "codepage", "");
}

TEST(Locale, LanguageIdentifierFromLocale) {
  const std::pair<const char*, LANGID> locales[] = {
      {"ko_KR.UTF-8", 0x0412}, {"en_US", 0x0409}, {"en_GB.UTF-8", 0x0809}, {"ja_JP", 0x0411}, {"zh_CN", 0x0804},
      {"zh_TW", 0x0404},       {"ru_RU", 0x0419}, {"de_AT", 0x0C07},       {"de_XX", 0x0407}, {"C", 0x0409},
      {"POSIX", 0x0409},       {"C.UTF-8", 0x0409}, {"xx_YY", 0x0409},
  };
  for (const auto& [locale, id] : locales) EXPECT_EQ(LangIdOfLocale(locale), id) << locale;
}

}  // namespace
}  // namespace kestu
