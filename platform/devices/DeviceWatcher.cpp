/*
 * Turns mount table changes and udev USB events into WM_DEVICECHANGE messages, using one
 * background thread. The first registration starts the thread; removing the last one signals an
 * eventfd and joins it. In between, the thread sleeps in poll, compares the drive letters with the
 * mask it carries from the previous look, fetches a lasting broadcast record and posts it to the
 * registered windows. The registrations are shared between the callers' threads and the watcher
 * under m_lock, which must be free during the join. The exported functions at the end check their
 * arguments and turn failures into last-error codes.
 */
#include "platform/devices/DeviceWatcher.h"

#include "platform/base/LastError.h"
#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/WideText.h"
#include "platform/devices/DeviceBroadcasts.h"
#include "platform/sys/Drives.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace kestu {
namespace {

constexpr const char* kKernelMountTable = "/proc/self/mountinfo";

std::string MountTablePath() { return PlatformConfigString("drives", "mount_table", kKernelMountTable); }

// What the watcher waits on for the mount table: the kernel's table signals a change by itself; a plain file
// is watched through its folder, so that a file written anew or renamed into place is seen too.
struct MountTableWatch {
  int fd = -1;            // the file to poll, or the inotify descriptor
  bool inotify = false;   // fd is an inotify descriptor
  std::string name;       // with inotify: the table's name within its folder

  explicit MountTableWatch(const std::string& path) {
    if (path.rfind("/proc/", 0) == 0) {
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      return;
    }
    const size_t slash = path.rfind('/');
    // "/tmp/a/mounts" splits into "/tmp/a" and "mounts", "/mounts" into "/" and "mounts", and a
    // bare "mounts" is looked for in ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify = true;
    // IN_CLOSE_WRITE reports a rewrite once the writer closes the file, not at each partial write;
    // the move events cover a rename into or out of place. If the watch fails, fd becomes -1,
    // which poll ignores, and the thread carries on without table events.
    if (fd >= 0 && inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) < 0) {
      close(fd);
      fd = -1;
    }
  }
  ~MountTableWatch() {
    if (fd >= 0) close(fd);
  }
  // The kernel flags a changed mount table as an exceptional condition, while inotify has ordinary
  // data to read.
  short Events() const { return inotify ? POLLIN : POLLPRI; }

  // After poll reported the descriptor: whether the table itself changed (events on other files of the
  // folder are read and dropped).
  bool TableChanged() {
    if (!inotify) return true;
    bool changed = false;
    // Events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      // The descriptor does not block, so the loop ends when the queue is empty. Events left
      // unread would make the next poll return at once.
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len && name == event->name) changed = true;
        // Records vary in length: len counts the name with its padding, and is 0 when there is no
        // name.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return changed;
  }
};

// udev's USB device events, when udev is there (containers and tests often have none).
struct UsbWatch {
  udev* context = nullptr;
  udev_monitor* monitor = nullptr;

  UsbWatch() {
    context = udev_new();
    if (!context) return;
    monitor = udev_monitor_new_from_netlink(context, "udev");
    // Without the filter or the receiving socket the monitor is of no use, so each failure ends
    // with a null monitor. The context stays until the destructor.
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
      if (monitor) udev_monitor_unref(monitor);
      monitor = nullptr;
    }
  }
  ~UsbWatch() {
    if (monitor) udev_monitor_unref(monitor);
    if (context) udev_unref(context);
  }
  // With -1 poll skips the entry and leaves its revents at 0, so Run never touches a null monitor.
  int Fd() const { return monitor ? udev_monitor_get_fd(monitor) : -1; }
};

std::string Attribute(udev_device* device, const char* name) {
  const char* value = udev_device_get_sysattr_value(device, name);
  return value ? value : "";
}

