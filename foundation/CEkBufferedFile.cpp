#include "foundation/CEkBufferedFile.h"

#include "platform/base/CodePage.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObject.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

CEkBufferedFile::~CEkBufferedFile() { Close(); }

int CEkBufferedFile::Open(const WCHAR* path) {
  Close();
  HANDLE hFile = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE || hFile == nullptr) {
    Close();
    return 0;
  }
  if (!Attach(hFile)) {
    CloseHandle(hFile);
    Close();
    return 0;
  }
  m_bOwnsFile = TRUE;
  return 1;
}

int CEkBufferedFile::Attach(HANDLE hFile) {
  Close();
  if (hFile == nullptr || hFile == INVALID_HANDLE_VALUE) return 0;
  m_pBlock.reset(new (std::nothrow) BYTE[kBlockSize + 1]);
  if (!m_pBlock) return 0;
  m_hFile = hFile;
  m_iSize = CappedFileSize(hFile);
  return 1;
}

int CEkBufferedFile::CappedFileSize(HANDLE hFile) {
  // The cursor is 32-bit: a larger file is read up to its first 2 GB rather than seen with a negative size.
  DWORD high = 0;
  SetLastError(ERROR_SUCCESS);  // a size of 0xFFFFFFFF is told from a failure by the error alone
  DWORD low = GetFileSize(hFile, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return 0;
  if (high != 0 || low > static_cast<DWORD>(INT_MAX)) return INT_MAX;
  return static_cast<int>(low);
}

void CEkBufferedFile::Close() {
  if (m_bOwnsFile && m_hFile) CloseHandle(m_hFile);
  m_bOwnsFile = FALSE;
  m_hFile = nullptr;
  m_pBlock.reset();
  m_iPosition = 0;
  m_iSize = 0;
  m_iBlockIndex = -1;
  m_iFilePointer = -1;
}

int CEkBufferedFile::Seek(int position) {
  if (!m_pBlock) return 0;
  if (position < 0) return 0;
  m_iPosition = position;
  if (position >= m_iSize) return 0;
  const int block = position / kBlockSize;
  if (block == m_iBlockIndex) return 1;
  m_iBlockIndex = block;
  DWORD got = 0;
  const int start = block * kBlockSize;
  // Reading on from the previous block needs no move of a file pointer that only this reader uses.
  const bool placed = m_bOwnsFile && m_iFilePointer == start;
  if ((!placed && SetFilePointer(m_hFile, start, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) ||
      !ReadFile(m_hFile, m_pBlock.get(), kBlockSize, &got, nullptr)) {
    got = 0;
    m_iFilePointer = -1;
  } else {
    m_iFilePointer = start + static_cast<int>(got);
  }
  // A short read leaves zeros, never bytes of the block that was here before.
  std::memset(m_pBlock.get() + got, 0, kBlockSize + 1 - got);
  return 1;
}

BYTE CEkBufferedFile::ReadByte() {
  if (!m_pBlock || m_iPosition >= m_iSize) return 0;
  EnsureBlock();
  return m_pBlock[m_iPosition++ % kBlockSize];
}

BYTE CEkBufferedFile::ReadPrevByte() {
  if (!m_pBlock || m_iPosition <= 0) return 0;
  // The cursor may stand past the end (after a seek to the size), in a block that is not loaded yet.
  --m_iPosition;
  if (m_iPosition >= m_iSize) return 0;
  EnsureBlock();
  return m_pBlock[m_iPosition % kBlockSize];
}

int CEkBufferedFile::Read(void* destination, int count) {
  if (!m_pBlock || m_iPosition >= m_iSize || count <= 0) return 0;
  if (count > m_iSize - m_iPosition) count = m_iSize - m_iPosition;
  BYTE* out = static_cast<BYTE*>(destination);
  int copied = 0;
  while (copied < count) {
    EnsureBlock();
    const int offset = m_iPosition % kBlockSize;
    const int run = std::min(count - copied, kBlockSize - offset);
    std::memcpy(out + copied, m_pBlock.get() + offset, run);
    copied += run;
    m_iPosition += run;
  }
  return copied;
}

int CEkBufferedFile::ReadLine(WCHAR* destination, int maxBytes, BOOL utf16) {
  if (m_iPosition >= m_iSize) return -1;
  // A maximum that allows no byte would return the same empty line forever.
  if (!m_pBlock || maxBytes <= 0) return -1;
  if (m_scratch.size() < static_cast<size_t>(maxBytes) * 2 + 2) m_scratch.resize(static_cast<size_t>(maxBytes) * 2 + 2);
  BYTE* scratch = m_scratch.data();
  int count = 0;
  if (utf16) {
    while (m_iPosition < m_iSize && count < maxBytes) {
      const BYTE low = ReadByte();
      const BYTE high = ReadByte();
      if (low == 0x0A && high == 0) {
        if (count >= 2 && scratch[count - 2] == 0x0D && scratch[count - 1] == 0) count -= 2;
        break;
      }
      scratch[count++] = low;
      scratch[count++] = high;
    }
    scratch[count] = 0;
    scratch[count + 1] = 0;
    const int units = count / 2 + 1;
    for (int i = 0; i < units; ++i) destination[i] = static_cast<WCHAR>(scratch[2 * i] | (scratch[2 * i + 1] << 8));
    return units;
  }

  // ANSI lines are taken a block run at a time: the line feed is searched in the block itself.
  while (m_iPosition < m_iSize && count < maxBytes) {
    EnsureBlock();
    const int offset = m_iPosition % kBlockSize;
    const int run = std::min({kBlockSize - offset, m_iSize - m_iPosition, maxBytes - count});
    const BYTE* from = m_pBlock.get() + offset;
    const BYTE* lineFeed = static_cast<const BYTE*>(std::memchr(from, 0x0A, run));
    const int taken = lineFeed ? static_cast<int>(lineFeed - from) : run;
    std::memcpy(scratch + count, from, taken);
    count += taken;
    m_iPosition += taken;
    if (lineFeed) {
      ++m_iPosition;
      if (count > 0 && scratch[count - 1] == 0x0D) --count;
      break;
    }
  }
  scratch[count] = 0;
  // Every ANSI code page the system meets keeps ASCII as it is, so only lines with other bytes are converted.
  BYTE highBits = 0;
  for (int i = 0; i <= count; ++i) {
    highBits |= scratch[i];
    destination[i] = scratch[i];
  }
  if ((highBits & 0x80) &&
      MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(scratch), count + 1, destination, count + 1) == 0)
    destination[0] = 0;
  return count + 1;
}
