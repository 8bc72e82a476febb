/*
 * Checks CEkSmi2 from subtitle bytes on disk to the text it gives for a moment in time. A test
 * that loads a subtitle builds SAMI markup as a string, lets Encode turn it into bytes where the
 * encoding matters, stores it through WriteHome and loads it by the returned path. Results are
 * then read by time for the current class, through TextAt or GetText, or by index through
 * GetEntryText, whatever the class. Record 0 is the class NONE, so declared classes start at
 * record 1. ParseStyleRule is also tested directly, without a file.
 */
#include "playback/CEkSmi2.h"
#include "platform/base/CodePage.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <iterator>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::u16string WriteHome(const std::string& name, const std::string& bytes) {
  // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and
  // closed before a caller loads the file. Truncation lets loops reuse one name without leftovers
  // from a longer predecessor.
  std::ofstream(kestu::test::TestRoot() + "/home/" + name, std::ios::binary | std::ios::trunc) << bytes;
  return u"C:\\" + std::u16string(name.begin(), name.end());
}

// The text as a file of each form, with the form's byte-order mark.
enum class Form { kCp949, kUtf8, kUtf8Mark, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

// The byte-oriented forms return from the switch; the UTF-16 and UTF-32 forms fall through to the
// unit writer below and always get a mark. The text must hold well-formed surrogate pairs, because
// a high surrogate takes the next unit as its partner unchecked.
std::string Encode(const std::u16string& text, Form form) {
  switch (form) {
    case Form::kCp949: return kestu::WideToAnsi(text, 949);
    case Form::kUtf8: return kestu::WideToUtf8(text);
    case Form::kUtf8Mark: return "\xEF\xBB\xBF" + kestu::WideToUtf8(text);
    default: break;
  }
  const bool wide32 = form == Form::kUtf32Le || form == Form::kUtf32Be;
  const bool big = form == Form::kUtf16Be || form == Form::kUtf32Be;
  std::string bytes;
  auto put = [&](char32_t c) {
    const int n = wide32 ? 4 : 2;
    // Little-endian shifts by 8*i, big-endian by 8*(n-1-i). The mark 0xFEFF thus becomes FF FE in
    // UTF-16LE and 00 00 FE FF in UTF-32BE.
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>(c >> (8 * (big ? n - 1 - i : i))));
  };
  put(0xFEFF);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // UTF-32 needs whole code points, so a pair is merged and its second half skipped by ++i: D83D
    // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. UTF-16 keeps the two units as they are.
    if (wide32 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    put(c);
  }
  return bytes;
}

std::string Utf16(const std::u16string& text) { return Encode(text, Form::kUtf16Le); }

