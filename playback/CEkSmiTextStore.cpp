#include "playback/CEkSmiTextStore.h"

#include "platform/base/VirtualMemory.h"

#include <algorithm>
#include <cstring>

namespace {

// What a record can address: text beyond 2 GB in all or 32 M characters in one entry (no subtitle file
// comes near either) is dropped.
constexpr size_t kMaxStoreBytes = 0x7FFFFFFF;
constexpr size_t kMaxTextLength = (size_t{1} << 25) - 1;
// From this size the store asks for 2 MB pages: a long file's texts then cost a few page faults, not
// hundreds (the dearest part of loading one).
constexpr size_t kLargePageStore = size_t{256} << 10;

bool AllNarrow(const char16_t* pUnits, int iCount) {
  char16_t bits = 0;
  for (int i = 0; i < iCount; ++i) bits |= pUnits[i];
  return bits < 0x100;
}

}  // namespace

void CEkSmiTextStore::FreeRegion::operator()(BYTE* pBytes) const { VirtualFree(pBytes, 0, MEM_RELEASE); }

void CEkSmiTextStore::Clear() {
  m_records.clear();
  m_pBytes.reset();
  m_uUsed = 0;
  m_uCapacity = 0;
}

void CEkSmiTextStore::Reserve(int iEntries, size_t uUnits) {
  m_records.reserve(static_cast<size_t>(std::max(iEntries, 0)));
  Room(std::min(uUnits * 2, kMaxStoreBytes));
}

BYTE* CEkSmiTextStore::Room(size_t uBytes) {
  if (m_uCapacity - m_uUsed < uBytes) {
    size_t capacity = std::max(m_uCapacity * 2, m_uUsed + uBytes);
    const DWORD type = MEM_RESERVE | MEM_COMMIT | (capacity >= kLargePageStore ? MEM_LARGE_PAGES : 0);
    std::unique_ptr<BYTE, FreeRegion> grown(static_cast<BYTE*>(VirtualAlloc(nullptr, capacity, type, PAGE_READWRITE)));
    if (!grown) return nullptr;
    if (m_uUsed) std::memcpy(grown.get(), m_pBytes.get(), m_uUsed);
    m_pBytes = std::move(grown);
    m_uCapacity = capacity;
  }
  return m_pBytes.get() + m_uUsed;
}

void CEkSmiTextStore::Add(int iStart) { m_records.push_back({iStart, static_cast<uint32_t>(m_uUsed), 0, 0, 0}); }

bool CEkSmiTextStore::Widen(Record& record) {
  if (!Room(record.m_uLength)) return false;
  BYTE* text = m_pBytes.get() + record.m_uText;
  // From the back, so that no byte is overwritten before it is read.
  for (size_t i = record.m_uLength; i-- > 0;) {
    char16_t c = text[i];
    std::memcpy(text + 2 * i, &c, 2);
  }
  m_uUsed += record.m_uLength;
  record.m_bWide = 1;
  return true;
}

void CEkSmiTextStore::Append(char16_t join, const char16_t* pUnits, int iCount) {
  Record& record = m_records.back();
  const size_t count = static_cast<size_t>(std::max(iCount, 0)) + (join ? 1 : 0);
  if (m_uUsed + 2 * (record.m_uLength + count) > kMaxStoreBytes || record.m_uLength + count > kMaxTextLength) return;
  // Without memory for it, the text is dropped like one beyond the limits.
  if (!record.m_bWide && !AllNarrow(pUnits, iCount) && !Widen(record)) return;
  if (record.m_bWide) {
    BYTE* out = Room(2 * count);
    if (!out) return;
    if (join) std::memcpy(out, &join, 2);
    std::memcpy(out + (join ? 2 : 0), pUnits, 2 * (count - (join ? 1 : 0)));
    m_uUsed += 2 * count;
  } else {
    BYTE* out = Room(count);
    if (!out) return;
    if (join) *out++ = static_cast<BYTE>(join);
    for (int i = 0; i < iCount; ++i) out[i] = static_cast<BYTE>(pUnits[i]);
    m_uUsed += count;
  }
  record.m_uLength = record.m_uLength + static_cast<uint32_t>(count);
}

void CEkSmiTextStore::Sort() {
  auto earlier = [](const Record& a, const Record& b) { return a.m_iStart < b.m_iStart; };
  if (!std::is_sorted(m_records.begin(), m_records.end(), earlier))
    std::stable_sort(m_records.begin(), m_records.end(), earlier);
}

void CEkSmiTextStore::CopyText(int index, WCHAR* pText, int iCapacity) const {
  if (iCapacity <= 0) return;
  const Record& record = m_records[index];
  size_t n = std::min<size_t>(record.m_uLength, static_cast<size_t>(iCapacity - 1));
  const BYTE* text = m_pBytes.get() + record.m_uText;
  if (record.m_bWide) std::memcpy(pText, text, 2 * n);
  else std::copy_n(text, n, pText);
  pText[n] = 0;
}

std::u16string CEkSmiTextStore::GetText(int index) const {
  std::u16string text(m_records[index].m_uLength, u'\0');
  CopyText(index, text.data(), static_cast<int>(text.size()) + 1);
  return text;
}
