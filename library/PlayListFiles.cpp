/*
 * Translates between the text lines of the stored play lists and their index and the values held
 * in memory. The two readers pass a callback to ReadStoredLines, cut each line with Fields and
 * collect results in locals, which reach the out parameters only after the file was read. The two
 * line builders do the reverse and only return text; putting it on disk is left to the caller. An
 * entry line that is read and built again must give the same text, so a change to one direction
 * needs the matching change in the other.
 */
#include "library/PlayListFiles.h"

#include "foundation/StoredTextFile.h"
#include "platform/base/FormatWide.h"
#include "platform/base/TextCompare.h"

#include <memory>
#include <string_view>

namespace {

// The fields of a line cut at its '|' characters; the text before the first is not a field.
std::vector<std::u16string_view> Fields(std::u16string_view line) {
  std::vector<std::u16string_view> fields;
  size_t bar = line.find(u'|');
  while (bar != std::u16string_view::npos) {
    const size_t next = line.find(u'|', bar + 1);
    fields.push_back(line.substr(bar + 1, next == std::u16string_view::npos ? std::u16string_view::npos : next - bar - 1));
    bar = next;
  }
  return fields;
}

std::u16string Line(const char* format, int value) { return kestu::FormatWideString(format, value); }

}  // namespace

int ReadPlayListFile(const WCHAR* path, CPlayList& list, int* pSavedCursor, int* pSavedMark,
                     std::vector<std::u16string>* pUnloaded) {
  int cursor = 0, mark = -1;
  auto onLine = [&](std::u16string_view line) {
    const std::vector<std::u16string_view> fields = Fields(line);
    // The field count alone tells a key line from an entry line. Keys not named here, such as
    // "_scrl_idx_", end at the return and are ignored.
    if (fields.size() == 2) {
      if (kestu::EqualsNoCaseAZ(fields[0], u"_list_idx_")) cursor = ParseStoredNumber(fields[1]);
      else if (kestu::EqualsNoCaseAZ(fields[0], u"_play_idx_")) mark = ParseStoredNumber(fields[1]);
      return;
    }
    if (fields.size() < 4) return;
    std::u16string name(fields[1]);
    std::u16string entryPath = std::u16string(fields[0]) + u"\\" + name;
    // A hand-made line may name a path the player cannot take; it is skipped like any other bad line.
    if (!PathFitsPlayList(entryPath, name)) return;
    // This test comes after the path check, so a line with a bad path is dropped and never kept as
    // unloaded.
    if (list.GetCount() >= CPlayList::kCapacity) {
      // Not shown, but the user's still: it goes back into the file behind the list's own entries.
      if (pUnloaded) pUnloaded->emplace_back(line);
      return;
    }
    auto entry = std::make_unique<PlayListEntry>();
    entry->m_strPath = std::move(entryPath);
    entry->m_iResume = ParseStoredNumber(fields[2]);
    list.InsertItem(-1, std::move(name), std::move(entry));
  };
  // On failure the out parameters keep the caller's values.
  if (!ReadStoredLines(path, onLine)) return 0;
  if (pSavedCursor) *pSavedCursor = cursor;
  if (pSavedMark) *pSavedMark = mark;
  return 1;
}

std::vector<std::u16string> PlayListFileLines(const CPlayList& list, const std::vector<std::u16string>* pUnloaded) {
  std::vector<std::u16string> lines;
  lines.reserve(list.GetCount() + 3 + (pUnloaded ? pUnloaded->size() : 0));
  for (int row = 0; row < list.GetCount(); ++row) {
    const PlayListEntry* entry = list.GetEntry(row);
    if (!entry) continue;
    const std::u16string& name = *list.GetText(row);
    const std::u16string& path = entry->m_strPath;
    // Cuts the name and its backslash off the path: "C:\Music\a.mp3" has 14 characters and the
    // name 5, so 14 - 5 - 1 = 8 leaves "C:\Music". The size test keeps the unsigned subtraction
    // from wrapping.
    const size_t folderLength = path.size() > name.size() ? path.size() - name.size() - 1 : 0;
    std::u16string line(1, u'|');
    line.append(path, 0, folderLength).append(1, u'|').append(name).append(Line("|%d|-1", entry->m_iResume));
    lines.push_back(std::move(line));
  }
  if (pUnloaded) lines.insert(lines.end(), pUnloaded->begin(), pUnloaded->end());
  lines.push_back(Line("|_list_idx_|%d", list.GetCursor()));
  lines.push_back(Line("|_play_idx_|%d", list.GetMark()));
  lines.push_back(Line("|_scrl_idx_|%d", 0));
  return lines;
}

int ReadUserListIndexFile(const WCHAR* path, int* pCurrent) {
  int current = -1;
  auto onLine = [&](std::u16string_view line) {
    const std::vector<std::u16string_view> fields = Fields(line);
    // Should the key occur twice, the later line wins.
    if (fields.size() < 2 || !kestu::EqualsNoCaseAZ(fields[0], u"_currlist_")) return;
    current = ParseStoredNumber(fields[1]);
  };
  if (!ReadStoredLines(path, onLine)) return 0;
  if (pCurrent) *pCurrent = current;
  return 1;
}

std::vector<std::u16string> UserListIndexLines(const int* counts, int listCount, int current) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < listCount; ++i) {
    lines.push_back(Line("|_listname_|User List(%d)", i));
    lines.push_back(Line("|_totalnum_|%d", counts[i]));
  }
  // A current list outside 0 to listCount - 1 is written as 0.
  lines.push_back(Line("|_currlist_|%d", current >= 0 && current < listCount ? current : 0));
  return lines;
}
