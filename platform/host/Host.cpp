/*
 * Picks the SDL or the headless host from the configuration and turns SIGTERM into a close
 * request. Any type but headless takes the SDL path; if SDL then fails, DisplayAvailable reports
 * it, while StartHost falls back to headless. The signal handler and its reader thread share one
 * pipe, which stays open until the process ends.
 */
#include "platform/host/Host.h"

#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"
#include "platform/host/Compositor.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/PngWriter.h"
#include "platform/host/SdlHost.h"
#include "platform/win/Input.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

namespace kestu {
namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminate(int) {
  char byte = 1;
  // Only write() is safe here; a thread turns the byte into a close request.
  [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &byte, 1);
}

void WatchTermination() {
  // The pipe exists before the handler is installed, so the handler has a valid descriptor to
  // write to. A second call finds it open and returns.
  if (g_signalPipe[0] >= 0 || pipe2(g_signalPipe, O_CLOEXEC) != 0) return;
  std::thread([] {
    char byte;
    while (read(g_signalPipe[0], &byte, 1) > 0) InputClose();
  }).detach();
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  // A read interrupted by the signal resumes instead of failing with EINTR, which would end the
  // thread's loop.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

bool DisplayAvailable() {
  if (PlatformConfigString("host", "type", "sdl") == "headless") return true;
  std::string why;
  if (SdlHost::DisplayReachable(&why)) return true;
  std::fprintf(stderr, "kestu: no usable display (%s); [host] type = headless in platform.ini runs without one\n",
               why.c_str());
  return false;
}

void SetDisplayEnvironment() {
  if (PlatformConfigString("host", "type", "sdl") != "headless") SdlHost::SetEnvironment();
}

void StartHost() {
  std::string type = PlatformConfigString("host", "type", "sdl");
  std::unique_ptr<HostBackend> host;
  if (type != "headless") {
    host = SdlHost::Open();
    if (!host) KLOG("host", "no display; running headless");
  }
  if (!host) host = std::make_unique<HeadlessHost>();
  InstallHostBackend(std::move(host));
  // Last, so a close request from SIGTERM finds a host installed.
  WatchTermination();
}

bool SaveScreenPng(const std::string& path) {
  Compositor& c = Compositor::Get();
  c.Update(nullptr);
  return WritePng(path, c.Screen());
}

}  // namespace kestu
