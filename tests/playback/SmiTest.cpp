#include "playback/CEkSmi2.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::u16string WriteHome(const std::string& name, const std::string& bytes) {
  std::ofstream(kestu::test::TestRoot() + "/home/" + name, std::ios::binary | std::ios::trunc) << bytes;
  return u"C:\\" + std::u16string(name.begin(), name.end());
}

// Puts the FF FE mark first and then each unit with its low byte first, so U+AC3C becomes 3C AC.
std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The buffer starts uninitialized, so this relies on GetText ending it with a null even where no
// entry applies.
std::u16string TextAt(CEkSmi2& smi, int time) {
  WCHAR text[CEkSmi2::kTextCapacity];
  smi.GetText(time, text);
  return text;
}

const char kStyle[] =
    "<SAMI><HEAD><STYLE TYPE=\"text/css\"><!--\n"
    "P { font-size:20pt; text-align:center; }\n"
    ".KRCC { Name:Korean; lang:ko-KR; SAMIType:CC; }\n"
    ".ENCC { Name:English; lang:en-US; SAMIType:CC; }\n"
    "--></STYLE></HEAD>\n";

}  // namespace

// The same subtitles in the Korean code page and in UTF-16 give the same classes and texts.
TEST(Smi, KoreanFileInBothEncodings) {
  for (const char* file : {"korean-cp949.smi", "korean-utf16.smi"}) {
    SCOPED_TRACE(file);
    std::filesystem::copy_file(std::string(KESTU_TEST_DATA) + "/sami/" + file, kestu::test::TestRoot() + "/home/" + file,
                               std::filesystem::copy_options::overwrite_existing);
    CEkSmi2 smi;
    std::u16string path = u"C:\\" + kestu::Utf8ToWide(file);
    ASSERT_EQ(smi.Load(path.c_str()), 1);
    // The two declared classes plus NONE at index 0.
    ASSERT_EQ(smi.GetClassCount(), 3);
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
    // Moves to the English class; the same time, 1500, then gives that class's text from the same
    // file.
    smi.CycleClass(1);
    EXPECT_EQ(std::u16string(smi.GetClassName()), u"english");
    EXPECT_EQ(TextAt(smi, 1500), u"Hello\nNice to meet you");
    EXPECT_EQ(TextAt(smi, 9000), u"Subtitle colour test");
  }
}

TEST(Smi, BodyMarkupToEntries) {
  // Each body is placed after kStyle, so KRCC is class 1 and current after the load. The text is
  // what that class shows at the given time: in the row with JPCC, time 20 still gives A because B
  // went to NONE.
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
    std::u16string path = WriteHome("case.smi", std::string(kStyle) + "<BODY>" + c.body + "</BODY></SAMI>");
    ASSERT_EQ(smi.Load(path.c_str()), 1);
    EXPECT_EQ(TextAt(smi, c.time), c.text);
  }
}

