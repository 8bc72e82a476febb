// Whole-page regions: alignment, zero fill, release, and the requests that are refused; free memory given back.
#include "platform/base/LastError.h"
#include "platform/base/VirtualMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

// GCC says so with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KESTU_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTU_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

TEST(VirtualMemory, RegionsAreZeroedWritableAndReleasedOnce) {
  struct Case {
    SIZE_T size;
    DWORD type;
    std::uintptr_t alignment;
  };
  for (const Case& c : {Case{1, MEM_RESERVE | MEM_COMMIT, 4096},
                        Case{300000, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, std::uintptr_t{2} << 20},
                        Case{(SIZE_T{2} << 20) + 1, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, std::uintptr_t{2} << 20}}) {
    SCOPED_TRACE(c.size);
    auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, c.size, c.type, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.alignment, 0u);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[c.size - 1], 0);
    std::memset(p, 0xAB, c.size);  // every byte asked for is there
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE)) << "released once only";
  }
}

// The whole pages of the range come in at once, and nothing anyone wrote (inside or beside it) changes.
TEST(VirtualMemory, PreparedPagesArePresentAndKeepTheirContents) {
  const SIZE_T page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE)), pages = 64;
  auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, 3 * page + 100);
  kestu::PrepareForWriting(p + 100, (pages - 1) * page);
  kestu::PrepareForWriting(nullptr, 0);
  kestu::PrepareForWriting(p, 10);
  std::vector<unsigned char> present(pages);
  ASSERT_EQ(mincore(p, pages * page, present.data()), 0);
  for (SIZE_T i = 1; i < pages - 1; ++i) EXPECT_TRUE(present[i] & 1) << "page " << i;
  for (SIZE_T i = 0; i < pages * page; ++i)
    ASSERT_EQ(p[i], i < 3 * page + 100 ? 0x5A : 0) << i;
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST(VirtualMemory, RefusesWhatItDoesNotOffer) {
  int here = 0;
  SetLastError(0);
  EXPECT_EQ(VirtualAlloc(&here, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, ~SIZE_T{0}, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(VirtualFree(&here, 0, MEM_RELEASE)) << "not a region it gave";
  void* p = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  EXPECT_FALSE(VirtualFree(p, 4096, MEM_RELEASE)) << "a release names no size";
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

// Resident kilobytes of this process.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

TEST(VirtualMemory, FreeMemoryOfAThreadThatEndedGoesBack) {
#ifdef KESTU_ADDRESS_SANITIZER
  // ASan's allocator keeps freed blocks in quarantine and has no per-thread heaps for the C library to trim,
  // so nothing comes back; and the block this test keeps on purpose would be reported as a leak.
  GTEST_SKIP() << "the C library's allocator is replaced by the address sanitizer's";
#endif
  // A thread fills its heap with small blocks and frees all but the last, which keeps the heap from
  // shrinking by itself; then it ends, as a media graph's threads do.
  std::thread([] {
    std::vector<char*> blocks;
    for (int i = 0; i < 8192; ++i) {
      blocks.push_back(static_cast<char*>(std::malloc(4000)));
      std::memset(blocks.back(), 1, 4000);
    }
    for (size_t i = 0; i + 1 < blocks.size(); ++i) std::free(blocks[i]);
    // The last block stays, as a long-lived allocation would.
  }).join();
  const long held = ResidentKb();
  kestu::ReturnFreeMemory();
  EXPECT_GT(held - ResidentKb(), 16 * 1024) << "held " << held << " kB";
}

}  // namespace
