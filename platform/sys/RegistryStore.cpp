#include "platform/sys/RegistryStore.h"

#include "platform/base/LastError.h"
#include "platform/base/Log.h"
#include "platform/base/RegularFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

namespace kestu {
namespace {

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

void MakeFolders(const std::string& folder) {
  for (size_t at = 1; at != std::string::npos; at = folder.find('/', at + 1))
    mkdir(folder.substr(0, at).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
}

// Takes the hive's lock file; other processes wait their turn. -1 when the folder is not writable (then only
// this process writes).
int LockHive(const std::string& file) {
  int fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0)
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  return fd;
}

}  // namespace

CRegistryStore::CRegistryStore(std::string file) : m_file(std::move(file)) {}

CRegistryStore::~CRegistryStore() { Flush(); }

CRegistryStore::Identity CRegistryStore::CurrentIdentity() const {
  Identity id;
  struct stat st;
  if (stat(m_file.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  return id;
}

void CRegistryStore::MoveAsideLocked(const char* reason) {
  char stamp[32];
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
  std::string aside = m_file + ".damaged-" + stamp;
  for (int n = 2; access(aside.c_str(), F_OK) == 0; ++n) aside = m_file + ".damaged-" + stamp + "-" + std::to_string(n);
  // Kept, never deleted: someone may want to look at what was in it.
  if (rename(m_file.c_str(), aside.c_str()) == 0)
    LogPrint("registry", "%s is %s; moved aside to %s, starting a fresh store", m_file.c_str(), reason, aside.c_str());
  else
    LogPrint("registry", "%s is %s and cannot be moved aside (%s); starting a fresh store in memory", m_file.c_str(),
             reason, std::strerror(errno));
}

void CRegistryStore::EnsureBaseKeysLocked() {
  // HKEY_CLASSES_ROOT lives at SOFTWARE\Classes of the machine hive; the path always exists, as on Windows.
  if (m_file.size() >= 11 && m_file.compare(m_file.size() - 11, 11, "machine.reg") == 0) {
    RegKey* node = m_root.get();
    for (const char16_t* name : {u"SOFTWARE", u"Classes"}) {
      RegKey* next = node->Child(name);
      if (!next) {
        auto key = std::make_unique<RegKey>();
        key->name = name;
        next = key.get();
        std::u16string folded(name);
        for (auto& c : folded)
          if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        node->subkeys.emplace(std::move(folded), std::move(key));
      }
      node = next;
    }
  }
}

void CRegistryStore::LoadFromFile() {
  RemoveStaleTempFiles(m_file);
  Identity id = CurrentIdentity();
  m_root = std::make_unique<RegKey>();
  m_bytes = 0;
  m_onDisk.reset();
  m_bKeepFile = false;
  if (id.exists) {
    // Only a regular file is read (a FIFO would block, a device never end), and only up to the store's bound.
    auto text = ReadRegularFile(m_file, kMaxStoreBytes);
    const bool gone = !text && errno == ENOENT;  // removed since it was looked at: a fresh store, as for none
    if (!text && !gone && errno != EFBIG && errno != EINVAL) {
      // A file that is there but cannot be read (its permissions, a failing disk) may well hold a good store:
      // it stays where it is and is never written over; this run keeps its changes in memory.
      LogPrint("registry", "%s cannot be read (%s); it is kept and not written", m_file.c_str(), std::strerror(errno));
      m_bKeepFile = true;
      m_loaded = id;
      EnsureBaseKeysLocked();
      return;
    }
    const char* reason = !text ? (errno == EFBIG ? "too large" : "not a regular file")
                               : text->empty() ? "empty" : "damaged";
    if (gone) {
      id = CurrentIdentity();
    } else if (auto parsed = text ? ParseRegistry(*text) : std::nullopt) {
      m_root = std::move(*parsed);
      m_bytes = text->size();
      m_onDisk.emplace(TextHash(*text), text->size());
    } else {
      MoveAsideLocked(reason);
      id = CurrentIdentity();
    }
  }
  m_loaded = id;
  EnsureBaseKeysLocked();
}

void CRegistryStore::RefreshLocked() {
  // With changes pending this process holds the lock file, so no other writer can have replaced the file.
  if (m_bDirty) return;
  if (!m_root || !(CurrentIdentity() == m_loaded)) LoadFromFile();
}

size_t CRegistryStore::TextHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

bool CRegistryStore::SaveToFile() { return WriteTextLocked(SerializeRegistry(*m_root)); }

bool CRegistryStore::WriteTextLocked(const std::string& text) {
  std::string folder = FolderOf(m_file);
  MakeFolders(folder);
  if (!ReplaceFileWith(m_file, text)) {
    KLOG("registry", "cannot replace %s: %s", m_file.c_str(), std::strerror(errno));
    return false;
  }
  // The rename itself must reach the disk too.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  m_loaded = CurrentIdentity();
  m_bytes = text.size();
  m_onDisk.emplace(TextHash(text), text.size());
  return true;
}

void CRegistryStore::Read(const std::function<void(const RegKey& root)>& reader) {
  std::lock_guard<std::mutex> lock(m_lock);
  RefreshLocked();
  reader(*m_root);
}

LONG CRegistryStore::Modify(const std::function<LONG(RegKey& root, bool* changed)>& writer,
                            const std::function<void()>& beforeLocking) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_bDirty) {
    if (beforeLocking) beforeLocking();
    MakeFolders(FolderOf(m_file));
    m_hiveLock = LockHive(m_file);
    RefreshLocked();
  }
  bool changed = false;
  LONG result = writer(*m_root, &changed);
  if (changed) m_bDirty = true;
  if (!m_bDirty) FlushLocked();  // nothing pending: the lock file goes back at once
  return result;
}

bool CRegistryStore::Reserve(size_t bytes) {
  if (bytes > kMaxStoreBytes - std::min(m_bytes, kMaxStoreBytes)) return false;
  m_bytes += bytes;
  return true;
}

void CRegistryStore::Flush() {
  std::lock_guard<std::mutex> lock(m_lock);
  FlushLocked();
}

void CRegistryStore::FlushLocked() {
  // A store that cannot be written keeps working in memory for this run; the failure is logged.
  if (m_bDirty && !m_bKeepFile) {
    std::string text = SerializeRegistry(*m_root);
    // Changes that cancel out (a key hidden and put back) leave the file as it is; the identity check catches a
    // file removed or replaced behind the lock file's back.
    if (m_onDisk == std::make_pair(TextHash(text), text.size()) && CurrentIdentity() == m_loaded)
      m_bytes = text.size();
    else
      WriteTextLocked(text);
  }
  m_bDirty = false;
  if (m_hiveLock >= 0) close(m_hiveLock);
  m_hiveLock = -1;
}

}  // namespace kestu
