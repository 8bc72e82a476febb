#include "platform/base/VirtualMemory.h"

#include "platform/base/LastError.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace {

constexpr SIZE_T kLargePage = SIZE_T{2} << 20;

std::mutex& RegionLock() {
  static std::mutex lock;
  return lock;
}
// Base address → length of every region handed out, since releasing one needs its length.
std::map<std::uintptr_t, SIZE_T>& Regions() {
  static auto* regions = new std::map<std::uintptr_t, SIZE_T>;  // lives as long as the process
  return *regions;
}

SIZE_T RoundUp(SIZE_T size, SIZE_T unit) { return (size + unit - 1) / unit * unit; }

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
  const DWORD kind = allocationType & ~MEM_LARGE_PAGES;
  if (address || size == 0 || kind != (MEM_RESERVE | MEM_COMMIT) || protect != PAGE_READWRITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool large = allocationType & MEM_LARGE_PAGES;
  const SIZE_T page = large ? kLargePage : static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
  if (size > SIZE_MAX / 2 - page) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const SIZE_T length = RoundUp(size, page);
  // A large-page region is cut out of a mapping one large page longer, so that it starts on a boundary.
  const SIZE_T mapped = large ? length + kLargePage : length;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto base = reinterpret_cast<std::uintptr_t>(raw);
  if (large) {
    const std::uintptr_t aligned = RoundUp(base, kLargePage);
    if (aligned > base) munmap(raw, aligned - base);
    if (const SIZE_T tail = base + mapped - (aligned + length)) munmap(reinterpret_cast<void*>(aligned + length), tail);
    base = aligned;
    // Only a hint: where the system has no 2 MB pages the region works with small ones.
    madvise(reinterpret_cast<void*>(base), length, MADV_HUGEPAGE);
  }
  std::lock_guard lock(RegionLock());
  Regions()[base] = length;
  return reinterpret_cast<LPVOID>(base);
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
  if (!address || size != 0 || freeType != MEM_RELEASE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SIZE_T length = 0;
  {
    std::lock_guard lock(RegionLock());
    auto it = Regions().find(reinterpret_cast<std::uintptr_t>(address));
    if (it == Regions().end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    length = it->second;
    Regions().erase(it);
  }
  munmap(address, length);
  return TRUE;
}

namespace {

// madvise over the whole pages within [address, address + size), when there are at least fewest of them.
void AdviseWholePages(const void* address, size_t size, int advice, SIZE_T fewest = 1) {
  const auto page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = RoundUp(reinterpret_cast<std::uintptr_t>(address), page);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(address) + size) / page * page;
  if (!address || end <= start || end - start < fewest * page) return;
  madvise(reinterpret_cast<void*>(start), end - start, advice);
}

}  // namespace

void kestu::PrepareForWriting(void* address, size_t size) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older kernels refuse it and nothing changes
#endif
  // A fault costs more than the page it brings in (on a virtual machine several times more); one call for a
  // few pages saves little.
  constexpr SIZE_T kFewestPages = 8;
  AdviseWholePages(address, size, MADV_POPULATE_WRITE, kFewestPages);
}

void kestu::ReleasePages(void* address, size_t size) { AdviseWholePages(address, size, MADV_DONTNEED); }

void kestu::PageOut(const void* address, size_t size) {
#ifndef MADV_PAGEOUT
  constexpr int MADV_PAGEOUT = 21;
#endif
  AdviseWholePages(address, size, MADV_PAGEOUT);
}

void kestu::ReturnFreeMemory() { malloc_trim(0); }
