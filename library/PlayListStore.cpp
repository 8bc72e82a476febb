/*
 * Holds the play lists in memory, keeps them in step with their files and picks rows for random
 * play. Operations that add or remove rows work on the current list, report to the view through
 * Changed, and call SetListChanged, which marks the list and arms the timed save. That save ends
 * in SaveChanged, which writes just the lists marked as changed, and the index if its text
 * differs. Each list's state decides whether loading or saving touches the disk, so a list has to
 * be loaded or changed before its state means anything to a save. The shuffle order holds row
 * numbers and must be rebuilt whenever rows come or go.
 */
#include "library/PlayListStore.h"

#include "foundation/StoredTextFile.h"
#include "foundation/SystemQueries.h"
#include "library/PlayListFiles.h"
#include "platform/base/FormatWide.h"
#include "platform/base/Log.h"
#include "platform/base/WideText.h"
#include "platform/sys/Files.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The settings' folder: beside the program, or in the user's folders for an installed program.
std::u16string ConfigFolder() {
  WCHAR folder[MAX_PATH];
  GetConfigFolder(folder);
  return folder;
}

}  // namespace

std::u16string PlayListStore::PlayListPath(int list) {
  return ConfigFolder() + kestu::FormatWideString("\\Playlist(%d).kestu", list);
}

std::u16string PlayListStore::UserListIndexPath() { return ConfigFolder() + u"\\Userlist.kestu"; }

namespace {

// Said once, at load, on standard error: the user's file is left as it is and this run's changes stay unsaved.
void ReportKept(const std::u16string& path) {
  kestu::LogPrint("library", "%s cannot be read; it is kept and not written", kestu::WideToUtf8(path).c_str());
}

}  // namespace

// A list number out of range marks list 0, because Clamp maps it there.
void PlayListStore::SetListChanged(int list) {
  m_listStates[Clamp(list)] = kChanged;
  m_timedSave.Changed();
}

void PlayListStore::Changed(int list, int scrollRow) {
  if (m_pView) m_pView->OnPlayListChanged(list, scrollRow);
}

int PlayListStore::LoadPlayList(int list) {
  if (!IsList(list)) return 0;
  if (m_listStates[list] == kUnchanged) return 1;
  // Set before the file is read, so a failed open also counts as loaded: the next call returns 1
  // without trying again.
  m_listStates[list] = kUnchanged;
  CPlayList& rows = m_lists[list];
  rows.DeleteAllItems();
  m_unloaded[list].clear();
  int savedCursor = 0, savedMark = -1;
  const std::u16string path = PlayListPath(list);
  const int opened = ReadPlayListFile(path.c_str(), rows, &savedCursor, &savedMark, &m_unloaded[list]);
  // A missing file is the normal first start, and the list may be saved later; a file that exists
  // but did not open blocks saving in SavePlayList.
  m_keptUnread[list] = !opened && StoredFileExists(path.c_str());
  if (m_keptUnread[list]) ReportKept(path);
  int scrollRow = -1;
  if (opened) {
    // Nothing plays after a load: the row that played last gets the cursor instead.
    const int restore = savedMark >= 0 ? savedMark : std::max(savedCursor, 0);
    if (restore < rows.GetCount()) {
      rows.SetMark(-1);
      rows.SetCursor(restore);
      scrollRow = restore;
    }
  }
  Changed(list, scrollRow);
  return opened;
}

int PlayListStore::SavePlayList(int list) {
  if (!IsList(list)) return 0;
  // Covers kNeverLoaded as well as kUnchanged, so a list that was never read cannot replace its
  // file with an empty one.
  if (m_listStates[list] < kChanged) return 1;
  if (m_keptUnread[list]) return 0;
  CreateDirectory(ConfigFolder().c_str(), nullptr);
  if (!WriteStoredLines(PlayListPath(list).c_str(), PlayListFileLines(m_lists[list], &m_unloaded[list]))) return 0;
  m_listStates[list] = kUnchanged;
  return 1;
}

int PlayListStore::LoadUserListIndex() {
  m_iCurrentList = 0;
  int current = -1;
  const std::u16string path = UserListIndexPath();
  if (!ReadUserListIndexFile(path.c_str(), &current)) {
    m_bIndexKeptUnread = StoredFileExists(path.c_str());
    if (m_bIndexKeptUnread) ReportKept(path);
    return 0;
  }
  m_bIndexKeptUnread = FALSE;
  m_iCurrentList = IsList(current) ? current : 0;
  return 1;
}

int PlayListStore::SaveUserListIndex() {
  if (m_bIndexKeptUnread) return 0;
  int counts[kListCount];
  for (int i = 0; i < kListCount; ++i) counts[i] = m_lists[i].GetCount();
  CreateDirectory(ConfigFolder().c_str(), nullptr);
  std::vector<std::u16string> lines = UserListIndexLines(counts, kListCount, m_iCurrentList);
  if (!WriteStoredLines(UserListIndexPath().c_str(), lines)) return 0;
  // Remembered only after a successful write, so that SaveChanged still sees a difference after a
  // failure and tries again.
  m_indexLines = std::move(lines);
  return 1;
}

void PlayListStore::SaveAllLists() {
  // Everything is written now; a timed write still waiting would only repeat it.
  m_timedSave.Cancel();
  for (int list = 0; list < kListCount; ++list) SavePlayList(list);
  SaveUserListIndex();
}

void PlayListStore::SaveChanged() {
  for (int list = 0; list < kListCount; ++list) SavePlayList(list);
  int counts[kListCount];
  for (int i = 0; i < kListCount; ++i) counts[i] = m_lists[i].GetCount();
  if (UserListIndexLines(counts, kListCount, m_iCurrentList) != m_indexLines) SaveUserListIndex();
}

