#include "platform/host/X11Connection.h"

#include <dlfcn.h>

#include <atomic>

namespace kestu {
namespace {

using IoErrorHandler = int (*)(void*);
using IoErrorExitHandler = void (*)(void*, void*);

std::atomic<void (*)()> g_onLost{nullptr};
std::atomic<bool> g_lost{false};

int OnIoError(void*) {
  if (!g_lost.exchange(true))
    if (auto onLost = g_onLost.load()) onLost();
  return 0;
}

// Returning from here is what lets Xlib return to its caller instead of ending the process.
void OnIoErrorExit(void*, void*) {}

}  // namespace

bool WatchX11Connection(void* display, void (*onLost)()) {
  // SDL loads Xlib itself; RTLD_NOLOAD never loads a second copy.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib || !display) return false;
  auto setHandler = reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  auto setExitHandler =
      reinterpret_cast<void (*)(void*, IoErrorExitHandler, void*)>(dlsym(xlib, "XSetIOErrorExitHandler"));
  g_onLost = onLost;
  if (setHandler) setHandler(OnIoError);
  if (setExitHandler) setExitHandler(display, OnIoErrorExit, nullptr);
  // The process keeps the library loaded; this only drops the reference taken above.
  dlclose(xlib);
  return setHandler && setExitHandler;
}

}  // namespace kestu
