#include "platform/base/CodePage.h"
#include "platform/base/LastError.h"

#include <gtest/gtest.h>

#include <random>

namespace kestu {
namespace {

// Random bytes in every code page: the size query and the conversion agree, nothing is read or written out of
// bounds (the sanitizer build checks), and the wide text converts back without failing.
TEST(CodePage, RandomBytesInEveryCodePage) {
  const UINT pages[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, CP_UTF8};
  std::mt19937 random(42);
  for (UINT page : pages) {
    for (int i = 0; i < 300; ++i) {
      std::string bytes(1 + random() % 40, '\0');
      for (auto& b : bytes) b = static_cast<char>(random());
      int n = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
      ASSERT_GT(n, 0) << page;
      std::u16string wide(static_cast<size_t>(n), u'\0');
      ASSERT_EQ(MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n), n);
      int m = WideCharToMultiByte(page, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
      ASSERT_GT(m, 0) << page;
      std::string back(static_cast<size_t>(m), '\0');
      ASSERT_EQ(WideCharToMultiByte(page, 0, wide.data(), n, back.data(), m, nullptr, nullptr), m);
    }
  }
}

}  // namespace
}  // namespace kestu