int PlayListStore::AppendEntries(const std::vector<PlayListFile>& files, int playing) {
  CPlayList& rows = GetCurrent();
  const int oldCount = rows.GetCount();
  m_iLeftOut = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const PlayListFile& file = files[i];
    // Tested before the capacity, so a file whose path cannot be kept is not counted in
    // m_iLeftOut.
    if (!PathFitsPlayList(file.m_strPath, file.m_strName)) continue;
    if (rows.GetCount() >= CPlayList::kCapacity) {
      ++m_iLeftOut;
      continue;
    }
    auto entry = std::make_unique<PlayListEntry>();
    entry->m_strPath = file.m_strPath;
    rows.InsertItem(-1, file.m_strName, std::move(entry));
    // The mark is set before the sort so that it moves with its row; the cursor set here is
    // replaced by the first added row further down.
    if (static_cast<int>(i) == playing) {
      rows.SetCursor(rows.GetCount() - 1);
      rows.SetMark(rows.GetCount() - 1);
    }
  }
  if (rows.GetCount() > oldCount) SetListChanged(m_iCurrentList);
  // Sorts from the first added row on; the rows below oldCount keep their places.
  rows.SortItems(TRUE, oldCount, -1);
  const int scrollRow = rows.SetCursor(oldCount);
  Changed(m_iCurrentList, scrollRow);
  if (m_iLeftOut > 0 && m_pView) m_pView->OnEntriesLeftOut(m_iCurrentList, m_iLeftOut);
  SelectList(m_iCurrentList, FALSE);
  Reshuffle();
  // A mark below oldCount belongs to an earlier entry. If the file to play was left out of a list
  // of 10 rows marked at row 2, the result is -1, not 2.
  return playing >= 0 && rows.GetMark() >= oldCount ? rows.GetMark() : -1;
}

void PlayListStore::SelectList(int list, BOOL repaint) {
  if (!IsList(list)) return;
  // The view is told before m_iCurrentList changes, so during this call GetCurrentList still gives
  // the previous list.
  if (m_pView) m_pView->OnPlayListSelected(list, repaint);
  // The index file names the current list.
  if (list != m_iCurrentList) m_timedSave.Changed();
  m_iCurrentList = list;
  Reshuffle();
}

int PlayListStore::NextRandom() {
  // A linear congruential step whose unsigned overflow wraps by design. From state 1 it gives
  // 2745024, and the shift by 16 returns 41; results lie in 0 to 32767.
  m_uRandomState = m_uRandomState * 214013u + 2531011u;
  return static_cast<int>((m_uRandomState >> 16) & 0x7FFF);
}

void PlayListStore::Reshuffle() {
  const int count = GetCurrent().GetCount();
  m_shuffle.resize(count);
  for (int i = 0; i < count; ++i) m_shuffle[i] = i;
  // Swapping keeps m_shuffle a permutation of the rows. With no rows the loop does not run, so
  // there is no division by zero.
  for (int k = 0; k < count; ++k) std::swap(m_shuffle[k], m_shuffle[NextRandom() % count]);
  m_iShufflePosition = 0;
}

int PlayListStore::NextShuffledRow(int playing) {
  const int count = GetCurrent().GetCount();
  if (static_cast<int>(m_shuffle.size()) != count) Reshuffle();
  if (count == 0) return -1;
  if (count <= 2) return playing;
  // Steps before reading, so the first call after a reshuffle takes position 1. With the order 2,
  // 0, 1 and row 0 playing, position 1 is passed over and row 1 is returned. Past the end the same
  // order starts again.
  m_iShufflePosition = (m_iShufflePosition + 1) % count;
  if (m_shuffle[m_iShufflePosition] == playing) m_iShufflePosition = (m_iShufflePosition + 1) % count;
  return m_shuffle[m_iShufflePosition];
}

int PlayListStore::RemoveCursorEntry() {
  CPlayList& rows = GetCurrent();
  if (rows.GetCount() == 0) return 0;
  rows.DeleteItem(-1);
  Changed(m_iCurrentList, rows.GetCursor());
  // Selecting the same list again shows it repainted and rebuilds the shuffle, which still held
  // the old row count.
  SelectList(m_iCurrentList, TRUE);
  SetListChanged(m_iCurrentList);
  return 1;
}

int PlayListStore::ClearCurrentList() {
  CPlayList& rows = GetCurrent();
  // A list without rows may still have unloaded lines, which a save would write back, so they
  // count as something to clear.
  if (rows.GetCount() == 0 && m_unloaded[m_iCurrentList].empty()) return 0;
  rows.DeleteAllItems();
  m_unloaded[m_iCurrentList].clear();
  Changed(m_iCurrentList, -1);
  SelectList(m_iCurrentList, TRUE);
  SetListChanged(m_iCurrentList);
  return 1;
}

// Moving the cursor does not mark the list as changed; the new position reaches the file when the
// list is next saved for another reason.
int PlayListStore::SetCursor(int row) {
  const int cursor = GetCurrent().SetCursor(row);
  if (cursor >= 0) Changed(m_iCurrentList, cursor);
  return cursor;
}

int PlayListStore::SetMark(int row) {
  // Only the upper end is checked here; a negative row is passed on, as LoadPlayList does with -1
  // to have no row marked.
  if (row >= GetCurrent().GetCount()) return -1;
  const int mark = GetCurrent().SetMark(row);
  Changed(m_iCurrentList, mark);
  return mark;
}
