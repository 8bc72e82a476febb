/*
 * Runs tables of good, broken and borderline text through the hexadecimal, splitting and GUID
 * helpers and compares the results with hand-written ones. Splitting writes into pre-filled
 * buffers, so a terminator that was not written shows up. A GUID is also formatted and parsed
 * back, which ties the two directions together.
 */
#include "foundation/GuidText.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

TEST(GuidText, HexDigitValue) {
  // Most refused characters are neighbours of the valid ranges: '/' and ':' enclose the digits,
  // '@' and '`' come just before 'A' and 'a'. 0xFF10 is the fullwidth zero, which must not pass as
  // a digit.
  const std::vector<std::pair<WCHAR, int>> cases = {{u'0', 0},  {u'9', 9},  {u'A', 10}, {u'F', 15}, {u'a', 10},
                                                    {u'f', 15}, {u'G', -1}, {u'g', -1}, {u'/', -1}, {u':', -1},
                                                    {u'@', -1}, {u'`', -1}, {0, -1},    {0xFF10, -1}};
  for (auto [ch, value] : cases) EXPECT_EQ(HexDigitValue(ch), value) << static_cast<int>(ch);
}

// The pointers aim into this object's own storage, so a copy would still write to the original's
// buffers.
struct Pieces {
  static constexpr int kCount = 6;
  // Four characters and the terminator.
  static constexpr int kCapacity = 5;
  std::array<std::array<WCHAR, kCapacity>, kCount> storage{};
  std::array<WCHAR*, kCount> pointers{};
  Pieces() {
    // The filler is not zero, so a terminator found later was written by SplitText.
    for (auto& piece : storage) piece.fill(u'#');
    for (int i = 0; i < kCount; ++i) pointers[i] = storage[i].data();
  }
  int Split(const WCHAR* text, WCHAR separator = u'-') {
    return SplitText(pointers.data(), kCount, kCapacity, text, separator);
  }
  std::vector<std::u16string> Got(int count) const {
    std::vector<std::u16string> out;
    for (int i = 0; i < count; ++i) out.emplace_back(storage[i].data());
    return out;
  }
};

TEST(GuidText, SplitTextPieces) {
  struct Case {
    const WCHAR* text;
    std::vector<std::u16string> expected;
  };
  // A separator at the start or in the middle yields an empty piece, one after the last piece does
  // not: "-a" and "a-b-" both give two.
  const std::vector<Case> cases = {
      {u"a-b-c", {u"a", u"b", u"c"}},
      {u"a--b", {u"a", u"", u"b"}},
      {u"a-b-", {u"a", u"b"}},
      {u"-a", {u"", u"a"}},
      {u"-", {u""}},
      {u"abc", {u"abc"}},
      {u"", {}},
      {nullptr, {}},
      // Longer pieces are cut to the buffer; more pieces than buffers stop one short, for the empty one.
      {u"abcdefgh-x", {u"abcd", u"x"}},
      {u"1-2-3-4-5-6-7-8", {u"1", u"2", u"3", u"4", u"5"}},
  };
  for (const Case& c : cases) {
    Pieces pieces;
    int count = pieces.Split(c.text);
    EXPECT_EQ(pieces.Got(count), c.expected) << (c.text ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) : "null");
    // With eight pieces offered the count stops at 5, so this index still names the sixth and last
    // buffer.
    EXPECT_EQ(pieces.storage[count][0], 0) << "the buffer after the last piece is empty text";
  }
}

TEST(GuidText, ParseAndFormat) {
  // The last two text groups, 8FD7 and 74478B7939CD, fill the eight-byte array in reading order.
  const GUID expected = {0x212690FB, 0x83E5, 0x4526, {0x8F, 0xD7, 0x74, 0x47, 0x8B, 0x79, 0x39, 0xCD}};
  struct Case {
    const WCHAR* text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {u"{212690FB-83E5-4526-8FD7-74478B7939CD}", true},
      {u"212690FB-83E5-4526-8FD7-74478B7939CD", true},
      {u"{212690fb-83e5-4526-8fd7-74478b7939cd}", true},
      {u"212690FB-83E5-4526-8FD774478B7939CD", false},        // four pieces
      {u"{212690FB-83E5-4526-8FD7-74478B7939CG}", false},     // a 'G'
      {u"{212690FB-83E5-4526-8FD7-74478B79-39CD}", false},    // six pieces
      {u"212690FB0-83E5-4526-8FD7-74478B7939CD", false},      // a long first piece without a brace
      {u"{212690FB-83E5-4526-8FD7-74478B7939CD)", false},     // a wrong closing character
      {u"{212690FB-83E5-4526-8FD7-74478B7939C}", false},      // a short last piece
      {u"", false},
  };
  for (const Case& c : cases) {
    GUID got = ParseGuidText(c.text);
    EXPECT_TRUE(got == (c.valid ? expected : GUID_NULL)) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }

  WCHAR text[kGuidTextLength];
  FormatGuidText(text, expected);
  EXPECT_EQ(std::u16string(text), u"{212690FB-83E5-4526-8FD7-74478B7939CD}");
  // Small values show the zero padding: 0x1 becomes 00000001, and the bytes 0 and 1 form the group
  // 0001.
  const GUID small = {0x1, 0x2, 0x3, {0, 1, 2, 3, 4, 5, 6, 0xAB}};
  FormatGuidText(text, small);
  EXPECT_EQ(std::u16string(text), u"{00000001-0002-0003-0001-0203040506AB}");
  EXPECT_TRUE(ParseGuidText(text) == small);
}

TEST(GuidText, HexTextToBytes) {
  // Digits are paired from the right and other characters are dropped: "ff,7" is read as ff7, so
  // the odd digit stands alone in the first byte, giving 0F F7.
  const std::vector<std::pair<const WCHAR*, std::vector<BYTE>>> cases = {
      {u"ABC", {0x0A, 0xBC}},
      {u"02,00,00,00,00,00,20,00", {0x02, 0, 0, 0, 0, 0, 0x20, 0}},
      {u"ff,7", {0x0F, 0xF7}},
      {u"a", {0x0A}},
      {u"", {}},
      {u"xyz", {}},
  };
  for (const auto& [text, bytes] : cases)
    EXPECT_EQ(HexTextToBytes(text), bytes) << std::string(text, text + std::char_traits<char16_t>::length(text));
}

}  // namespace
