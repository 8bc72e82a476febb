/*
 * Lets a window in one process be found and driven from another through files in a common folder.
 * StartRemoteWindows binds a datagram socket named after the process id and runs Listen on its own
 * thread; PublishLocalWindows writes the matching list file, but only while that socket is open.
 * FindRemoteWindow reads the lists of other processes and records a match in g_proxies under a new
 * local handle. RemoteRequest turns that handle back into a process and remote handle and sends
 * one Packet, which Handle carries out on the far side.
 */
#include "platform/win/RemoteWindows.h"

#include "platform/base/Log.h"
#include "platform/base/LayerFolders.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/RegularFile.h"
#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace kestu {
namespace {

constexpr std::uint32_t kMagic = 0x6B775731;  // "kwW1"

// One request on the wire; both ends are processes of this program on the same machine.
struct Packet {
  // Sent as raw bytes, so both ends must agree on field order and padding. Listen drops a datagram
  // that is shorter or has another first field, and RemoteRequest fills the fields by position.
  std::uint32_t m_magic;    // kMagic
  std::int32_t m_op;        // RemoteOp
  std::uint64_t m_hWnd;     // the window's handle value in the receiving process
  std::uint32_t m_message;  // for Post
  std::uint64_t m_wParam;   // for Post; the show command for Show
  std::int64_t m_lParam;    // for Post
};

struct Proxy {
  int m_pid;                // the process that owns the window
  std::uint64_t m_remote;   // the window's handle value there
};

std::mutex g_lock;  // guards everything below
std::map<HWND, Proxy> g_proxies;
std::string g_folder;
int g_socket = -1;
std::thread g_listener;
bool g_started = false;
std::atomic<bool> g_anyProxy{false};  // set once FindWindow has made a proxy

// The runtime folder's private check matters here: another user's folder could intercept the socket.
std::string Folder() { return RuntimeFolder() + "/kestu-windows"; }

std::string SocketPath(const std::string& folder, int pid) { return folder + "/" + std::to_string(pid) + ".sock"; }
std::string ListPath(const std::string& folder, int pid) { return folder + "/" + std::to_string(pid) + ".list"; }

// Names may hold any character; the list file escapes the separators.
std::string Escape(std::u16string_view text) {
  std::string out;
  for (char c : WideToUtf8(text)) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      // Room for the percent sign, two hex digits and the terminator: a tab becomes %09 and a
      // percent sign %25.
      char buf[4];
      std::snprintf(buf, sizeof(buf), "%%%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after the percent sign, so a cut-off escape at the end is kept as it
    // stands. The bytes are joined first and decoded together, because one UTF-8 character may
    // span several of them.
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return Utf8ToWide(out);
}

// Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but may
// not be signalled. Ids of zero or less are turned away first because kill would take them as
// process groups.
bool ProcessAlive(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

void Handle(const Packet& p) {
  HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(p.m_hWnd));
  switch (static_cast<RemoteOp>(p.m_op)) {
    case RemoteOp::Post:
      PostMessage(h, p.m_message, static_cast<WPARAM>(p.m_wParam), static_cast<LPARAM>(p.m_lParam));
      break;
    case RemoteOp::Show: {
      int command = static_cast<int>(p.m_wParam);
      // This runs on the listener thread, so calls that change window state are queued instead of
      // made here. The lambda copies its values because the packet may be gone by the time it
      // runs.
      MessageQueue::Get().PostCall([h, command] { ShowWindow(h, command); });
      break;
    }
    case RemoteOp::Foreground:
      MessageQueue::Get().PostCall([h] { SetForegroundWindow(h); });
      break;
    case RemoteOp::Focus:
      MessageQueue::Get().PostCall([h] { SetFocus(h); });
      break;
  }
}

void Listen(int fd) {
  for (;;) {
    Packet p;
    ssize_t n = recv(fd, &p, sizeof(p), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the socket was shut down
    if (n == static_cast<ssize_t>(sizeof(p)) && p.m_magic == kMagic) Handle(p);
  }
}

void RemoveFilesOf(const std::string& folder, int pid) {
  unlink(SocketPath(folder, pid).c_str());
  unlink(ListPath(folder, pid).c_str());
}

}  // namespace

void StartRemoteWindows() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_started) return;
  // Set before anything can fail, so a failed start is not tried again.
  g_started = true;
  g_folder = Folder();
  std::string parent = g_folder.substr(0, g_folder.rfind('/'));
  mkdir(parent.c_str(), 0700);
  mkdir(g_folder.c_str(), 0700);
  std::string path = SocketPath(g_folder, getpid());
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof(addr.sun_path)) {
    KLOG("win", "socket path too long: %s", path.c_str());
    return;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // bind fails if the name exists, as it does when an earlier process with the same id left its
  // socket file behind.
  unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    KLOG("win", "cannot listen on %s: %s", path.c_str(), std::strerror(errno));
    if (fd >= 0) close(fd);
    return;
  }
  chmod(path.c_str(), 0600);
  g_socket = fd;
  g_listener = std::thread(Listen, fd);
  // Registered after g_listener was constructed, so it runs before that object's destructor, which
  // would end the program if the thread were still joinable.
  std::atexit(StopRemoteWindows);
}

