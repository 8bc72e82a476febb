#include "foundation/StoredTextFile.h"

#include "foundation/CEkBufferedFile.h"
#include "foundation/TextFileWriter.h"
#include "platform/base/WideText.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObject.h"

#include <climits>

namespace {

// Text without the mark is UTF-16LE when its zero bytes are all high bytes of characters: every line this
// program writes has '|' (7C 00) and CR LF (0D 00 0A 00), while ANSI text has no zero byte at all.
BOOL LooksLikeUtf16(CEkBufferedFile& file) {
  BYTE sample[512];
  const int count = file.Read(sample, static_cast<int>(sizeof sample));
  int oddZeros = 0, evenZeros = 0;
  for (int i = 0; i < count; ++i)
    if (sample[i] == 0) ++(i % 2 ? oddZeros : evenZeros);
  return oddZeros > 0 && evenZeros == 0;
}

// Reads one line as ReadLine does; false at the end. *pWhole tells whether it ended at a line feed or at the
// end of the file rather than at the length limit.
bool ReadPiece(CEkBufferedFile& file, WCHAR* line, BOOL utf16, bool* pWhole) {
  const int start = file.GetPosition();
  const int got = file.ReadLine(line, kStoredLineBytes, utf16);
  if (got == -1) return false;
  const int taken = (got - 1) * (utf16 ? 2 : 1);
  *pWhole = file.GetPosition() - start > taken || file.IsEnd();
  return true;
}

}  // namespace

int ReadStoredLines(const WCHAR* path, const std::function<void(std::u16string_view)>& onLine) {
  CEkBufferedFile file;
  if (!file.Open(path)) return 0;
  BOOL utf16 = FALSE;
  if (file.ReadByte() == 0xFF && file.ReadByte() == 0xFE) {
    utf16 = TRUE;
  } else {
    file.Seek(0);
    utf16 = LooksLikeUtf16(file);
    file.Seek(0);
  }
  WCHAR line[kStoredLineBytes + 1];
  WCHAR rest[kStoredLineBytes + 1];
  bool whole = true;
  while (ReadPiece(file, line, utf16, &whole)) {
    std::u16string_view text(line, kestu::WideLength(line));
    if (!whole) {
      // Cut at the limit: the line is whole only when nothing but its line end follows.
      bool longer = false;
      bool ended = false;
      while (!ended && ReadPiece(file, rest, utf16, &ended)) {
        const std::u16string_view more(rest, kestu::WideLength(rest));
        if (!more.empty() && more != u"\r") longer = true;
      }
      if (longer) continue;
      if (!text.empty() && text.back() == u'\r') text.remove_suffix(1);
    }
    onLine(text);
  }
  file.Close();
  return 1;
}

BOOL StoredFileExists(const WCHAR* path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES ? TRUE : FALSE; }

int WriteStoredLines(const WCHAR* path, const std::vector<std::u16string>& lines) {
  const std::u16string target(path ? path : u"");
  // A fresh name of its own each time: a fixed one could be a link someone planted to a file of the user's.
  std::u16string temporary;
  HANDLE hFile = kestu::CreateTempFileBeside(target.c_str(), &temporary);
  if (hFile == INVALID_HANDLE_VALUE) return 0;
  // The whole file goes out in one write (a list of 1,000 lines would otherwise take 1,000 calls). A write
  // that fails (a full disk) is reported, not passed off as a saved file.
  std::vector<BYTE> bytes{0xFF, 0xFE};
  for (const auto& text : lines) AppendUnicodeLine(bytes, text);
  DWORD done = 0;
  int written = WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
  written &= FlushFileBuffers(hFile) ? 1 : 0;
  CloseHandle(hFile);
  if (!written || !MoveFileEx(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFile(temporary.c_str());
    return 0;
  }
  return 1;
}

int ParseStoredNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 1LL + INT_MAX) value = 1LL + INT_MAX;
  }
  if (negative) value = -value;
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