// "\\?\USB#VID_05E3&PID_0505#serial#{A5DCBF10-...}", the interface path a USB device is known by.
std::u16string UsbInterfaceName(udev_device* device) {
  const char* vendor = udev_device_get_property_value(device, "ID_VENDOR_ID");
  const char* product = udev_device_get_property_value(device, "ID_MODEL_ID");
  const char* serial = udev_device_get_property_value(device, "ID_SERIAL_SHORT");
  // The event's own properties come first because the sysfs attributes may be gone by the time a
  // removal is handled. Without a serial the kernel's device name, such as "1-4", tells devices
  // apart.
  std::string vid = vendor ? vendor : Attribute(device, "idVendor");
  std::string pid = product ? product : Attribute(device, "idProduct");
  std::string instance = serial ? serial : (udev_device_get_sysname(device) ? udev_device_get_sysname(device) : "");
  for (std::string* text : {&vid, &pid})
    for (char& c : *text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u"\\\\?\\USB#VID_" + Utf8ToWide(vid) + u"&PID_" + Utf8ToWide(pid) + u"#" + Utf8ToWide(instance) + u"#" +
         GuidText(GUID_DEVINTERFACE_USB_DEVICE);
}

std::u16string DiskInterfaceName(int letter) {
  return u"\\\\?\\STORAGE#Volume#" + std::u16string(1, static_cast<char16_t>(u'A' + letter)) + u"#" +
         GuidText(GUID_DEVINTERFACE_DISK);
}

}  // namespace

CDeviceWatcher& CDeviceWatcher::Instance() {
  static CDeviceWatcher watcher;
  return watcher;
}

CDeviceWatcher::~CDeviceWatcher() {
  std::unique_lock<std::mutex> lock(m_lock);
  // StopLocked gives up the lock while it joins; with the list already empty, a last event finds
  // no window to post to.
  m_registrations.clear();
  StopLocked(lock);
}

HDEVNOTIFY CDeviceWatcher::Register(HWND hWnd, const GUID* classGuid) {
  std::unique_lock<std::mutex> lock(m_lock);
  // Counting starts at 1, so no early handle equals the null that signals failure.
  auto handle = reinterpret_cast<HDEVNOTIFY>(m_nextHandle++);
  m_registrations[handle] = {hWnd, classGuid ? *classGuid : GUID_NULL, classGuid == nullptr};
  if (!m_thread.joinable()) StartLocked();
  return handle;
}

bool CDeviceWatcher::Unregister(HDEVNOTIFY handle) {
  std::unique_lock<std::mutex> lock(m_lock);
  if (!m_registrations.erase(handle)) return false;
  // The last removal waits for the watcher thread to end before it returns.
  if (m_registrations.empty()) StopLocked(lock);
  return true;
}

void CDeviceWatcher::StartLocked() {
  m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Without the eventfd the thread could not be told to stop, so none is started. The registration
  // stays, and the next Register tries again.
  if (m_stopFd < 0) return;
  // The letters are taken here, before the thread starts, so that a change right after registration is seen.
  const DWORD drives = GetLogicalDrives();
  // The descriptor is passed by value because StopLocked resets m_stopFd while the thread may
  // still be polling it.
  m_thread = std::thread(&CDeviceWatcher::Run, this, m_stopFd, drives);
}

void CDeviceWatcher::StopLocked(std::unique_lock<std::mutex>& lock) {
  if (!m_thread.joinable()) return;
  // An eventfd takes a 64-bit value. Nobody reads it back, so it stays readable and stops the
  // thread even if that has not reached poll yet.
  const uint64_t one = 1;
  (void)!write(m_stopFd, &one, sizeof one);
  // Thread and descriptor move into locals before the lock is released. A Register that comes in
  // during the join then sees no running thread and starts a new one with its own eventfd.
  std::thread thread = std::move(m_thread);
  const int stopFd = m_stopFd;
  m_stopFd = -1;
  // The watcher takes the lock to post; it must be free while the thread ends.
  lock.unlock();
  thread.join();
  lock.lock();
  // Closed only after the join, since until then the thread may be polling this number, which the
  // system could hand out again.
  close(stopFd);
}