void StopRemoteWindows() {
  std::thread listener;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_socket >= 0) shutdown(g_socket, SHUT_RDWR);
    // Moved out under the lock but joined without it, so a packet still being handled can finish
    // even if it needs g_lock. The socket is closed only after the join, when the listener no
    // longer reads from it.
    listener = std::move(g_listener);
  }
  if (listener.joinable()) listener.join();
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_socket >= 0) close(g_socket);
  g_socket = -1;
  if (g_started) RemoveFilesOf(g_folder, getpid());
}

void PublishLocalWindows() {
  // Each window gives one line of hex handle, class and title, parted by tabs. Handle 0x1A with
  // class Main and title Notes is written as 1a, Main, Notes.
  std::ostringstream list;
  for (WindowRecord* w : WindowTable::Get().ZOrder())
    if (!w->m_bTaskbar && !w->m_bDestroying)
      list << std::hex << reinterpret_cast<std::uintptr_t>(w->m_hWnd) << '\t' << Escape(w->m_pClass->m_name) << '\t'
           << Escape(w->m_title) << '\n';
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_socket < 0) return;
  // Written beside and renamed, so a reader never sees half a list; it lives only as long as this process.
  ReplaceFileWith(ListPath(g_folder, getpid()), list.str(), false);
}

HWND FindRemoteWindow(LPCWSTR className, LPCWSTR windowName) {
  std::string folder = Folder();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return nullptr;
  // Ids are gathered first, so the folder is closed before files in it are removed. atoi stops at
  // the dot: 4321.list gives 4321.
  std::vector<int> pids;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".list") == 0) pids.push_back(std::atoi(name.c_str()));
  }
  closedir(dir);
  for (int pid : pids) {
    if (pid == getpid()) continue;
    if (!ProcessAlive(pid)) {
      RemoveFilesOf(folder, pid);  // left behind by a process that died
      continue;
    }
    std::istringstream in(ReadRegularFile(ListPath(folder, pid), 4u << 20).value_or(std::string()));
    std::string line;
    while (std::getline(in, line)) {
      size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
      if (t1 == std::string::npos || t2 == std::string::npos) continue;
      if (className && !EqualsNoCaseAZ(Unescape(line.substr(t1 + 1, t2 - t1 - 1)), className)) continue;
      if (windowName && !EqualsNoCaseAZ(Unescape(line.substr(t2 + 1)), windowName)) continue;
      std::uint64_t remote = std::strtoull(line.substr(0, t1).c_str(), nullptr, 16);
      std::lock_guard<std::mutex> lock(g_lock);
      // The same remote window keeps one local handle, so the results of repeated lookups compare
      // equal.
      for (const auto& [h, p] : g_proxies)
        if (p.m_pid == pid && p.m_remote == remote) return h;
      HWND proxy = NewWindowHandle();
      g_proxies[proxy] = {pid, remote};
      g_anyProxy.store(true, std::memory_order_release);
      return proxy;
    }
  }
  return nullptr;
}

bool IsRemoteWindow(HWND hWnd) {
  // Most processes never look up a foreign window; their posts skip the lock.
  if (!hWnd || !g_anyProxy.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  return g_proxies.count(hWnd) != 0;
}

bool RemoteWindowAlive(HWND hWnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_proxies.find(hWnd);
  return it != g_proxies.end() && ProcessAlive(it->second.m_pid);
}

BOOL RemoteRequest(HWND hWnd, RemoteOp op, UINT message, WPARAM wParam, LPARAM lParam) {
  Proxy proxy;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_proxies.find(hWnd);
    if (it == g_proxies.end()) return FALSE;
    proxy = it->second;
  }
  std::string path = SocketPath(Folder(), proxy.m_pid);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof(addr.sun_path)) return FALSE;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return FALSE;
  // The parameters travel as plain numbers, so an address in them means nothing to the receiver.
  // TRUE says only that the packet was queued, not that it was acted on.
  Packet p{kMagic, static_cast<std::int32_t>(op), proxy.m_remote, message, static_cast<std::uint64_t>(wParam),
           static_cast<std::int64_t>(lParam)};
  // Never blocks: a dead peer refuses at once, a stuck one with a full queue loses the request.
  ssize_t sent = sendto(fd, &p, sizeof(p), MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  close(fd);
  return sent == static_cast<ssize_t>(sizeof(p)) ? TRUE : FALSE;
}

}  // namespace kestu
