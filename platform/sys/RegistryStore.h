#pragma once
// One registry file (a hive) and its tree in memory. The file is the truth: before each access the store
// checks whether another process replaced it and reads it again; every change is made under the hive's lock
// file on the newest tree and written at once to a temporary file that is synced and renamed over the old one,
// so a reader sees either the old or the new store, never half of one. A damaged file is moved aside under a
// dated name and the store starts empty.

#include "platform/base/Types.h"
#include "platform/sys/RegistryKey.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kestu {

class CRegistryStore {
 public:
  // file: the hive's path, such as "<data>/registry/user.reg".
  explicit CRegistryStore(std::string file);

  // Runs reader on the current tree under the store's lock.
  void Read(const std::function<void(const RegKey& root)>& reader);
  // Runs writer on the newest tree under the lock file; when it returns ERROR_SUCCESS and reports a change
  // (*changed) the tree is written out. Returns what writer returned.
  LONG Modify(const std::function<LONG(RegKey& root, bool* changed)>& writer);

  // The load and save steps on their own (benchmarks and tests).
  void LoadFromFile();
  bool SaveToFile();
  const std::string& File() const { return m_file; }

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
  void RemoveStaleTempFilesLocked();
  void EnsureBaseKeysLocked();

  std::string m_file;               // the hive file
  std::mutex m_lock;                // guards everything below
  std::unique_ptr<RegKey> m_root;   // the tree; null until first loaded
  Identity m_loaded;                // identity of the file m_root was read from or written to
};

}  // namespace kestu
