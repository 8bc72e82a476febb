#pragma once
// The thread behind device notifications. It runs while at least one window is registered: it waits on the
// mount table (the kernel's, which signals each change, or a file a test rewrites, watched by inotify), on
// udev's USB events and on its own stop signal, and posts WM_DEVICECHANGE to the registered windows.

#include "platform/devices/DeviceNotification.h"

#include <map>
#include <mutex>
#include <thread>

namespace kestu {

class CDeviceWatcher {
 public:
  static CDeviceWatcher& Instance();
  ~CDeviceWatcher();

  HDEVNOTIFY Register(HWND hWnd, const GUID* classGuid);  // null class: every class
  bool Unregister(HDEVNOTIFY handle);

 private:
  struct Registration {
    HWND hWnd;        // the window told
    GUID classGuid;   // its interface class
    bool anyClass;    // registered for every class
  };

  void StartLocked();
  void StopLocked(std::unique_lock<std::mutex>& lock);
  void Run(int stopFd, DWORD drives);
  // Compares the drive letters with the last look and posts what changed.
  DWORD PostDriveChanges(DWORD before);
  void PostInterface(WPARAM event, const GUID& classGuid, const std::u16string& name);
  void PostVolume(WPARAM event, DWORD unitMask);

  std::mutex m_lock;                                   // guards everything below
  std::map<HDEVNOTIFY, Registration> m_registrations;  // by handle
  uintptr_t m_nextHandle = 1;                          // handles are small numbers, never reused
  std::thread m_thread;                                // the watcher; runs while there are registrations
  int m_stopFd = -1;                                   // eventfd that ends the watcher's wait
};

}  // namespace kestu
