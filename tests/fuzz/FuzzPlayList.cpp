// seeds: tests/data/playlists/*
// A play list file or a user-list index file: whatever loads must save and load back the same.
#include "foundation/StoredTextFile.h"
#include "library/PlayListFiles.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdlib>

// Takes the same bytes first as a play list, then as a user-list index, and aborts when a saved
// copy reads back differently. Input that does not load as a play list returns early and never
// reaches the index half.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::WriteInput(data, size, "kestu");
  CPlayList list;
  int cursor = 0, mark = 0;
  if (!ReadPlayListFile(path.c_str(), list, &cursor, &mark)) return 0;
  if (list.GetCount() > CPlayList::kCapacity) std::abort();

  const std::u16string saved = u"C:\\fuzz-saved.kestu";
  if (!WriteStoredLines(saved.c_str(), PlayListFileLines(list))) std::abort();
  CPlayList back;
  if (!ReadPlayListFile(saved.c_str(), back, &cursor, &mark) || back.GetCount() != list.GetCount()) std::abort();
  for (int row = 0; row < list.GetCount(); ++row) {
    if (*back.GetText(row) != *list.GetText(row) || back.GetEntry(row)->m_strPath != list.GetEntry(row)->m_strPath ||
        back.GetEntry(row)->m_iResume != list.GetEntry(row)->m_iResume)
      std::abort();
  }
  // The second read has overwritten both variables, so this compares the saved file's cursor and
  // mark with those the first list holds.
  if (cursor != list.GetCursor() || mark != list.GetMark()) std::abort();

  int current = -1;
  ReadUserListIndexFile(path.c_str(), &current);
  const int counts[6] = {list.GetCount(), 0, 0, 0, 0, 0};
  if (!WriteStoredLines(saved.c_str(), UserListIndexLines(counts, 6, current))) std::abort();
  int again = -1;
  ReadUserListIndexFile(saved.c_str(), &again);
  // An index outside the six lists must come back as 0: 5 stays 5, while 6 or -1 gives 0.
  if (again != (current >= 0 && current < 6 ? current : 0)) std::abort();
  return 0;
}
