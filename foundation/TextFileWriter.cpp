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

int WriteUnicodeLine(HANDLE hFile, const WCHAR* text) {
  std::vector<BYTE> bytes;
  // The bytes are put in order by hand so the file is little-endian whatever the machine is.
  auto put = [&bytes](WCHAR unit) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  };
  for (const WCHAR* p = text; p && *p; ++p) put(*p);
  put(0x000D);
  put(0x000A);
  return WriteAll(hFile, bytes);
}
