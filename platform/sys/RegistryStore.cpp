#include "platform/sys/RegistryStore.h"

#include "platform/base/LastError.h"
#include "platform/base/Log.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace kestu {
namespace {

bool ReadWhole(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool WriteWhole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

void MakeFolders(const std::string& folder) {
  for (size_t at = 1; at != std::string::npos; at = folder.find('/', at + 1))
    mkdir(folder.substr(0, at).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
}

// Holds the hive's lock file for one change; other processes wait their turn.
class CHiveLock {
 public:
  explicit CHiveLock(const std::string& file) {
    m_fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0)
      while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~CHiveLock() {
    if (m_fd >= 0) close(m_fd);
  }

 private:
  int m_fd;  // the lock file; -1 when the folder is not writable (then only this process writes)
};

}  // namespace

CRegistryStore::CRegistryStore(std::string file) : m_file(std::move(file)) {}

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

void CRegistryStore::RemoveStaleTempFilesLocked() {
  std::string folder = FolderOf(m_file);
  std::string prefix = m_file.substr(folder.size() + 1) + ".tmp-";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(entry->d_name + prefix.size(), &end, 10);
    // A writer that died mid-way left it; a live writer's file is still in use.
    if (pid > 0 && *end == 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      unlink((folder + "/" + entry->d_name).c_str());
  }
  closedir(dir);
}

void CRegistryStore::LoadFromFile() {
  RemoveStaleTempFilesLocked();
  Identity id = CurrentIdentity();
  std::string text;
  m_root = std::make_unique<RegKey>();
  if (id.exists) {
    // A file that cannot be read is moved aside too, so the next write does not replace it unseen.
    bool read = ReadWhole(m_file, text);
    if (auto parsed = read ? ParseRegistry(text) : std::nullopt) {
      m_root = std::move(*parsed);
    } else {
      MoveAsideLocked(!read ? "unreadable" : text.empty() ? "empty" : "damaged");
      id = CurrentIdentity();
    }
  }
  m_loaded = id;
  EnsureBaseKeysLocked();
}

void CRegistryStore::RefreshLocked() {
  if (!m_root || !(CurrentIdentity() == m_loaded)) LoadFromFile();
}

bool CRegistryStore::SaveToFile() {
  std::string folder = FolderOf(m_file);
  MakeFolders(folder);
  std::string temp = m_file + ".tmp-" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    KLOG("registry", "cannot write %s: %s", temp.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = WriteWhole(fd, SerializeRegistry(*m_root)) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), m_file.c_str()) != 0) {
    KLOG("registry", "cannot replace %s: %s", m_file.c_str(), std::strerror(errno));
    unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  m_loaded = CurrentIdentity();
  return true;
}

void CRegistryStore::Read(const std::function<void(const RegKey& root)>& reader) {
  std::lock_guard<std::mutex> lock(m_lock);
  RefreshLocked();
  reader(*m_root);
}

LONG CRegistryStore::Modify(const std::function<LONG(RegKey& root, bool* changed)>& writer) {
  std::lock_guard<std::mutex> lock(m_lock);
  MakeFolders(FolderOf(m_file));
  CHiveLock hive(m_file);
  RefreshLocked();
  bool changed = false;
  LONG result = writer(*m_root, &changed);
  // A store that cannot be written keeps working in memory for this run; the failure is logged.
  if (result == ERROR_SUCCESS && changed) SaveToFile();
  return result;
}

}  // namespace kestu
