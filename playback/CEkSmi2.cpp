#include "playback/CEkSmi2.h"

#include "foundation/CEkBufferedFile.h"
#include "foundation/CEkLanguage.h"
#include "platform/base/Locale.h"
#include "platform/base/Log.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObject.h"
#include "playback/CEkSmiScanner.h"
#include "playback/CEkSmiTextStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kLog = "smi";

// States of the tag classification; each tag moves the reader from one to the next.
enum State {
  kStart = 0,
  kStyleEnd = 1,
  kInStyle = 2,
  kBodyEnd = 3,
  kInBody = 4,
  kInSync = 5,
  kInP = 6,
  kAfterBr = 7,
  kInOther = 8,
};

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

std::u16string ToLower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = Lower(c);
  return out;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(text[i]) != Lower(word[i])) return false;
  return true;
}

// The same with a literal word in lower case, whose length the compiler then knows (tags are classified by
// these).
template <size_t N>
bool StartsWithWord(std::u16string_view text, const char16_t (&word)[N]) {
  if (text.size() < N - 1) return false;
  for (size_t i = 0; i < N - 1; ++i)
    if (Lower(text[i]) != word[i]) return false;
  return true;
}

// Position of a literal word in lower case in text (case ignored) at or after from, or npos.
template <size_t N>
size_t FindWord(std::u16string_view text, const char16_t (&word)[N], size_t from) {
  for (size_t i = from; i + (N - 1) <= text.size(); ++i)
    if (Lower(text[i]) == word[0] && StartsWithWord(std::u16string_view(text.data() + i, text.size() - i), word))
      return i;
  return std::u16string_view::npos;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// Decimal value after the key, as wtoi reads it: optional sign, digits, anything else ends it.
int ParseInt(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  long long value = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
    if (value <= 0x7FFFFFFF) value = value * 10 + (s[i] - u'0');
  value = std::min(value, 0x7FFFFFFFLL);  // saturate instead of overflowing
  return static_cast<int>(negative ? -value : value);
}

// Value after "key:" or "key :" in a style body: from the colon to the first ';', space or '}'.
bool FindStyleValue(std::u16string_view body, std::u16string_view key, std::u16string& value) {
  std::u16string k1 = std::u16string(key) + u":";
  std::u16string k2 = std::u16string(key) + u" :";
  size_t pos = body.find(k1);
  size_t len = k1.size();
  if (pos == std::u16string_view::npos) {
    pos = body.find(k2);
    len = k2.size();
  }
  if (pos == std::u16string_view::npos) return false;
  size_t start = pos + len;
  size_t end = start;
  while (end < body.size() && body[end] != u';' && body[end] != u' ' && body[end] != u'}') ++end;
  value.assign(body.substr(start, end - start));
  return true;
}

// AppendText's rule: a space between the old text and the fragment unless the old text is empty or the
// fragment starts with a line feed (an empty fragment is joined with a space too).
bool JoinsWithSpace(size_t oldLength, char16_t fragmentFirst) { return oldLength > 0 && fragmentFirst != u'\n'; }

// Text units reserved up front at most (8 MB); a larger file grows the store as it goes.
constexpr size_t kReservedTextUnits = size_t{1} << 22;

void LogField(const char* label, const std::u16string& value) {
  if (!kestu::LogEnabled(kLog)) return;
  std::u16string line = u"\t ";
  for (const char* p = label; *p; ++p) line.push_back(static_cast<char16_t>(*p));
  line += value;
  line += u"\n";
  kestu::LogWide(kLog, line.c_str());
}

}  // namespace

static_assert(CEkSmi2::kMaxClasses <= 128, "the text store keeps a class index in 7 bits");

CEkSmi2::CEkSmi2() : m_pEntries(std::make_unique<CEkSmiTextStore>()) {}

CEkSmi2::~CEkSmi2() { Clear(); }

void CEkSmi2::Clear() {
  m_pEntries->Clear();
  m_iCurEntry = -1;
  m_iEntryCount = -1;
  for (ClassRecord& record : m_classes) record = ClassRecord();
  m_iClassCount = 0;
  m_iCurClass = 0;
}

void CEkSmi2::ResetNone() {
  m_classes[0] = ClassRecord();
  m_classes[0].m_strName = u"NONE";
  m_iClassCount = 1;
}

void CEkSmi2::AppendText(std::u16string& old, std::u16string_view fragment) {
  if (JoinsWithSpace(old.size(), fragment.empty() ? 0 : fragment[0])) old.push_back(u' ');
  old.append(fragment);
}

