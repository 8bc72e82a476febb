#pragma once
// The six numbered play lists, which of them is current, and their files in the config folder beside the
// program ("Playlist(0).kestu" ... "Playlist(5).kestu" and "Userlist.kestu"). The store is the lists'
// model; the play list panel shows the current one in its list widget and is told of every change. With the
// timed save on (the program's panel turns it on), a changed list and the index reach their files within
// CDeferredSave::kDelayMs of the change. A file that is there but cannot be read is never written over.

#include "app/DeferredSave.h"
#include "library/CPlayList.h"
#include "library/PlayListEntry.h"

#include <array>
#include <string>
#include <vector>

// What the store tells the widgets that show its lists.
class IPlayListView {
 public:
  virtual ~IPlayListView() = default;
  // The rows, the cursor or the mark of a list changed; scrollRow (-1 = none) is to be brought into view.
  virtual void OnPlayListChanged(int list, int scrollRow) = 0;
  // The list became the current one: show only it, painting it at once when repaint is 1.
  virtual void OnPlayListSelected(int list, BOOL repaint) = 0;
  // Files of a batch for the list were left out because it was full.
  virtual void OnEntriesLeftOut(int list, int count) = 0;
};

class PlayListStore {
 public:
  static constexpr int kListCount = 6;
  // List states.
  static constexpr int kNeverLoaded = -1;
  static constexpr int kUnchanged = 0;
  static constexpr int kChanged = 1;

  PlayListStore() = default;
  PlayListStore(const PlayListStore&) = delete;
  PlayListStore& operator=(const PlayListStore&) = delete;

  void SetView(IPlayListView* pView) { m_pView = pView; }

  // Fills the list from its file unless it is loaded and unchanged. 1 on success or when nothing needed
  // loading; 0 when the file cannot be opened (the list is then empty).
  int LoadPlayList(int list);
  // Writes the list when it changed. 1 on success or when nothing needed saving, 0 when it cannot be written
  // (the previous file stays as it was, and the list counts as changed still, so the next save tries again)
  // or when its file could not be read at load (it is kept as it is).
  int SavePlayList(int list);
  // Sets the current list from the index file (0 when it is missing or out of range). 0 when it cannot be opened.
  int LoadUserListIndex();
  // 0 when it cannot be written, or when the index file could not be read at load (it is kept).
  int SaveUserListIndex();
  // Saves lists 0 to 5, then the index file.
  void SaveAllLists();
  // Changes reach the files within the delay of the first one (off: only the saves above write).
  void EnableTimedSave(BOOL enabled) { m_timedSave.Enable(enabled); }
  BOOL IsSavePending() const { return m_timedSave.IsPending(); }
  // Entries of the list's file beyond the list's capacity: not loaded, but written back behind the list's own
  // entries at every save, so a file is never cut short. Remove all drops them with the rest.
  int GetUnloadedCount(int list) const { return static_cast<int>(m_unloaded[Clamp(list)].size()); }
  // Files the last AppendEntries left out because the list was full.
  int GetLeftOutCount() const { return m_iLeftOut; }
  // Whether the list's file / the index file was there at load but could not be read.
  BOOL IsKeptUnread(int list) const { return m_keptUnread[Clamp(list)]; }
  BOOL IsIndexKeptUnread() const { return m_bIndexKeptUnread; }

  // Appends a batch of files to the current list and sorts the batch by name; rows already there stay put.
  // Files whose paths a list cannot keep are left out, and so is what does not fit (counted, and told to the
  // view). The cursor goes to the
  // first added row. When playing is an index into files, that file's row also becomes the playing mark and
  // keeps it through the sort. Returns the playing row, or -1.
  int AppendEntries(const std::vector<PlayListFile>& files, int playing = -1);
  // Makes the list current, shows it and reshuffles.
  void SelectList(int list, BOOL repaint);
  // A fresh random order of the current list's rows, read from its start.
  void Reshuffle();
  // Remove the cursor row / every row of the current list; nothing on an empty list. 1 when something went.
  int RemoveCursorEntry();
  int ClearCurrentList();

  int GetCurrentList() const { return m_iCurrentList; }
  CPlayList& GetList(int list) { return m_lists[Clamp(list)]; }
  CPlayList& GetCurrent() { return m_lists[m_iCurrentList]; }
  const CPlayList& GetCurrent() const { return m_lists[m_iCurrentList]; }
  int GetListState(int list) const { return m_listStates[Clamp(list)]; }
  // Starting playback of an entry counts as a change, so that its resume position is saved.
  void SetListChanged(int list);
  // Cursor and playing mark of the current list, brought into view; -1 when the row does not exist.
  int SetCursor(int row);
  int SetMark(int row);

  // The next row of the random order that is not the playing row; the playing row itself in a list of one or
  // two rows. -1 for an empty list.
  int NextShuffledRow(int playing);
  int GetShufflePosition() const { return m_iShufflePosition; }
  const std::vector<int>& GetShuffleOrder() const { return m_shuffle; }

  // The entry whose playback failed last, -1 = none; read and written by the end-of-entry rule.
  int m_iFailureGuard = -1;

  // "<program folder>\config\Playlist(<list>).kestu" and "...\Userlist.kestu".
  static std::u16string PlayListPath(int list);
  static std::u16string UserListIndexPath();

 private:
  static int Clamp(int list) { return list < 0 || list >= kListCount ? 0 : list; }
  static bool IsList(int list) { return list >= 0 && list < kListCount; }
  // The generator of the shuffle: the same draws in every run.
  int NextRandom();
  void Changed(int list, int scrollRow);
  // The timed save's write: the changed lists, and the index when its text changed.
  void SaveChanged();

  std::array<CPlayList, kListCount> m_lists;       // play lists 0 to 5
  std::array<int, kListCount> m_listStates{-1, -1, -1, -1, -1, -1};  // kNeverLoaded, kUnchanged or kChanged
  int m_iCurrentList = 0;                          // the list shown and played
  std::vector<int> m_shuffle;                      // a permutation of the current list's rows
  int m_iShufflePosition = 0;                      // read position in m_shuffle
  unsigned int m_uRandomState = 1;                 // state of the shuffle's generator, never reseeded
  IPlayListView* m_pView = nullptr;                // told of changes; not owned, may be null
  std::array<std::vector<std::u16string>, kListCount> m_unloaded;  // entry lines past the capacity
  int m_iLeftOut = 0;                              // files the last AppendEntries could not take
  std::array<BOOL, kListCount> m_keptUnread{};     // the list's file was there but unreadable: never written
  BOOL m_bIndexKeptUnread = FALSE;                 // the same for the index file
  std::vector<std::u16string> m_indexLines;        // the index file's text as last written
  CDeferredSave m_timedSave{[this] { SaveChanged(); }};  // armed by every change
};
