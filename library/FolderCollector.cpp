#include "library/FolderCollector.h"

#include "library/DriveScan.h"
#include "library/FolderEntries.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObject.h"

#include <set>
#include <utility>

namespace {

class CFolderWalk {
 public:
  CFolderWalk(std::vector<PlayListFile>& batch, size_t limit) : m_batch(batch), m_limit(limit) {}

  bool Full() const { return m_batch.size() >= m_limit; }

  void Collect(const std::u16string& folder) {
    // No file inside a folder whose path is that long fits a play list.
    if (Full() || folder.size() >= MAX_PATH || !DriveExists(folder) || !FirstVisit(folder)) return;
    // By name, so that a batch that fills up keeps the same files whatever order the folder lists them in.
    std::vector<FolderEntry> entries = ReadFolderEntries(folder);
    SortEntriesByName(entries);
    for (const FolderEntry& entry : entries) {
      if (Full()) return;
      if (IsFolder(entry)) Collect(folder + u"\\" + entry.m_strName);
    }
    for (const FolderEntry& entry : entries) {
      if (Full()) return;
      if (IsListableMediaFile(folder, entry)) m_batch.push_back({folder + u"\\" + entry.m_strName, entry.m_strName});
    }
  }

 private:
  // A folder is known by its volume and file number, so a second route to it (a bind mount of a parent
  // inside its child would otherwise be walked for ever) ends here.
  bool FirstVisit(const std::u16string& folder) {
    HANDLE handle = CreateFile(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      LogIfRefused(folder);
      return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known) return false;
    const ULONGLONG index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return m_visited.insert({info.dwVolumeSerialNumber, index}).second;
  }

  std::vector<PlayListFile>& m_batch;                // where the files go
  size_t m_limit;                                    // the batch is full at this size
  std::set<std::pair<DWORD, ULONGLONG>> m_visited;   // folders entered in this walk (volume, file index)
};

}  // namespace

int CollectFolder(const std::u16string& folder, std::vector<PlayListFile>& batch, size_t limit) {
  const size_t before = batch.size();
  CFolderWalk walk(batch, limit);
  if (folder.empty()) {
    // Each drive as "D:", so that its files get "D:\a.mp3", the same paths as collecting the drive's own row.
    for (const DriveEntry& drive : EnumerateDrives()) walk.Collect(drive.m_strPath);
  } else {
    walk.Collect(folder);
  }
  return static_cast<int>(batch.size() - before);
}
