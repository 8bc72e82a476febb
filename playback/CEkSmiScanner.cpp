#include "playback/CEkSmiScanner.h"

#include "foundation/CEkBufferedFile.h"
#include "platform/base/CodePage.h"

#include <algorithm>

namespace {

bool IsBlank(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// "&nbsp" at the end of the run, letters in either case.
bool EndsWithNbsp(const std::vector<char16_t>& units) {
  size_t n = units.size();
  if (n < 5) return false;
  return units[n - 5] == u'&' && Lower(units[n - 4]) == u'n' && Lower(units[n - 3]) == u'b' &&
         Lower(units[n - 2]) == u's' && Lower(units[n - 1]) == u'p';
}

}  // namespace

CEkSmiScanner::CEkSmiScanner(CEkBufferedFile& file, bool bWide)
    : m_file(file),
      m_bWide(bWide),
      m_uAnsiCodePage(GetACP()),
      m_iPosition(file.GetPosition()),
      m_iSize(file.GetSize()),
      m_chunk(kChunkBytes) {
  m_units.reserve(kMaxRunBytes);
}

bool CEkSmiScanner::Refill(BYTE& b) {
  if (m_iPosition >= m_iSize) return false;
  m_file.Seek(m_iPosition);
  m_iChunkStart = m_iPosition;
  m_iChunkLength = m_file.Read(m_chunk.data(), kChunkBytes);
  if (m_iChunkLength <= 0) {
    m_iChunkLength = 0;
    m_iPosition = m_iSize;
    return false;
  }
  b = m_chunk[0];
  ++m_iPosition;
  return true;
}

void CEkSmiScanner::Rewind(int position) { m_iPosition = position; }

// Consumes tail when it follows; otherwise leaves the cursor where it was.
bool CEkSmiScanner::Match(const char* tail) {
  int start = m_iPosition;
  for (const char* p = tail; *p; ++p) {
    char16_t c;
    if (!Get(c) || c != static_cast<char16_t>(*p)) {
      Rewind(start);
      return false;
    }
  }
  return true;
}

void CEkSmiScanner::Decode(std::u16string& out, int iCodePage) const {
  if (m_bWide) {
    out.assign(m_units.begin(), m_units.end());
    return;
  }
  out.clear();
  if (m_units.empty()) return;
  // Seven-bit text reads the same in every ANSI code page: no conversion call for tags and most runs.
  if (std::all_of(m_units.begin(), m_units.end(), [](char16_t c) { return c < 0x80; })) {
    out.assign(m_units.begin(), m_units.end());
    return;
  }
  std::string bytes(m_units.begin(), m_units.end());
  UINT cp = iCodePage > 0 ? static_cast<UINT>(iCodePage) : m_uAnsiCodePage;
  // A byte never becomes more than one UTF-16 unit in these code pages, so one call does.
  out.resize(bytes.size());
  int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

int CEkSmiScanner::ReadTag(std::u16string& tag) {
  tag.clear();
  m_units.clear();
  char16_t c = 0;
  for (;;) {
    do {
      if (!Get(c)) return -1;
    } while (IsBlank(c));
    if (c != u'<') return 0;  // a stray character: consumed, no tag
    if (!Match("!--")) break;
    // A comment between tags is skipped entirely.
    char16_t a = 0, b = 0;
    for (;;) {
      if (!Get(c)) return -1;
      if (a == u'-' && b == u'-' && c == u'>') break;
      a = b;
      b = c;
    }
  }
  const int unitBytes = m_bWide ? 2 : 1;
  bool space = false;
  for (int bytes = 0; bytes < kMaxRunBytes && Get(c); bytes += unitBytes) {
    if (c == u'>') break;
    if (IsBlank(c)) {
      space = !m_units.empty();
      continue;
    }
    if (space) m_units.push_back(u' ');
    space = false;
    m_units.push_back(c);
  }
  Decode(tag, CP_ACP);
  return static_cast<int>(tag.size());
}

int CEkSmiScanner::ReadText(std::u16string& text, int iCodePage) {
  text.clear();
  m_units.clear();
  if (m_iPosition >= m_iSize) return -1;
  const int unitBytes = m_bWide ? 2 : 1;
  bool pending = false;
  int bytes = 0;
  while (bytes < kMaxRunBytes) {
    int start = m_iPosition;
    char16_t c;
    if (!Get(c)) break;
    bytes += unitBytes;
    bool blank = IsBlank(c);
    if (c == u'<') {
      if (!Match("!--")) {
        Rewind(start);  // the tag is left for ReadTag
        break;
      }
      blank = true;
    } else if (c == u'-' && Match("->")) {
      blank = true;
    }
    if (blank || c == u';') {
      if (EndsWithNbsp(m_units)) {
        // The non-breaking-space entity becomes a plain (pending) space.
        m_units.resize(m_units.size() - 5);
        while (!m_units.empty() && m_units.back() == u' ') m_units.pop_back();
        pending = !m_units.empty();
        continue;
      }
      if (blank) {
        pending = !m_units.empty();
        continue;
      }
    }
    if (pending) m_units.push_back(u' ');
    pending = false;
    m_units.push_back(c);
  }
  Decode(text, iCodePage);
  return static_cast<int>(text.size());
}
