#include "platform/base/FormatWide.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/TextCompare.h"

#include <gtest/gtest.h>

#include <thread>

namespace kestu {
namespace {

TEST(TextCompare, IgnoresTheCaseOfAToZOnly) {
  EXPECT_EQ(CompareNoCaseAZ(u"CAM.PLAY_MODE", u"cam.play_mode"), 0);
  EXPECT_TRUE(EqualsNoCaseAZ("Ko-KR", "ko-kr"));
  EXPECT_FALSE(EqualsNoCaseAZ(u"\u00C9", u"\u00E9"));  // É and é are other letters
  EXPECT_FALSE(EqualsNoCaseAZ(u"Д", u"д"));
  EXPECT_LT(CompareNoCaseAZ(u"a", u"B"), 0);   // order folds too: a < B
  EXPECT_LT(CompareNoCaseAZ(u"ab", u"abc"), 0);
  EXPECT_GT(CompareNoCaseAZ("\xC0", "a"), 0);  // 8-bit texts compare unsigned
  EXPECT_EQ(CompareNoCaseAZ(static_cast<const WCHAR*>(nullptr), u""), 0);
  EXPECT_EQ(CompareNoCaseAZ(u"MP3.NED", u"mp3.nedx", 7), 0);
  EXPECT_EQ(FoldedAZ(u"Software\\GNU"), u"software\\gnu");
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ALREADY_EXISTS);
  DWORD seen = 1;
  std::thread([&] { seen = GetLastError(); }).join();
  EXPECT_EQ(seen, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST(FormatWide, FormatsAsAnsiThenWidens) {
  WCHAR buf[260];
  EXPECT_EQ(FormatWide(buf, 260, "%d S", 15), 4);
  EXPECT_EQ(std::u16string(buf), u"15 S");
  FormatWide(buf, 260, "%.1f S", -1.5);
  EXPECT_EQ(std::u16string(buf), u"-1.5 S");
  // Cut to the capacity, always terminated.
  EXPECT_EQ(FormatWide(buf, 3, "%d", 12345), 2);
  EXPECT_EQ(std::u16string(buf), u"12");
  EXPECT_EQ(FormatWide(buf, 0, "%d", 1), 0);
  // 8-bit text in the format goes through the ANSI code page.
  PlatformConfigOverride("locale", "codepage", "949");
  EXPECT_EQ(FormatWideString("%s %d", "\xC7\xD1", 1), u"한 1");
  PlatformConfigOverride("locale", "codepage", "");
  // Longer than the internal first try.
  EXPECT_EQ(FormatWideString("%0300d", 7).size(), 300u);
}

}  // namespace
}  // namespace kestu
