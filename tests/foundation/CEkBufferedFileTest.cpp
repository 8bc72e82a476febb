/*
 * Reads files through CEkBufferedFile and compares what comes back with hand-written lines, with a
 * plain byte-by-byte model and with the source bytes. Most line tests go through one helper that
 * opens a file, looks for a byte-order mark, chooses UTF-16 or ANSI and collects lines until
 * ReadLine returns -1. Others drive the cursor directly, to pin down what seeks, backward reads
 * and clamped reads return at block boundaries and at either end of the file. The last test writes
 * text with the line writer and checks it both as raw bytes and through the same helper.
 */
#include "foundation/CEkBufferedFile.h"
#include "foundation/TextFileWriter.h"
#include "platform/base/PlatformConfig.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObject.h"
#include "tests/foundation/FoundationTestFiles.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using kestu::test::Bytes;
using kestu::test::WriteTestFile;

namespace {

// One ReadLine call: the text it left in the buffer and the number it returned. That number
// includes the terminator but not the line end, so "a" followed by CR LF gives 2 and an empty line
// gives 1.
struct Line {
  std::u16string text;
  int result;
  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* os) {
  *os << "{" << line.result << ", ";
  for (char16_t c : line.text) *os << (c < 0x80 && c >= 0x20 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c));
  *os << "}";
}

// The shared reading convention: a byte-order mark means UTF-16LE, anything else ANSI from the start.
std::vector<Line> ReadAllLines(const std::u16string& path, int maxBytes) {
  CEkBufferedFile file;
  EXPECT_EQ(file.Open(path.c_str()), 1);
  // ReadByte gives 0 past the end, so a file shorter than two bytes cannot pass for one with a
  // mark.
  BYTE first = file.ReadByte();
  BYTE second = file.ReadByte();
  const bool utf16 = first == 0xFF && second == 0xFE;
  // Without a mark the two bytes just taken are text, so the cursor goes back to let the first
  // line include them.
  if (!utf16) file.Seek(0);
  std::vector<Line> lines;
  // An ANSI piece can hold maxBytes characters, and the extra slot is for its terminator.
  std::vector<WCHAR> buffer(maxBytes + 1);
  // Only -1 ends the loop. An empty line returns 1, so testing for an empty text instead would
  // stop too early.
  for (int n; (n = file.ReadLine(buffer.data(), maxBytes, utf16)) != -1;) {
    // The text is taken up to the first zero unit, so this helper suits only files without
    // embedded zeros. The random test builds its text from the returned length instead.
    lines.push_back({std::u16string(buffer.data()), n});
    if (lines.size() > 10000) break;  // a reader that never reaches the end
  }
  return lines;
}

