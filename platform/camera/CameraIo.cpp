#include "platform/camera/CameraIo.h"

#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"
#include "platform/sys/Library.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace kestu {
namespace {

std::string ResolvedFolder(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return std::string();
  return buf;
}

CameraIo* Load() {
  HMODULE module = LoadLibrary(u"kestuCameraIo.dll");
  if (!module) {
    KLOG("camera", "the camera module is not beside the program (error %lu)", static_cast<unsigned long>(GetLastError()));
    return nullptr;
  }
  // LoadLibrary would also take a copy from the system's folders; this module belongs to the program's build.
  const std::string path = LoadedLibraryPath(module);
  if (path.substr(0, path.rfind('/')) != ResolvedFolder(ExecutableFolder())) {
    KLOG("camera", "a camera module outside the program's folder is not used: %s", path.c_str());
    FreeLibrary(module);
    return nullptr;
  }
  auto entry = reinterpret_cast<CameraIoEntry>(GetProcAddress(module, kCameraIoEntry));
  CameraIo* io = entry ? entry() : nullptr;
  if (!io) {
    KLOG("camera", "%s has no camera entry", path.c_str());
    FreeLibrary(module);
    return nullptr;
  }
  KLOG("camera", "camera module %s loaded", path.c_str());
  return io;
}

std::once_flag g_loadOnce;
CameraIo* g_io = nullptr;          // set once, under g_loadOnce
std::atomic<bool> g_loaded{false};  // g_loadOnce has run

// The background load, joined at exit so that the process never ends while the loader runs constructors.
struct Loader {
  std::mutex lock;     // guards thread
  std::thread thread;  // the background load, once started
  ~Loader() {
    if (thread.joinable()) thread.join();
  }
};

Loader& BackgroundLoader() {
  static Loader loader;
  return loader;
}

}  // namespace

CameraIo* LoadCameraIo() {
  std::call_once(g_loadOnce, [] {
    g_io = Load();
    g_loaded = true;
  });
  return g_io;
}

bool CameraIoLoaded() {
  if (g_loaded) return true;
  Loader& loader = BackgroundLoader();
  std::lock_guard<std::mutex> guard(loader.lock);
  if (!loader.thread.joinable()) loader.thread = std::thread([] { LoadCameraIo(); });
  return false;
}

}  // namespace kestu
