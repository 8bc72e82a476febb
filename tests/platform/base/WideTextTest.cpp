/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, with broken input, and the
 * bounded copy of wide text.
 */
#include "platform/base/WideText.h"

#include <gtest/gtest.h>

namespace kestu {
namespace {

TEST(WideText, RoundTripsEveryPlane) {
  const std::string samples[] = {"", "abc", "한국어 자막", "日本語", "\xF0\x9F\x98\x80 emoji"};
  for (const auto& s : samples) EXPECT_EQ(WideToUtf8(Utf8ToWide(s)), s) << s;
  // A character above U+FFFF takes a surrogate pair, hence two units.
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80").size(), 2u);
}

TEST(WideText, BrokenUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToWide("a\xE2\x82"), u"a\xFFFD\xFFFD");  // truncated at the end
  EXPECT_EQ(Utf8ToWide("\x80z"), u"\xFFFDz");
  EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(WideText, CopyTruncatesAndTerminates) {
  WCHAR buf[4];
  // Capacity 4 leaves room for three characters and the terminator.
  EXPECT_EQ(WideCopy(buf, 4, u"hello"), 3u);
  EXPECT_EQ(std::u16string(buf), u"hel");
  EXPECT_EQ(WideLength(nullptr), 0u);
}

}  // namespace
}  // namespace kestu
