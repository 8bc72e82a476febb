#pragma once
// The timed texts of a SAMI file: start time, caption class and text of each entry. The texts live in one
// store, entry after entry in file order; only the newest entry ever grows, so appending is a copy to the
// end and a long file costs a few large allocations instead of one or more per entry. A text whose
// characters are all below U+0100 (English captions, most markup left in texts) is kept at one byte a
// character and widened when it is read; the pages a long file touches are the dearest part of a load.

#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEkSmiTextStore {
 public:
  void Clear();
  // Room for about iEntries entries and uUnits characters, so the store is rarely copied; memory that is
  // never written costs nothing.
  void Reserve(int iEntries, size_t uUnits);

  int GetCount() const { return static_cast<int>(m_records.size()); }
  int GetStart(int index) const { return m_records[index].m_iStart; }
  int GetClass(int index) const { return static_cast<int>(m_records[index].m_uClass); }
  int GetLength(int index) const { return static_cast<int>(m_records[index].m_uLength); }
  // The text of an entry as wide characters.
  std::u16string GetText(int index) const;
  // Writes at most iCapacity - 1 characters of an entry's text and a terminator.
  void CopyText(int index, WCHAR* pText, int iCapacity) const;

  // A new newest entry, without text.
  void Add(int iStart);
  // iClass is below 128 (there are at most 100 classes).
  void SetClass(int index, int iClass) { m_records[index].m_uClass = static_cast<uint32_t>(iClass) & 0x7F; }
  // Appends to the newest entry the join character (none when 0), then the fragment.
  void Append(char16_t join, const char16_t* pUnits, int iCount);
  // Ascending by start time; equal times keep their file order. The texts stay where they are.
  void Sort();

 private:
  // One timed text, in 12 bytes: 10,000 of them are a good part of the pages a long file touches.
  struct Record {
    int m_iStart;              // SYNC start time in ms
    uint32_t m_uText : 31;     // byte offset of its text in the store (below 2 GB)
    uint32_t m_bWide : 1;      // two bytes a character (UTF-16, host order); otherwise one (U+0000 to U+00FF)
    uint32_t m_uLength : 25;   // characters (below 32 M); 0 stands for no text
    uint32_t m_uClass : 7;     // caption class index
  };

  struct FreeRegion {
    void operator()(BYTE* pBytes) const;
  };

  // Room for uBytes more bytes at the end of the store; null when no memory can be had.
  BYTE* Room(size_t uBytes);
  // The newest text, one byte a character so far, becomes two bytes a character where it stands.
  bool Widen(Record& record);

  std::vector<Record> m_records;   // the entries, newest last until Sort
  std::unique_ptr<BYTE, FreeRegion> m_pBytes;  // the texts, in one system region; m_uUsed bytes written
  size_t m_uUsed = 0;              // bytes in use
  size_t m_uCapacity = 0;          // bytes allocated
};
