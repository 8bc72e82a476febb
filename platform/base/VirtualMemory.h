#pragma once
// Whole-page memory straight from the system, for large buffers filled once (a subtitle file's texts).
// With MEM_LARGE_PAGES the region is laid on 2 MB boundaries and offered for 2 MB pages where the system
// has them, so filling it costs a handful of page faults instead of one per 4 KB.

#include "platform/base/Types.h"

#include <cstddef>

using LPVOID = void*;
using SIZE_T = std::size_t;

inline constexpr DWORD MEM_COMMIT = 0x00001000;
inline constexpr DWORD MEM_RESERVE = 0x00002000;
inline constexpr DWORD MEM_RELEASE = 0x00008000;
inline constexpr DWORD MEM_LARGE_PAGES = 0x20000000;
inline constexpr DWORD PAGE_READWRITE = 0x04;

// Reserves and commits a zero-filled read-write region of at least size bytes at a place of the system's
// choosing (address must be null; only MEM_RESERVE | MEM_COMMIT [| MEM_LARGE_PAGES] and PAGE_READWRITE are
// offered). Null, with the last error set, when it cannot.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
// Releases a whole region VirtualAlloc gave (size 0, MEM_RELEASE).
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);

namespace kestu {
// Makes the whole pages within [address, address + size) present and writable now, in one call, rather than
// one page fault at a time as they are first written: for pixel buffers that are about to be painted whole.
// The contents do not change. Small ranges, and systems that cannot (before Linux 5.14), keep the faults.
void PrepareForWriting(void* address, size_t size);
// Gives the system back the whole pages within [address, address + size): they read as zero from then on and
// cost nothing until they are written again. For pixel buffers whose picture will be painted afresh.
void ReleasePages(void* address, size_t size);
// Asks the system to take the whole pages within [address, address + size) out of memory now, keeping what
// they hold: a later read brings them back. For data read once, such as a picture's source once decoded.
// Pages other processes map too stay, and so does everything on systems that cannot (before Linux 5.4).
void PageOut(const void* address, size_t size);
// Gives the system back the pages the C allocator holds free. Each thread that allocates may get a heap of
// its own, and a heap keeps what its threads freed after they end; a few milliseconds.
void ReturnFreeMemory();
}  // namespace kestu
