#include "platform/sys/Library.h"

#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/TextCompare.h"
#include "platform/base/TrustedPath.h"
#include "platform/base/WideText.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>


#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestu {
namespace {

struct LoadedLibrary {
  std::string path;  // the file it came from
  int count = 0;     // LoadLibrary calls not yet matched by FreeLibrary
};

std::mutex g_libLock;  // guards g_loaded
std::map<void*, LoadedLibrary> g_loaded;  // dlopen handle -> facts

// Trusted folders in search order: the program's own, then the system's. Deliberately fixed: no current
// folder, no environment variable, nothing the caller passes.
std::vector<std::string> TrustedFolders() {
  std::vector<std::string> folders{ExecutableFolder()};
#if defined(__x86_64__)
  folders.push_back("/usr/lib/x86_64-linux-gnu");
  folders.push_back("/lib/x86_64-linux-gnu");
#elif defined(__aarch64__)
  folders.push_back("/usr/lib/aarch64-linux-gnu");
  folders.push_back("/lib/aarch64-linux-gnu");
#endif
  folders.push_back("/usr/local/lib");
  folders.push_back("/usr/lib");
  folders.push_back("/lib");
  return folders;
}

// "Atom_Control.dll" -> "libatom_control.so" (folded); none for names with a path or a foreign ending.
std::optional<std::string> SharedObjectName(std::u16string_view name) {
  if (name.empty() || name.find_first_of(u"\\/:") != std::u16string_view::npos) return std::nullopt;
  std::string base = WideToUtf8(name);
  if (base.size() > 4 && EqualsNoCaseAZ(std::string_view(base).substr(base.size() - 4), ".dll")) base.resize(base.size() - 4);
  else if (base.find('.') != std::string::npos) return std::nullopt;
  if (base.empty() || base == "." || base == "..") return std::nullopt;
  return FoldedAZ(std::string_view("lib" + base + ".so"));
}

std::optional<std::string> Locate(const std::string& wanted) {
  for (const auto& folder : TrustedFolders()) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) continue;
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir)) {
      if (EqualsNoCaseAZ(std::string_view(entry->d_name), wanted)) {
        std::string path = folder + "/" + entry->d_name;
        TrustJudgement judged = JudgeTrustedFile(path);
        if (judged.file) {
          found = judged.file;
          break;
        }
        // Someone else could have planted it: the caller sees only "not found", so the log says why.
        if (!judged.why.empty()) KLOG("media", "LoadLibrary refuses %s: %s", path.c_str(), judged.why.c_str());
      }
    }
    closedir(dir);
    if (found) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TrustedLibraryPath(const std::string& path) { return JudgeTrustedFile(path).file; }

std::string LoadedLibraryPath(HMODULE module) {
  std::lock_guard<std::mutex> lock(g_libLock);
  auto it = g_loaded.find(module);
  return it == g_loaded.end() ? std::string() : it->second.path;
}

}  // namespace kestu

HMODULE LoadLibrary(LPCWSTR name) {
  auto wanted = name ? kestu::SharedObjectName(name) : std::nullopt;
  auto path = wanted ? kestu::Locate(*wanted) : std::nullopt;
  if (!path) {
    SetLastError(name ? ERROR_MOD_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    KLOG("media", "LoadLibrary cannot load %s: %s", path->c_str(), dlerror());
    SetLastError(193);  // ERROR_BAD_EXE_FORMAT: found but not loadable
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(kestu::g_libLock);
  auto& entry = kestu::g_loaded[handle];
  entry.path = *path;
  ++entry.count;
  return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  {
    std::lock_guard<std::mutex> lock(kestu::g_libLock);
    if (!module || !kestu::g_loaded.count(module)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  // Lookup by ordinal (a small integer in place of the name) has no meaning for shared objects.
  if (!name || reinterpret_cast<std::uintptr_t>(name) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = dlsym(module, name);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  {
    std::lock_guard<std::mutex> lock(kestu::g_libLock);
    auto it = module ? kestu::g_loaded.find(module) : kestu::g_loaded.end();
    if (it == kestu::g_loaded.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (--it->second.count == 0) kestu::g_loaded.erase(it);
  }
  dlclose(module);
  return TRUE;
}