// Puts the mark first and then the low byte of each unit before the high one. U+4E0A is stored as
// 0A 4E, which puts a 0x0A byte in the file that is not a line feed.
std::vector<BYTE> Utf16File(const std::u16string& text) {
  std::vector<BYTE> bytes{0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

// maxBytes limits the bytes taken from the file, not the characters: 1042 allows 1042 ANSI bytes
// but only 521 UTF-16 units.
struct LineCase {
  const char* name;
  std::vector<BYTE> bytes;
  int maxBytes;
  std::vector<Line> expected;
};

TEST(CEkBufferedFile, ReadLineSplitsAsTheConventionSays) {
  // The pieces follow from the limit of 1042 bytes: 1500 - 1042 = 458 ANSI characters remain, and
  // 600 - 521 = 79 UTF-16 ones. When a line fills the limit exactly, its line feed is still unread
  // and comes back as an empty line of its own.
  const std::u16string q1042(1042, u'q'), q458(458, u'q'), w521(521, u'w'), w79(79, u'w');
  const std::vector<LineCase> cases = {
      {"utf16 a CR LF b", Utf16File(u"a\r\nb"), 1042, {{u"a", 2}, {u"b", 2}}},
      {"ansi x CR CR LF keeps one CR", Bytes("x\r\r\n"), 1042, {{u"x\r", 3}}},
      {"ansi lone CR stays in the text", Bytes("a\rb\n"), 1042, {{u"a\rb", 4}}},
      {"trailing LF gives no empty line", Bytes("a\nb\n"), 1042, {{u"a", 2}, {u"b", 2}}},
      {"empty lines are kept", Bytes("\n\r\nz"), 1042, {{u"", 1}, {u"", 1}, {u"z", 2}}},
      {"U+4E0A is not a line feed", Utf16File(u"\u4E0A\u0A0A\r\nz"), 1042, {{u"\u4E0A\u0A0A", 3}, {u"z", 2}}},
      {"1500 ansi bytes come in two pieces", Bytes(std::string(1500, 'q')), 1042, {{q1042, 1043}, {q458, 459}}},
      {"600 utf16 characters come in two pieces", Utf16File(std::u16string(600, u'w')), 1042,
       {{w521, 522}, {w79, 80}}},
      {"a line of exactly the maximum", Bytes(std::string(1042, 'q') + "\nz"), 1042, {{q1042, 1043}, {u"", 1}, {u"z", 2}}},
      {"only a mark", Utf16File(u""), 1042, {}},
      {"empty file", {}, 1042, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAllLines(WriteTestFile("lines.txt", c.bytes), c.maxBytes), c.expected);
  }
}

TEST(CEkBufferedFile, LinesAcrossBlockBoundariesComeBackWhole) {
  // Lines of growing length put line ends and split code units on every side of the 4096-byte boundaries.
  std::u16string text;
  std::vector<Line> expected;
  // 9000 units are about 18000 bytes, enough to pass four block boundaries. The longest line has
  // 97 units, or 194 bytes, so the 1042-byte limit never splits one here.
  for (int i = 0; text.size() < 9000; ++i) {
    std::u16string line(i % 97, static_cast<char16_t>(u'a' + i % 26));
    // Every fifth line ends in a character whose low byte is 0x0A, right before the real line end.
    if (i % 5 == 0) line += u"\u4E0A";
    text += line + u"\r\n";
    expected.push_back({line, static_cast<int>(line.size()) + 1});
  }
  EXPECT_EQ(ReadAllLines(WriteTestFile("long16.txt", Utf16File(text)), 1042), expected);

  std::string ansi;
  expected.clear();
  for (int i = 0; ansi.size() < 9000; ++i) {
    std::string line(i % 89, static_cast<char>('a' + i % 26));
    // Odd lines end in CR LF and even ones in LF alone. The expected result is the same for both,
    // because neither kind of line end is counted.
    ansi += line + (i % 2 ? "\r\n" : "\n");
    expected.push_back({std::u16string(line.begin(), line.end()), static_cast<int>(line.size()) + 1});
  }
  EXPECT_EQ(ReadAllLines(WriteTestFile("long8.txt", Bytes(ansi)), 1042), expected);
}

// The line rule written out plainly over the whole file, to check the block-wise reader against.
std::vector<Line> ModelLines(const std::vector<BYTE>& bytes, size_t start, int maxBytes, bool utf16) {
  // Works on the whole file in memory and has no blocks, so a mismatch with the reader points to
  // block handling or to the line rule itself.
  std::vector<Line> lines;
  size_t pos = start;
  while (pos < bytes.size()) {
    std::u16string text;
    int count = 0;
    // Starts afresh for each piece, so a CR is dropped only if its LF is in the same piece. With a
    // limit of 2, ANSI "a", CR, LF gives "a" plus CR with result 3, then an empty line with result
    // 1.
    WCHAR previous = 0;
    while (pos < bytes.size() && count < maxBytes) {
      WCHAR unit = bytes[pos++];
      // A file that ends in the middle of a unit has its missing high byte read as 0, so a last
      // lone 0x0A byte still counts as a line feed.
      if (utf16) unit = static_cast<WCHAR>(unit | ((pos < bytes.size() ? bytes[pos++] : 0) << 8));
      if (unit == 0x0A) {
        if (previous == 0x0D) text.pop_back();
        break;
      }
      text.push_back(unit);
      // The limit is tested before a unit is taken, so an odd limit in UTF-16 is overrun by one
      // byte: a limit of 5 takes three units.
      count += utf16 ? 2 : 1;
      previous = unit;
    }
    lines.push_back({text, static_cast<int>(text.size()) + 1});
  }
  return lines;
}

TEST(CEkBufferedFile, ReadLineMatchesThePlainRuleOnRandomFiles) {
  // The fixed seed gives the same files on every run, so a failing round can be repeated from its
  // number.
  std::mt19937 random(20101);
  // Line feeds, carriage returns and units whose one byte is 0x0A, in files of up to three blocks.
  const BYTE alphabet[] = {'a', 'b', '\r', '\n', '\n', 0x0A, 0x4E, 0x00, 0x0D};
  for (int round = 0; round < 120; ++round) {
    std::vector<BYTE> bytes(random() % 13000);
    for (BYTE& b : bytes) b = alphabet[random() % sizeof alphabet];
    const bool utf16 = round % 2 == 1;
    // Every third round uses a limit of 1 to 8 bytes, which cuts most lines and often separates a
    // CR from its LF.
    const int maxBytes = 1 + static_cast<int>(random() % (round % 3 == 0 ? 8 : 1100));
    // The start may equal the size, where no line is expected, or be odd in a UTF-16 round, which
    // makes units straddle the block boundaries.
    const size_t start = bytes.empty() ? 0 : random() % (bytes.size() + 1);
    if (!utf16)
      for (BYTE& b : bytes) b &= 0x7F;  // ASCII, so the code page plays no part
    SCOPED_TRACE(::testing::Message() << "round " << round << ", size " << bytes.size() << ", max " << maxBytes
                                      << ", start " << start);
    CEkBufferedFile file;
    ASSERT_EQ(file.Open(WriteTestFile("random.bin", bytes).c_str()), 1);
    file.Seek(static_cast<int>(start));
    std::vector<Line> lines;
    std::vector<WCHAR> buffer(maxBytes + 2);
    // A line uses up at least one byte, so there can be no more lines than bytes. The second
    // condition stops a reader that never ends, with one line too many, and the comparison then
    // fails. The text is built from n - 1 units because these files contain zeros.
    for (int n; (n = file.ReadLine(buffer.data(), maxBytes, utf16)) != -1 && lines.size() <= bytes.size();)
      lines.push_back({std::u16string(buffer.data(), n - 1), n});
    ASSERT_EQ(lines, ModelLines(bytes, start, maxBytes, utf16));
  }
}

TEST(CEkBufferedFile, AnsiLinesUseTheSystemCodePage) {
  const std::vector<std::pair<const char*, std::u16string>> cases = {
      {"1252", u"caf\u00E9"},
      {"949", u"\uAC00"},
  };
  const std::vector<std::vector<BYTE>> files = {{'c', 'a', 'f', 0xE9}, {0xB0, 0xA1}};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    kestu::PlatformConfigOverride("locale", "codepage", cases[i].first);
    std::vector<Line> lines = ReadAllLines(WriteTestFile("cp.txt", files[i]), 1042);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, cases[i].second);
    // For code page 949 the two bytes B0 A1 become one character, yet the result is 3. It
    // therefore cannot serve as the text length in ANSI files.
    EXPECT_EQ(lines[0].result, static_cast<int>(files[i].size()) + 1);  // bytes taken plus the terminator
  }
  kestu::PlatformConfigOverride("locale", "codepage", "");
}

