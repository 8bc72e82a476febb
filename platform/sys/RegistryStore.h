#pragma once
// One registry file (a hive) and its tree in memory. The file is the truth: before each access the store
// checks whether another process replaced it and reads it again. A change is made under the hive's lock file
// on the newest tree; the lock is then kept while further changes come, and the tree is written once when the
// burst ends (Flush: the message loop's next idle moment, RegFlushKey, or the end of the process), to a
// temporary file that is synced and renamed over the old one, so a reader sees either the old or the new
// store, never half of one. A start that writes a hundred values thus rewrites a large store once, not a
// hundred times, and a burst whose changes cancel out (a key hidden and put back) writes nothing. A damaged file
// (also one too large or nested too deep, or not a regular file) is moved aside under a dated name and the store
// starts empty. A file that exists but cannot be read is left in place and never written; the store then works
// in memory for the run.

#include "platform/base/Types.h"
#include "platform/sys/RegistryKey.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestu {

class CRegistryStore {
 public:
  // file: the hive's path, such as "<data>/registry/user.reg".
  explicit CRegistryStore(std::string file);
  // Writes what is still pending.
  ~CRegistryStore();

  // Runs reader on the current tree under the store's lock.
  void Read(const std::function<void(const RegKey& root)>& reader);
  // Runs writer on the newest tree under the lock file; when it returns ERROR_SUCCESS and reports a change
  // (*changed) the tree is due to be written out at the next Flush. Returns what writer returned.
  // beforeLocking runs (under the store's lock) only when the lock file has to be taken, i.e. when no change
  // is pending already.
  LONG Modify(const std::function<LONG(RegKey& root, bool* changed)>& writer,
              const std::function<void()>& beforeLocking = {});
  // Within a writer: whether the store may grow by about bytes more of file text, counting them when it may.
  // The store is bounded (kMaxStoreBytes), so that it stays quick to load and fits its own load bound.
  bool Reserve(size_t bytes);
  // Writes the tree when changes are pending and lets other processes change the store again.
  void Flush();

  // The load and save steps on their own (benchmarks and tests); SaveToFile always writes.
  void LoadFromFile();
  bool SaveToFile();
  const std::string& File() const { return m_file; }

  // Bigger store files are damaged; a change that would pass it is refused.
  static constexpr size_t kMaxStoreBytes = 64u << 20;

 private:
  struct Identity {
    bool exists = false;  // the file was there
    dev_t device = 0;     // which file it was: a rename gives a new inode
    ino_t inode = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const Identity&) const = default;
  };

  Identity CurrentIdentity() const;
  void RefreshLocked();
  void MoveAsideLocked(const char* reason);
  void EnsureBaseKeysLocked();
  void FlushLocked();
  bool WriteTextLocked(const std::string& text);
  static size_t TextHash(std::string_view text);

  std::string m_file;               // the hive file
  std::mutex m_lock;                // guards everything below
  std::unique_ptr<RegKey> m_root;   // the tree; null until first loaded
  Identity m_loaded;                // identity of the file m_root was read from or written to
  int m_hiveLock = -1;              // the lock file, held from the first pending change to the Flush
  bool m_bDirty = false;            // changes not yet written
  bool m_bKeepFile = false;         // the file is there but could not be read: it is never written over
  size_t m_bytes = 0;               // size of the file text as last read or written, plus what Reserve counted
  // Hash and size of the file text as last read or written; none when no store file is there. A flush whose
  // text matches it leaves the file alone, which spares the fsyncs of a write.
  std::optional<std::pair<size_t, size_t>> m_onDisk;
};

}  // namespace kestu