int CEkSmi2::ParseStyleRule(std::u16string_view text, StyleRule* pRule, bool* pFound) {
  *pFound = false;
  size_t i = 0;
  auto skippable = [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; };
  while (i < text.size() && skippable(text[i])) ++i;
  size_t first = i;
  size_t open = std::u16string_view::npos;
  size_t close = std::u16string_view::npos;
  for (; i < text.size(); ++i) {
    if (text[i] == u'{') open = i;
    if (text[i] == u'}') {
      close = i;
      ++i;
      break;
    }
  }
  if (open != std::u16string_view::npos && close != std::u16string_view::npos && open < close) {
    size_t selEnd = open;
    size_t space = text.find(u' ', first);
    if (space != std::u16string_view::npos && space < open) selEnd = space;
    pRule->m_strSelector = ToLower(text.substr(first, selEnd - first));
    pRule->m_strBody = ToLower(text.substr(open, close - open + 1));
    *pFound = true;
  }
  return static_cast<int>(i);
}

void CEkSmi2::ParseStyle(const std::u16string& text, CEkLanguage& lang) {
  if (kestu::LogEnabled(kLog)) kestu::LogWide(kLog, (text + u"\n").c_str());
  std::u16string_view rest(text);
  while (!rest.empty()) {
    StyleRule rule;
    bool found = false;
    int used = ParseStyleRule(rest, &rule, &found);
    rest.remove_prefix(std::min(rest.size(), static_cast<size_t>(std::max(used, 1))));
    if (!found) continue;
    if (rule.m_strBody.find(u"samitype:") == std::u16string::npos &&
        rule.m_strBody.find(u"samitype :") == std::u16string::npos)
      continue;
    if (m_iClassCount >= kMaxClasses) continue;
    int index = m_iClassCount;
    ClassRecord& record = m_classes[index];
    record = ClassRecord();
    record.m_iCodePage = lang.CodePage > 0 ? lang.CodePage : 0;
    record.m_strCode = rule.m_strSelector;
    if (!record.m_strCode.empty() && record.m_strCode[0] == u'.') record.m_strCode.erase(0, 1);
    if (!FindStyleValue(rule.m_strBody, u"name", record.m_strName)) {
      char name[32];
      std::snprintf(name, sizeof name, "Caption%d", index + 1);
      record.m_strName.assign(name, name + std::char_traits<char>::length(name));
    }
    if (FindStyleValue(rule.m_strBody, u"lang", record.m_strLang)) {
      lang.SelectByLocaleName(record.m_strLang.c_str());
      record.m_strFont = lang.FontFace ? lang.FontFace : u"";
      record.m_iCodePage = lang.CodePage > 0 ? lang.CodePage : 0;
    }
    ++m_iClassCount;
    LogField(" Code : ", record.m_strCode);
    LogField(" Name : ", record.m_strName);
    LogField(" Lang : ", record.m_strLang);
  }
}

namespace {

// The file, open for reading while the reader needs it.
class CFileHandle {
 public:
  explicit CFileHandle(LPCWSTR path)
      : m_hFile(CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~CFileHandle() {
    if (IsOpen()) CloseHandle(m_hFile);
  }
  CFileHandle(const CFileHandle&) = delete;
  CFileHandle& operator=(const CFileHandle&) = delete;
  bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE && m_hFile != nullptr; }
  HANDLE Get() const { return m_hFile; }
  // Bytes the reader may take: a larger file is read up to its first 2 GB.
  int Size() const { return CEkBufferedFile::CappedFileSize(m_hFile); }

 private:
  HANDLE m_hFile;  // owned
};

}  // namespace