TEST(CEkBufferedFile, EmptyFileProbeSeekAndRead) {
  CEkBufferedFile file;
  ASSERT_EQ(file.Open(WriteTestFile("empty.txt", {}).c_str()), 1);
  EXPECT_EQ(file.ReadByte(), 0);
  EXPECT_EQ(file.ReadByte(), 0);
  // In an empty file position 0 is already the end, and a seek that lands on the end returns 0.
  EXPECT_EQ(file.Seek(0), 0);
  WCHAR line[8] = {u'x'};
  EXPECT_EQ(file.ReadLine(line, 7, FALSE), -1);
  EXPECT_TRUE(file.IsEnd());
}

std::vector<BYTE> Pattern(int size) {
  std::vector<BYTE> bytes(size);
  // 4096 * 7 is a multiple of 256, so i * 7 alone would repeat identically in every block. Adding
  // the block number makes byte 0 equal 0 and byte 4096 equal 1, which exposes a read from the
  // wrong block.
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>((i * 7 + i / 4096) & 0xFF);
  return bytes;
}

TEST(CEkBufferedFile, CursorMovesAcrossBlocks) {
  const std::vector<BYTE> bytes = Pattern(10000);
  CEkBufferedFile file;
  ASSERT_EQ(file.Open(WriteTestFile("pattern.bin", bytes).c_str()), 1);
  EXPECT_EQ(file.GetSize(), 10000);

  // Back over a boundary: the previous block is loaded again.
  EXPECT_EQ(file.Seek(4096), 1);
  EXPECT_EQ(file.ReadByte(), bytes[4096]);
  // ReadPrevByte steps back first and then returns the byte it lands on, so this repeats the byte
  // just read and the next call crosses into the previous block.
  EXPECT_EQ(file.ReadPrevByte(), bytes[4096]);
  EXPECT_EQ(file.ReadPrevByte(), bytes[4095]);
  EXPECT_EQ(file.GetPosition(), 4095);
  EXPECT_EQ(file.ReadByte(), bytes[4095]);
  EXPECT_EQ(file.ReadByte(), bytes[4096]);

  // Forward reads over two boundaries, clamped at the end.
  ASSERT_EQ(file.Seek(4000), 1);
  std::vector<BYTE> got(7000, 0xEE);
  EXPECT_EQ(file.Read(got.data(), 7000), 6000);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 6000, bytes.begin() + 4000));
  // Only 10000 - 4000 = 6000 bytes remain, and the filler shows that nothing was written beyond
  // them.
  EXPECT_EQ(got[6000], 0xEE);
  EXPECT_TRUE(file.IsEnd());
  EXPECT_EQ(file.Read(got.data(), 1), 0);
  EXPECT_EQ(file.ReadByte(), 0);

  // A seek to the size stands at the end; stepping back from there reads the last byte of its own block.
  ASSERT_EQ(file.Seek(0), 1);
  // The result is 0 although the cursor did move. A refused seek returns 0 as well, so only the
  // position tells the two apart.
  EXPECT_EQ(file.Seek(10000), 0);
  EXPECT_EQ(file.GetPosition(), 10000);
  EXPECT_TRUE(file.IsEnd());
  EXPECT_EQ(file.ReadPrevByte(), bytes[9999]);

  // A negative seek is refused and leaves the cursor alone.
  EXPECT_EQ(file.Seek(-1), 0);
  EXPECT_EQ(file.GetPosition(), 9999);
  ASSERT_EQ(file.Seek(1), 1);
  EXPECT_EQ(file.ReadPrevByte(), bytes[0]);
  EXPECT_EQ(file.ReadPrevByte(), 0);
  // bytes[0] is itself 0, so the position is what shows that a step back from the start goes
  // nowhere.
  EXPECT_EQ(file.GetPosition(), 0);
}