TEST(Smi, StyleRulesMakeClasses) {
  CEkSmi2::StyleRule rule;
  bool found = false;
  // The count runs from the start of the input through the closing brace: 3 characters of leading
  // white space, 5 of selector, a space and 29 of body make 38. Parsing of the next rule can go on
  // from there.
  int used = CEkSmi2::ParseStyleRule(u"\r\n .KRCC { Name:Korean; SAMIType:CC; } P {x}", &rule, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(rule.m_strSelector, u".krcc");
  EXPECT_EQ(rule.m_strBody, u"{ name:korean; samitype:cc; }");
  EXPECT_EQ(used, 38);
  CEkSmi2::ParseStyleRule(u"no rule here", &rule, &found);
  EXPECT_FALSE(found);

  std::string style =
      "<SAMI><STYLE><!-- P {color:white;} .A {Name: spaced; SAMIType:CC;} .B {SAMIType : CC; lang:xx-yy;} "
      ".C {name :third; samitype:cc; lang:ja-JP} --></STYLE><BODY></BODY></SAMI>";
  CEkSmi2 smi;
  std::u16string path = WriteHome("style.smi", style);
  ASSERT_EQ(smi.Load(path.c_str()), 1);
  // NONE, .A, .B and .C. The P rule makes no class, while spaces around the colon in .B's SAMIType
  // do not stop it from making one.
  ASSERT_EQ(smi.GetClassCount(), 4);
  EXPECT_EQ(smi.GetClassRecord(1)->m_strName, u"");          // a space after the colon
  // The number is the record index plus one, so index 2 gives 3.
  EXPECT_EQ(smi.GetClassRecord(2)->m_strName, u"Caption3");  // no name: numbered by record
  EXPECT_EQ(smi.GetClassRecord(2)->m_strFont, u"");          // unknown language tag
  EXPECT_EQ(smi.GetClassRecord(3)->m_strName, u"third");
  EXPECT_EQ(smi.GetClassRecord(3)->m_strFont, u"MS UI Gothic");
  EXPECT_EQ(smi.GetClassRecord(3)->m_iCodePage, 932);
  EXPECT_EQ(smi.GetEntryCount(), 0);
}

TEST(Smi, ClassCycleIncludesNone) {
  CEkSmi2 smi;
  std::u16string path = WriteHome("cycle.smi", std::string(kStyle) + "<BODY><SYNC Start=0><P Class=KRCC>k</BODY>");
  ASSERT_EQ(smi.Load(path.c_str()), 1);
  EXPECT_EQ(smi.GetCurrentClass(), 1);
  // Three classes with korean at index 1 as the start: forward steps visit 2, 0, 1 and 2, so the
  // wrap passes through NONE.
  const char16_t* forward[] = {u"english", u"NONE", u"korean", u"english"};
  for (const char16_t* name : forward) {
    smi.CycleClass(1);
    EXPECT_EQ(std::u16string(smi.GetClassName()), name);
  }
  smi.CycleClass(-1);
  EXPECT_EQ(std::u16string(smi.GetClassName()), u"korean");
  smi.CycleClass(0);
  EXPECT_EQ(std::u16string(smi.GetClassName()), u"korean");

  CEkSmi2 missing;
  EXPECT_EQ(missing.Load(u"C:\\missing.smi"), 0);
  EXPECT_EQ(std::u16string(missing.GetClassName()), u"NONE");
  // With NONE as the only class, a step wraps back to index 0.
  missing.CycleClass(1);
  EXPECT_EQ(missing.GetCurrentClass(), 0);
}

TEST(Smi, GetTextReportsChangesAndCutsToTheBuffer) {
  CEkSmi2 smi;
  std::u16string path = WriteHome(
      "change.smi", std::string(kStyle) + "<BODY><SYNC Start=100><P Class=KRCC>abcdef<SYNC Start=200><P Class=KRCC>x");
  ASSERT_EQ(smi.Load(path.c_str()), 1);
  WCHAR text[4];
  // A capacity of 4 holds three characters and the terminator, so "abcdef" is cut to "abc".
  EXPECT_TRUE(smi.GetText(150, text, 4));
  EXPECT_EQ(std::u16string(text), u"abc");
  // Time 160 falls in the same entry as 150, so there is no change to report. Going back to 50
  // below does count as one, from an entry to none.
  EXPECT_FALSE(smi.GetText(160, text, 4));
  EXPECT_TRUE(smi.GetText(250, text, 4));
  EXPECT_TRUE(smi.GetText(50, text, 4));  // before the first entry: none
  EXPECT_EQ(std::u16string(text), u"");
}

// Byte-order marks and characters whose low byte looks like markup.
TEST(Smi, Encodings) {
  // U+AC3C and U+B020 have '<' and ' ' as their low bytes.
  std::u16string wide = u"<SAMI><BODY><SYNC Start=0><P Class=X>\uAC3C\uB020\uAC3E";
  struct {
    const char* name;
    std::string bytes;
    const char16_t* text;
  } cases[] = {
      {"UTF-16 with mark", Utf16(wide), u"\uAC3C\uB020\uAC3E"},
      {"UTF-8 mark read as ANSI", "\xEF\xBB\xBF<SAMI><BODY><SYNC Start=0><P Class=X>plain", u"plain"},
      {"odd last byte", Utf16(u"<SAMI><BODY><SYNC Start=0><P>ab") + "x", u"ab"},
      {"Latin text that turns Korean", Utf16(u"<SAMI><BODY><SYNC Start=0><P>caf\u00E9<BR>\uC548\uB155 x"),
       u"caf\u00E9\n\uC548\uB155 x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CEkSmi2 smi;
    std::u16string path = WriteHome("enc.smi", c.bytes);
    ASSERT_EQ(smi.Load(path.c_str()), 1);
    ASSERT_EQ(smi.GetEntryCount(), 1);
    EXPECT_EQ(smi.GetEntryText(0), c.text);
  }
}

TEST(Smi, CapacitiesCutExcessInput) {
  std::string body = "<SAMI><STYLE>";
  for (int i = 0; i < 120; ++i) body += ".C" + std::to_string(i) + " {SAMIType:CC;} ";
  body += "</STYLE><BODY>";
  // Start times run down from 20000 while the file runs forward, so the entries must be sorted as
  // well as limited.
  for (int i = 0; i < 10005; ++i) body += "<SYNC Start=" + std::to_string(20000 - i) + "><P Class=C1>t" + std::to_string(i);
  // This long run belongs to the last SYNC, which already lies beyond the entry limit.
  body += std::string(30000, 'z');
  CEkSmi2 smi;
  std::u16string path = WriteHome("big.smi", body);
  ASSERT_EQ(smi.Load(path.c_str()), 1);
  EXPECT_EQ(smi.GetClassCount(), CEkSmi2::kMaxClasses);
  ASSERT_EQ(smi.GetEntryCount(), CEkSmi2::kMaxEntries);
  // The first 10000 entries in file order are kept, i from 0 to 9999, and then sorted. The last
  // one kept, t9999 at 10001, comes first, and t0 at 20000 comes last.
  EXPECT_EQ(smi.GetEntryStart(0), 20000 - 9999);
  EXPECT_EQ(smi.GetEntryText(0), u"t9999");
  EXPECT_EQ(smi.GetEntryStart(9999), 20000);
}

// The file is read in blocks: markup that looks ahead or steps back (comments, "->", the entity, a tag
// after text) reads the same wherever a block ends inside it.
TEST(Smi, MarkupAcrossReadBlocks) {
  const std::string head = std::string(kStyle) + "<BODY><!--";
  const std::string tail = "--><SYNC Start=0><P Class=KRCC>x<!--c-->y&nbsp;z<BR>w</BODY>";
  for (bool wide : {false, true}) {
    // The part after the padding starts a little before to a little after each 16 KB mark up to 64 KB.
    for (int at = 16384 - 48; at <= 65536 + 48; at += (at % 16384 == 48) ? 16384 - 96 : 1) {
      SCOPED_TRACE(testing::Message() << (wide ? "UTF-16 " : "ANSI ") << at);
      int unitBytes = wide ? 2 : 1;
      int markBytes = wide ? 2 : 0;
      // Makes the tail start at byte offset `at`. In UTF-16 the mark takes 2 bytes and each unit
      // 2, so 16336 and 16337 both round down to 8167 units before the tail.
      int pad = (at - markBytes) / unitBytes - static_cast<int>(head.size());
      // The padding lies inside the comment that head opens and tail closes, so it adds no text to
      // the entry.
      std::string markup = head + std::string(pad, 'p') + tail;
      std::string bytes = wide ? Utf16(std::u16string(markup.begin(), markup.end())) : markup;
      CEkSmi2 smi;
      std::u16string path = WriteHome("blocks.smi", bytes);
      ASSERT_EQ(smi.Load(path.c_str()), 1);
      ASSERT_EQ(smi.GetEntryCount(), 1);
      EXPECT_EQ(smi.GetEntryText(0), u"x c y z\nw");
    }
  }
}