const char* FormName(Form form) {
  // Indexed by the enum's value, so the order here must follow the order of Form.
  const char* names[] = {"CP949", "UTF-8", "UTF-8 with mark", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"};
  return names[static_cast<int>(form)];
}

constexpr Form kForms[] = {Form::kCp949,   Form::kUtf8,     Form::kUtf8Mark, Form::kUtf16Le,
                           Form::kUtf16Be, Form::kUtf32Le, Form::kUtf32Be};

// GetText's result tells whether the text changed, not whether there is one, so it is dropped
// here; a moment without text reads as an empty string.
std::u16string TextAt(CEkSmi2& smi, int time) {
  WCHAR text[CEkSmi2::kTextCapacity];
  smi.GetText(time, text);
  return text;
}

// Declares KRCC as record 1 and ENCC as record 2. The head is closed but no body is opened, so
// each test appends its own.
const char kStyle[] =
    "<SAMI><HEAD><STYLE TYPE=\"text/css\"><!--\n"
    "P { font-size:20pt; text-align:center; }\n"
    ".KRCC { Name:Korean; lang:ko-KR; SAMIType:CC; }\n"
    ".ENCC { Name:English; lang:en-US; SAMIType:CC; }\n"
    "--></STYLE></HEAD>\n";

}  // namespace

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string rather
// than a failure here.
std::string ReadData(const std::string& name) {
  std::ifstream in(std::string(KESTU_TEST_DATA) + "/sami/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same subtitles in the Korean code page, in UTF-16 and in the other Unicode forms give the same classes
// and texts.
TEST(Smi, KoreanFileInEveryEncoding) {
  const std::string cp949 = ReadData("korean-cp949.smi");
  std::vector<std::pair<std::string, std::string>> files = {{"korean-cp949.smi", cp949},
                                                            {"korean-utf16.smi", ReadData("korean-utf16.smi")}};
  // These forms are made from the code page file by way of UTF-16 text, so their content is the
  // same by construction and only the encoding differs.
  for (Form form : {Form::kUtf8, Form::kUtf8Mark, Form::kUtf16Be, Form::kUtf32Le, Form::kUtf32Be})
    files.push_back({FormName(form), Encode(kestu::AnsiToWide(cp949, 949), form)});
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    CEkSmi2 smi;
    std::u16string path = WriteHome("korean.smi", bytes);
    ASSERT_EQ(smi.Load(path.c_str()), 1);
    ASSERT_EQ(smi.GetClassCount(), 3);
    // Code, name and language come back in lower case. The font and code page go with the class's
    // language and stay 949 for Korean even when the file itself is Unicode.
    const CEkSmi2::ClassRecord* korean = smi.GetClassRecord(1);
    EXPECT_EQ(korean->m_strCode, u"krcc");
    EXPECT_EQ(korean->m_strName, u"korean");
    EXPECT_EQ(korean->m_strLang, u"ko-kr");
    EXPECT_EQ(korean->m_strFont, u"Gulim");
    EXPECT_EQ(korean->m_iCodePage, 949);
    EXPECT_EQ(smi.GetClassRecord(2)->m_strCode, u"encc");
    EXPECT_EQ(smi.GetClassRecord(2)->m_iCodePage, 1252);
    EXPECT_EQ(smi.GetEntryCount(), 6);

    EXPECT_EQ(std::u16string(smi.GetClassName()), u"korean");
    EXPECT_EQ(std::u16string(smi.GetClassFont()), u"Gulim");
    EXPECT_EQ(TextAt(smi, 999), u"");
    EXPECT_EQ(TextAt(smi, 1500), u"안녕하세요\n반갑습니다");
    EXPECT_EQ(TextAt(smi, 3600), u"");
    EXPECT_EQ(TextAt(smi, 4000), u"자막 색깔 시험");
    // Entries belong to a class, so the same moment, 1500, gives other words once the class
    // changes.
    smi.CycleClass(1);
    EXPECT_EQ(std::u16string(smi.GetClassName()), u"english");
    EXPECT_EQ(TextAt(smi, 1500), u"Hello\nNice to meet you");
    EXPECT_EQ(TextAt(smi, 9000), u"Subtitle colour test");
  }
}

TEST(Smi, BodyMarkupToEntries) {
  // The text asked for is that of the current class, KRCC, from its latest entry starting at or
  // before `time`. In "out of order" the starts 1000, 2000 and 3000 give B at 2500; in "undeclared
  // class" the JPCC entry goes to NONE, so A still stands at 20. The expected "Hel lo " ends in a
  // space because the closing B tag after the text adds one too.
  struct {
    const char* name;
    std::string body;
    int time;
    const char16_t* text;
  } cases[] = {
      {"BR joins with a line feed", "<SYNC Start=0><P Class=KRCC>Hello<BR>World<SYNC Start=100>", 50, u"Hello\nWorld"},
      {"every later fragment is joined with a space", "<SYNC Start=0><P Class=KRCC>Hel<B>lo</B>", 10, u"Hel lo "},
      {"class names ignore case", "<SYNC Start=0><P Class=krcc>small", 10, u"small"},
      {"whitespace collapses", "<SYNC Start=0><P Class=KRCC>\r\n  a \t\r\n b  \r\n", 10, u"a b"},
      {"blanks inside tags collapse", "<SYNC\tStart=0 ><P  Class=KRCC\r\n>a", 10, u"a"},
      {"non-breaking space entry clears", "<SYNC Start=0><P Class=KRCC>A<SYNC Start=5000><P Class=KRCC>&nbsp;", 6000, u""},
      {"entity inside text", "<SYNC Start=0><P Class=KRCC>a&NBSP;b&amp;c", 10, u"a b&amp;c"},
      {"comment inside text", "<SYNC Start=0><P Class=KRCC>a<!-- hidden -->b", 10, u"a hidden b"},
      {"out of order", "<SYNC Start=3000><P Class=KRCC>C<SYNC Start=1000><P Class=KRCC>A<SYNC Start=2000><P Class=KRCC>B",
       2500, u"B"},
      {"equal start times keep file order",
       "<SYNC Start=2000><P Class=KRCC>C<SYNC Start=1000><P Class=KRCC>A<SYNC Start=1000><P Class=KRCC>B", 1500, u"B"},
      {"undeclared class is NONE", "<SYNC Start=0><P Class=KRCC>A<SYNC Start=10><P Class=JPCC>B", 20, u"A"},
      {"text before the first SYNC is dropped", "<P Class=KRCC>early<SYNC Start=0><P Class=KRCC>late", 10, u"late"},
      {"P without class after BR", "<SYNC Start=0><P Class=KRCC>a<BR><P ID=x>b", 10, u"a\n\nb"},
      {"text after the body is dropped", "<SYNC Start=0><P Class=KRCC>a</BODY><SYNC Start=5>b", 10, u"a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CEkSmi2 smi;
    // The closing tags follow every body, so a case may leave its last text open, and the one that
    // closes the body itself gets a second closing tag.
    std::u16string path = WriteHome("case.smi", std::string(kStyle) + "<BODY>" + c.body + "</BODY></SAMI>");
    ASSERT_EQ(smi.Load(path.c_str()), 1);
    EXPECT_EQ(TextAt(smi, c.time), c.text);
  }
}

TEST(Smi, StyleRulesMakeClasses) {
  CEkSmi2::StyleRule rule;
  bool found = false;
  int used = CEkSmi2::ParseStyleRule(u"\r\n .KRCC { Name:Korean; SAMIType:CC; } P {x}", &rule, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(rule.m_strSelector, u".krcc");
  EXPECT_EQ(rule.m_strBody, u"{ name:korean; samitype:cc; }");
  // The count includes the leading white space and the closing brace: 3 + 5 for the selector, a
  // space, then 29 for the braces and what they hold, 38 in all. Parsing can go on from there at "
  // P {x}".
  EXPECT_EQ(used, 38);
  // `found` is still true from the first call, so this also proves that a failed parse resets it.
  CEkSmi2::ParseStyleRule(u"no rule here", &rule, &found);
  EXPECT_FALSE(found);

  std::string style =
      "<SAMI><STYLE><!-- P {color:white;} .A {Name: spaced; SAMIType:CC;} .B {SAMIType : CC; lang:xx-yy;} "
      ".C {name :third; samitype:cc; lang:ja-JP} --></STYLE><BODY></BODY></SAMI>";
  CEkSmi2 smi;
  std::u16string path = WriteHome("style.smi", style);
  ASSERT_EQ(smi.Load(path.c_str()), 1);
  // NONE plus A, B and C: the P rule makes no record. Blanks around the colon of SAMIType in B do
  // not cost it its class, and the last declaration of C counts without a closing semicolon.
  ASSERT_EQ(smi.GetClassCount(), 4);
  EXPECT_EQ(smi.GetClassRecord(1)->m_strName, u"");          // a space after the colon
  EXPECT_EQ(smi.GetClassRecord(2)->m_strName, u"Caption3");  // no name: numbered by record
  EXPECT_EQ(smi.GetClassRecord(2)->m_strFont, u"");          // unknown language tag
  EXPECT_EQ(smi.GetClassRecord(3)->m_strName, u"third");
  EXPECT_EQ(smi.GetClassRecord(3)->m_strFont, u"MS UI Gothic");
  EXPECT_EQ(smi.GetClassRecord(3)->m_iCodePage, 932);
  // A file without any SYNC still loads with result 1; it just has no entries.
  EXPECT_EQ(smi.GetEntryCount(), 0);
}

TEST(Smi, ClassCycleIncludesNone) {
  CEkSmi2 smi;
  std::u16string path = WriteHome("cycle.smi", std::string(kStyle) + "<BODY><SYNC Start=0><P Class=KRCC>k</BODY>");
  ASSERT_EQ(smi.Load(path.c_str()), 1);
  EXPECT_EQ(smi.GetCurrentClass(), 1);
  // With three records the index runs 1, 2, 0, 1, 2: stepping past the last one wraps to NONE. The
  // step of -1 below goes back to 1, and a step of 0 stays there.
  const char16_t* forward[] = {u"english", u"NONE", u"korean", u"english"};
  for (const char16_t* name : forward) {
    smi.CycleClass(1);
    EXPECT_EQ(std::u16string(smi.GetClassName()), name);
  }
  smi.CycleClass(-1);
  EXPECT_EQ(std::u16string(smi.GetClassName()), u"korean");
  smi.CycleClass(0);
  EXPECT_EQ(std::u16string(smi.GetClassName()), u"korean");

  // A failed load leaves a usable object whose only class is NONE, so cycling comes back to 0
  // instead of leaving the list.
  CEkSmi2 missing;
  EXPECT_EQ(missing.Load(u"C:\\missing.smi"), 0);
  EXPECT_EQ(std::u16string(missing.GetClassName()), u"NONE");
  missing.CycleClass(1);
  EXPECT_EQ(missing.GetCurrentClass(), 0);
}

TEST(Smi, GetTextReportsChangesAndCutsToTheBuffer) {
  CEkSmi2 smi;
  std::u16string path = WriteHome(
      "change.smi", std::string(kStyle) + "<BODY><SYNC Start=100><P Class=KRCC>abcdef<SYNC Start=200><P Class=KRCC>x");
  ASSERT_EQ(smi.Load(path.c_str()), 1);
  // Room for three characters and the terminator, so "abcdef" is cut to "abc".
  WCHAR text[4];
  EXPECT_TRUE(smi.GetText(150, text, 4));
  EXPECT_EQ(std::u16string(text), u"abc");
  // 150 and 160 fall in the same entry, so nothing changed. Going back to 50 counts as a change as
  // well, because the text disappears.
  EXPECT_FALSE(smi.GetText(160, text, 4));
  EXPECT_TRUE(smi.GetText(250, text, 4));
  EXPECT_TRUE(smi.GetText(50, text, 4));  // before the first entry: none
  EXPECT_EQ(std::u16string(text), u"");
}

// Byte-order marks, UTF-8 told from the double-byte code pages, and characters whose low byte looks like markup.
TEST(Smi, Encodings) {
  // U+AC3C and U+B020 have '<' and ' ' as their low bytes (their high bytes, in big-endian files).
  const std::u16string wide = u"<SAMI><BODY><SYNC Start=0><P Class=X>\uAC3C\uB020\uAC3E \U0001F600";
  // The Korean class brings code page 949 into play, which the cases without a mark need: their
  // bytes must be told apart as UTF-8 or CP949.
  const std::string style = "<SAMI><STYLE>.KRCC {lang:ko-KR; SAMIType:CC;}</STYLE><BODY><SYNC Start=0><P Class=KRCC>";
  struct {
    const char* name;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"UTF-16LE with mark", Encode(wide, Form::kUtf16Le), u"\uAC3C\uB020\uAC3E \U0001F600"},
      {"UTF-16BE with mark", Encode(wide, Form::kUtf16Be), u"\uAC3C\uB020\uAC3E \U0001F600"},
      {"UTF-32LE with mark", Encode(wide, Form::kUtf32Le), u"\uAC3C\uB020\uAC3E \U0001F600"},
      {"UTF-32BE with mark", Encode(wide, Form::kUtf32Be), u"\uAC3C\uB020\uAC3E \U0001F600"},
      {"UTF-8 with mark", Encode(u"<SAMI><BODY><SYNC Start=0><P Class=X>caf\u00E9 \uC548\uB155", Form::kUtf8Mark),
       u"caf\u00E9 \uC548\uB155"},
      {"UTF-8 with mark under a Korean class", "\xEF\xBB\xBF" + style + "caf\xC3\xA9", u"caf\u00E9"},
      {"UTF-8 without mark that is not CP949", style + kestu::WideToUtf8(u"\uC548\uB155 caf\u00E9"),
       u"\uC548\uB155 caf\u00E9"},
      {"UTF-8 without mark cut inside its last character", style + "\xEC\x95\x88\xEB\x85", u"\uC548"},
      // C3 A9 is "é" in UTF-8 and a Hangul syllable in CP949: such a file stays in its code page.
      {"bytes that are both UTF-8 and CP949", style + "\xC3\xA9", u"\uCC55"},
      {"CP949 that is not UTF-8", style + kestu::WideToAnsi(u"\uD55C\uAE00", 949), u"\uD55C\uAE00"},
      {"odd last byte", Utf16(u"<SAMI><BODY><SYNC Start=0><P>ab") + "x", u"ab"},
      {"UTF-32 cut inside its last character", Encode(u"<SAMI><BODY><SYNC Start=0><P>ab", Form::kUtf32Be) + "\0\0",
       u"ab"},
      {"Latin text that turns Korean", Utf16(u"<SAMI><BODY><SYNC Start=0><P>caf\u00E9<BR>\uC548\uB155 x"),
       u"caf\u00E9\n\uC548\uB155 x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CEkSmi2 smi;
    std::u16string path = WriteHome("enc.smi", c.bytes);
    ASSERT_EQ(smi.Load(path.c_str()), 1);
    // Reading by index rather than by time lets files that declare no class go through the same
    // check.
    ASSERT_EQ(smi.GetEntryCount(), 1);
    const std::u16string text = smi.GetEntryText(0);
    // The case's name picks the comparison: with "cut" in it only the start must match, so
    // renaming a case can change what it checks. "odd last byte" is compared in full, hence its
    // stray byte must vanish.
    if (std::string_view(c.name).find("cut") != std::string_view::npos)
      EXPECT_EQ(text.substr(0, c.text.size()), c.text);  // what stands for the cut bytes is not the point
    else
      EXPECT_EQ(text, c.text);
  }
}

// The file is read in blocks: markup that looks ahead or steps back (comments, "->", the entity, a tag
// after text) and characters of several bytes read the same wherever a block ends inside them.
TEST(Smi, MarkupAcrossReadBlocks) {
  // The padding goes into a comment before the first SYNC, where text is dropped, so its length
  // never shows in the entry.
  const std::string head = std::string(kStyle) + "<BODY><!--";
  const std::u16string tail = u"--><SYNC Start=0><P Class=KRCC>x<!--c-->y&nbsp;z<BR>w\uD55C\uAE00</BODY>";
  for (Form form : kForms) {
    const int unitBytes = form == Form::kUtf32Le || form == Form::kUtf32Be   ? 4
                          : form == Form::kUtf16Le || form == Form::kUtf16Be ? 2
                                                                               : 1;
    // UTF-16 and UTF-32 marks are one unit long, while the UTF-8 mark takes three one-byte units.
    const int markBytes = form == Form::kUtf8Mark ? 3 : form == Form::kCp949 || form == Form::kUtf8 ? 0 : unitBytes;
    // The part after the padding starts a little before to a little after each 16 KB mark up to 64 KB.
    for (int at = 16384 - 48; at <= 65536 + 48; at += (at % 16384 == 48) ? 16384 - 96 : 1) {
      // `at` is the byte offset where the tail starts. It runs singly from 16336 to 16432, where
      // the remainder is 48, then jumps 16288 to 32720, which is 48 before the next mark.
      SCOPED_TRACE(testing::Message() << FormName(form) << " " << at);
      // Head and padding are ASCII, one unit per character in every form. For UTF-16 at 16384 that
      // makes (16384 - 2) / 2 = 8191 units before the tail, less the head. With wider units the
      // division rounds down, so neighbouring offsets can give the same file.
      int pad = (at - markBytes) / unitBytes - static_cast<int>(head.size());
      std::u16string markup = kestu::Utf8ToWide(head + std::string(pad, 'p')) + tail;
      CEkSmi2 smi;
      std::u16string path = WriteHome("blocks.smi", Encode(markup, form));
      ASSERT_EQ(smi.Load(path.c_str()), 1);
      ASSERT_EQ(smi.GetEntryCount(), 1);
      // One text is expected for all offsets, so a tag, entity or character misread at a block's
      // end shows up as a difference here.
      EXPECT_EQ(smi.GetEntryText(0), u"x c y z\nw\uD55C\uAE00");
    }
  }
}
