// seeds: tests/fuzz/corpus/fuzz_codepage/*
// Code-page conversions both ways: the first byte picks the code page and the way of calling, the rest is the
// text. The size a call with no output asks for is the size the real call writes, to the unit.
#include "platform/base/CodePage.h"
#include "platform/base/LastError.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const UINT kCodePages[] = {CP_UTF8, 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  UINT codePage = kCodePages[data[0] % (sizeof(kCodePages) / sizeof(kCodePages[0]))];
  DWORD flags = (data[0] & 0x40) ? MB_ERR_INVALID_CHARS : 0;
  bool terminated = (data[0] & 0x80) != 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  int length = terminated ? -1 : static_cast<int>(text.size());

  int asked = MultiByteToWideChar(codePage, flags, text.c_str(), length, nullptr, 0);
  if (asked < 0) std::abort();
  std::vector<WCHAR> wide(static_cast<size_t>(asked) + 1, u'\xFFFF');
  int written = asked ? MultiByteToWideChar(codePage, flags, text.c_str(), length, wide.data(), asked) : 0;
  if (written != asked || wide[static_cast<size_t>(asked)] != u'\xFFFF') std::abort();
  // One unit short of what was asked never writes past the buffer.
  if (asked > 1) {
    std::vector<WCHAR> shorter(static_cast<size_t>(asked - 1) + 1, u'\xFFFF');
    if (MultiByteToWideChar(codePage, flags, text.c_str(), length, shorter.data(), asked - 1) != 0 ||
        shorter[static_cast<size_t>(asked - 1)] != u'\xFFFF')
      std::abort();
  }

  // And back, from the input read as UTF-16 units (any, lone surrogates too).
  std::u16string units(text.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(text[2 * i]) | (static_cast<uint8_t>(text[2 * i + 1]) << 8));
  int unitLength = terminated ? -1 : static_cast<int>(units.size());
  BOOL usedDefault = FALSE;
  int bytes = WideCharToMultiByte(codePage, 0, units.c_str(), unitLength, nullptr, 0, nullptr, nullptr);
  if (bytes < 0) std::abort();
  std::vector<char> narrow(static_cast<size_t>(bytes) + 1, '\x7F');
  int wrote = bytes ? WideCharToMultiByte(codePage, 0, units.c_str(), unitLength, narrow.data(), bytes, nullptr,
                                          codePage == CP_UTF8 ? nullptr : &usedDefault)
                    : 0;
  if (wrote != bytes || narrow[static_cast<size_t>(bytes)] != '\x7F') std::abort();
  kestu::WideToAnsi(kestu::AnsiToWide(text, codePage), codePage);
  return 0;
}