void CDeviceWatcher::Run(int stopFd, DWORD drives) {
  MountTableWatch table(MountTablePath());
  UsbWatch usb;
  // A table rewritten between the first look and the start of the watch would be missed; look once more.
  drives = PostDriveChanges(drives);
  for (;;) {
    pollfd fds[3] = {{stopFd, POLLIN, 0}, {table.fd, table.Events(), 0}, {usb.Fd(), POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      KLOG("devices", "device watcher stops: poll failed (%s)", std::strerror(errno));
      return;
    }
    // The stop signal is looked at first, so changes that arrive together with it are not posted.
    if (fds[0].revents) return;
    if (fds[1].revents && table.TableChanged()) drives = PostDriveChanges(drives);
    if (fds[2].revents) {
      // One event is taken per round; if more are queued, poll returns immediately for the next.
      if (udev_device* device = udev_monitor_receive_device(usb.monitor)) {
        const char* action = udev_device_get_action(device);
        // Other udev actions, such as "bind" or "change", are ignored. Only "add" and "remove" get
        // past this test, so the first letter is enough to tell them apart.
        if (action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0)) {
          const WPARAM event = action[0] == 'a' ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
          PostInterface(event, GUID_DEVINTERFACE_USB_DEVICE, UsbInterfaceName(device));
        }
        // The action and property strings belong to the device, so it is released after the name
        // has been built.
        udev_device_unref(device);
      }
    }
  }
}

// With before 0x0C (C: and D:) and now 0x14 (C: and E:), bit 3 reports D: removed and bit 4
// reports E: arrived. The returned mask must be the next call's before, or changes would be
// repeated or lost.
DWORD CDeviceWatcher::PostDriveChanges(DWORD before) {
  const DWORD now = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    const DWORD bit = 1u << letter;
    if ((before & bit) && !(now & bit)) {
      KLOG("devices", "%c: removed", 'A' + letter);
      PostVolume(DBT_DEVICEREMOVECOMPLETE, bit);
      PostInterface(DBT_DEVICEREMOVECOMPLETE, GUID_DEVINTERFACE_DISK, DiskInterfaceName(letter));
    } else if (!(before & bit) && (now & bit)) {
      KLOG("devices", "%c: arrived", 'A' + letter);
      // Arrival mirrors removal: the disk interface is announced before its volume.
      PostInterface(DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_DISK, DiskInterfaceName(letter));
      PostVolume(DBT_DEVICEARRIVAL, bit);
    }
  }
  return now;
}

void CDeviceWatcher::PostInterface(WPARAM event, const GUID& classGuid, const std::u16string& name) {
  // The record is fetched before m_lock is taken, so the record table's lock and this one are
  // never held together.
  const DEV_BROADCAST_DEVICEINTERFACE* record = InterfaceBroadcast(classGuid, name);
  std::lock_guard<std::mutex> lock(m_lock);
  // A window with several matching registrations gets one message for each, unlike in PostVolume.
  for (const auto& [handle, r] : m_registrations)
    if (r.anyClass || r.classGuid == classGuid)
      PostMessage(r.hWnd, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record));
}

void CDeviceWatcher::PostVolume(WPARAM event, DWORD unitMask) {
  const DEV_BROADCAST_VOLUME* record = VolumeBroadcast(unitMask);
  std::lock_guard<std::mutex> lock(m_lock);
  // Volumes are told to every registered window, whatever class it asked for.
  std::vector<HWND> told;
  for (const auto& [handle, r] : m_registrations) {
    // A window registered for several classes still hears of each volume change once.
    if (std::find(told.begin(), told.end(), r.hWnd) != told.end()) continue;
    told.push_back(r.hWnd);
    PostMessage(r.hWnd, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record));
  }
}

}  // namespace kestu

HDEVNOTIFY RegisterDeviceNotification(HANDLE recipient, void* filter, DWORD flags) {
  const auto* hdr = static_cast<const DEV_BROADCAST_HDR*>(filter);
  const bool allClasses = (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0;
  // The record must reach at least to dbcc_name, so that the class GUID read below lies within it;
  // the name itself is not needed.
  const bool badFilter = !hdr || hdr->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
                         hdr->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE, dbcc_name);
  // With the all-classes flag the filter is not used and may be null. Flag bits other than that
  // one are refused.
  if (!IsWindow(static_cast<HWND>(recipient)) || (flags & ~DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0 ||
      (!allClasses && badFilter)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const GUID* classGuid = allClasses ? nullptr : &static_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(filter)->dbcc_classguid;
  return kestu::CDeviceWatcher::Instance().Register(static_cast<HWND>(recipient), classGuid);
}

// A handle works once: unregistering it again fails with ERROR_INVALID_HANDLE, as an unknown one
// does.
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle) {
  if (!kestu::CDeviceWatcher::Instance().Unregister(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