int CEkSmi2::Load(LPCWSTR path) {
  Clear();
  ResetNone();
  m_iEntryCount = -1;
  if (!path) return 0;
  // The file is read in large blocks straight from its handle: the buffered reader's 4 KB blocks would
  // cost a read call each.
  CFileHandle file(path);
  if (!file.IsOpen()) return 0;
  const int size = file.Size();

  CEkLanguage lang;
  lang.SelectByLangId(GetSystemDefaultLangID());
  int codePage = lang.CodePage;

  CEkSmiScanner scanner(file.Get(), size);
  scanner.ReadForm();
  const bool wide = scanner.IsWide();

  CEkSmiTextStore& e = *m_pEntries;
  // Room for every text of the file at once in most files (a join adds a character for a tag of three
  // characters or more).
  size_t units = static_cast<size_t>(wide ? size / 2 : size);
  e.Reserve(kMaxEntries, std::min<size_t>(units + units / 2, kReservedTextUnits));
  auto run = std::make_unique_for_overwrite<char16_t[]>(CEkSmiScanner::kMaxRunBytes);
  int last = -1;     // index of the entry being filled
  bool full = false; // 10000 entries stored: further SYNC blocks are ignored
  int state = kStart;
  std::u16string text;
  // Reads the following text onto the end of the newest entry, joined as AppendText joins it.
  auto append = [&](bool lineFeed) {
    int n = scanner.ReadText(run.get(), codePage);
    if (last < 0 || full) return;
    char16_t join = lineFeed ? u'\n' : JoinsWithSpace(static_cast<size_t>(e.GetLength(last)), 0) ? u' ' : 0;
    e.Append(join, run.get(), n);
  };
  auto drop = [&] { scanner.ReadText(run.get(), codePage); };

  for (;;) {
    std::u16string_view t;
    int n = scanner.ReadTag(t);
    if (n < 0) break;
    if (n == 0) continue;
    // The first character rules out most of the words (the order of the tests below still decides).
    const char16_t first = Lower(t[0]);
    bool isSync = first == u's' && StartsWithWord(t, u"sync ");
    bool isP = first == u'p' && StartsWithWord(t, u"p ");
    // After "SYNC " the key can only start at the space (positions 1 to 3 hold "YNC").
    size_t startKey = isSync ? FindWord(t, u" start=", 4) : std::u16string_view::npos;
    size_t classKey = isP ? FindWord(t, u" class=", 1) : std::u16string_view::npos;

    if (first == u'/' && StartsWithWord(t, u"/body")) {
      state = kBodyEnd;
    } else if (first == u'b' && StartsWithWord(t, u"body")) {
      state = kInBody;
      drop();
    } else if (first == u'/' && StartsWithWord(t, u"/style")) {
      state = kStyleEnd;
    } else if (first == u's' && StartsWithWord(t, u"style")) {
      state = kInStyle;
      scanner.ReadText(text, codePage);
      ParseStyle(text, lang);
    } else if (state >= kInBody && isSync && startKey != std::u16string_view::npos) {
      state = kInSync;
      if (last + 1 < kMaxEntries) {
        ++last;
        e.Add(ParseInt(t.substr(startKey + 7)));
      } else {
        full = true;
      }
      append(false);
    } else if (state >= kInBody && isP && classKey != std::u16string_view::npos) {
      state = kInP;
      std::u16string_view code = t.substr(classKey + 7);
      int cls = 0;
      for (int i = 1; i < m_iClassCount && cls == 0; ++i)
        if (EqualsNoCase(m_classes[i].m_strCode, code)) cls = i;
      if (last >= 0 && !full) {
        codePage = m_classes[cls].m_iCodePage;
        e.SetClass(last, cls);
      }
      append(false);
    } else if (state >= kInBody && first == u'b' && StartsWithWord(t, u"br")) {
      state = kAfterBr;
      append(true);
    } else if (state >= kInBody && !isSync && !isP) {
      state = kInOther;
      append(false);
    } else if (state >= kInBody) {
      // A SYNC without START or a P without CLASS.
      if (state == kAfterBr)
        append(true);
      else if (state == kInBody)
        drop();
      else
        append(false);
    } else if (state == kInStyle) {
      scanner.ReadText(text, codePage);
      ParseStyle(text, lang);
    }
  }

  m_iEntryCount = last + 1;
  // Ascending by start time; entries with equal times keep their file order, so the later one of two
  // simultaneous texts wins, as it did in the file.
  e.Sort();
  if (m_iClassCount > 1) m_iCurClass = 1;
  return 1;
}

bool CEkSmi2::GetText(int iTimeMs, WCHAR* pText, int iCapacity) {
  if (pText && iCapacity > 0) pText[0] = 0;
  if (m_iEntryCount <= 0) return false;
  const CEkSmiTextStore& e = *m_pEntries;
  int count = m_iEntryCount;
  int previous = m_iCurEntry;
  int i = std::clamp(previous, 0, count - 1);
  while (i < count && (e.GetStart(i) < iTimeMs || e.GetClass(i) != m_iCurClass)) ++i;
  if (i >= count) i = count - 1;
  while (i >= 0 && (e.GetStart(i) > iTimeMs || e.GetClass(i) != m_iCurClass)) --i;
  if (i >= 0 && pText && iCapacity > 0) e.CopyText(i, pText, iCapacity);
  m_iCurEntry = i;
  return i != previous;
}

void CEkSmi2::CycleClass(int iDirection) {
  if (m_iClassCount <= 1 || iDirection == 0) return;
  if (iDirection > 0)
    m_iCurClass = (m_iCurClass + 1) % m_iClassCount;
  else
    m_iCurClass = (m_iCurClass + m_iClassCount - 1) % m_iClassCount;
}

LPCWSTR CEkSmi2::GetClassName() const {
  if (m_iCurClass < 0 || m_iCurClass >= m_iClassCount) return u"NONE";
  return m_classes[m_iCurClass].m_strName.c_str();
}

LPCWSTR CEkSmi2::GetClassFont() const {
  if (m_iCurClass < 0 || m_iCurClass >= m_iClassCount) return u"";
  return m_classes[m_iCurClass].m_strFont.c_str();
}

const CEkSmi2::ClassRecord* CEkSmi2::GetClassRecord(int index) const {
  return index >= 0 && index < m_iClassCount ? &m_classes[index] : nullptr;
}

int CEkSmi2::GetEntryStart(int index) const {
  return index >= 0 && index < m_iEntryCount ? m_pEntries->GetStart(index) : 0;
}

int CEkSmi2::GetEntryClass(int index) const {
  return index >= 0 && index < m_iEntryCount ? m_pEntries->GetClass(index) : 0;
}

std::u16string CEkSmi2::GetEntryText(int index) const {
  return index >= 0 && index < m_iEntryCount ? m_pEntries->GetText(index) : std::u16string();
}
