#include "foundation/TextFileWriter.h"

#include "platform/sys/Files.h"

#include <vector>

namespace {

int WriteAll(HANDLE hFile, const std::vector<BYTE>& bytes) {
  DWORD written = 0;
  if (!WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return 0;
  return written == bytes.size() ? 1 : 0;
}

}  // namespace

int WriteUnicodeBom(HANDLE hFile) { return WriteAll(hFile, {0xFF, 0xFE}); }

void AppendUnicodeLine(std::vector<BYTE>& bytes, std::u16string_view text) {
  // The bytes are put in order by hand so the file is little-endian whatever the machine is.
  auto put = [&bytes](WCHAR unit) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  };
  for (WCHAR unit : text) put(unit);
  put(0x000D);
  put(0x000A);
}

int WriteUnicodeLine(HANDLE hFile, const WCHAR* text) {
  std::vector<BYTE> bytes;
  AppendUnicodeLine(bytes, std::u16string_view(text ? text : u""));
  return WriteAll(hFile, bytes);
}