TEST(CEkBufferedFile, ClosedOrMissingReadsNothing) {
  CEkBufferedFile file;
  EXPECT_EQ(file.Open(kestu::test::TestFilePath("no-such-file.txt").c_str()), 0);
  WCHAR line[8];
  // ReadLine reports failure with -1, while the other calls here use 0.
  EXPECT_EQ(file.ReadLine(line, 7, FALSE), -1);
  EXPECT_EQ(file.ReadByte(), 0);
  EXPECT_EQ(file.ReadPrevByte(), 0);
  EXPECT_EQ(file.Seek(0), 0);
  EXPECT_EQ(file.Read(line, 2), 0);
  EXPECT_EQ(file.Attach(INVALID_HANDLE_VALUE), 0);
  EXPECT_EQ(file.Attach(nullptr), 0);
}

TEST(CEkBufferedFile, AttachedHandleStaysWithTheCaller) {
  const std::u16string path = WriteTestFile("attach.txt", Bytes("hello\nworld"));
  HANDLE hFile = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
  {
    CEkBufferedFile file;
    ASSERT_EQ(file.Attach(hFile), 1);
    EXPECT_EQ(file.GetSize(), 11);
    WCHAR line[16];
    EXPECT_EQ(file.ReadLine(line, 15, FALSE), 6);
    EXPECT_EQ(std::u16string(line), u"hello");
    // Reuse for another file closes nothing of the caller's.
    ASSERT_EQ(file.Open(path.c_str()), 1);
  }
  // By now the object has been reopened on another file and destroyed. CloseHandle can succeed
  // only if neither of these closed the attached handle.
  EXPECT_TRUE(CloseHandle(hFile));
}

TEST(TextFileWriter, WritesUtf16LeWithMarkAndCrLf) {
  const std::u16string path = kestu::test::TestFilePath("written.txt");
  HANDLE hFile = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WriteUnicodeBom(hFile), 1);
  EXPECT_EQ(WriteUnicodeLine(hFile, u"|a|1"), 1);
  EXPECT_EQ(WriteUnicodeLine(hFile, u"\u4E0A"), 1);
  EXPECT_EQ(WriteUnicodeLine(hFile, u""), 1);
  // The handle was opened without sharing, so it is closed before the file is read back.
  CloseHandle(hFile);
  const std::vector<BYTE> expected = {0xFF, 0xFE, '|', 0, 'a', 0, '|', 0, '1', 0, 0x0D, 0, 0x0A, 0,
                                      0x0A, 0x4E, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0};
  EXPECT_EQ(kestu::test::ReadTestFile("written.txt"), expected);
  EXPECT_EQ(ReadAllLines(path, 1042), (std::vector<Line>{{u"|a|1", 5}, {u"\u4E0A", 2}, {u"", 1}}));
}

}  // namespace
