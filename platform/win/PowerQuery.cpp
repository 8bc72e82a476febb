#include "platform/win/Power.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowInternal.h"
#include "platform/win/WindowTable.h"

#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool g_denied = false;          // the last query was refused (UI thread)
int g_inhibitFd = -1;           // logind sleep inhibitor held while refused; -1 when none (UI thread)
ULONGLONG g_nextQuery = 0;      // when the loop asks next (UI thread)
ULONGLONG g_nextLogindTry = 0;  // logind unreachable: do not try again before this time

// A "block" inhibitor for sleep; logind keeps it until the descriptor is closed.
int TakeSleepInhibitor() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return -1;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int fd = -1;
  if (sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                         "Inhibit", &error, &reply, "ssss", "sleep", "kestu Cam", "A file is open", "block") >= 0) {
    int received = -1;
    if (sd_bus_message_read(reply, "h", &received) >= 0 && received >= 0) fd = fcntl(received, F_DUPFD_CLOEXEC, 3);
  } else {
    KLOG("win", "no sleep inhibitor: %s", error.message ? error.message : "logind unreachable");
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_flush_close_unref(bus);
  return fd;
}

void UpdateInhibitor(bool denied) {
  if (!denied && g_inhibitFd >= 0) {
    close(g_inhibitFd);
    g_inhibitFd = -1;
  }
  ULONGLONG now = kestu::ClockNowMs();
  if (denied && g_inhibitFd < 0 && now >= g_nextLogindTry) {
    g_inhibitFd = TakeSleepInhibitor();
    if (g_inhibitFd < 0) g_nextLogindTry = now + 60000;
  }
}

long QueryInterval() {
  // Automatic queries would add messages to every test on the manual clock; tests ask through QuerySuspend.
  return kestu::PlatformConfigInt("power", "query_interval_ms", kestu::ClockIsManual() ? 0 : 1000);
}

}  // namespace

namespace kestu {

bool QuerySuspend() {
  bool denied = false;
  std::vector<HWND> asked;
  for (WindowRecord* w : WindowTable::Get().All())
    if (!w->m_bTaskbar && !w->m_bDestroying && w->m_bCreated) asked.push_back(w->m_hWnd);
  // A procedure may destroy windows while it answers; SendMessage skips the ones that are gone.
  for (HWND h : asked)
    if (SendMessage(h, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0) == BROADCAST_QUERY_DENY) denied = true;
  if (denied != g_denied) KLOG("win", "suspend %s", denied ? "refused" : "allowed");
  g_denied = denied;
  UpdateInhibitor(denied);
  return denied;
}

bool SuspendDenied() { return g_denied; }

void PowerTick(ULONGLONG now) {
  long interval = QueryInterval();
  if (interval <= 0 || now < g_nextQuery) return;
  // On whole multiples of the interval of the clock, where the frames' idle timers tick too: one wake-up a
  // second for both while nothing changes.
  const auto step = static_cast<ULONGLONG>(interval);
  g_nextQuery = (now / step + 1) * step;
  if (!WindowTable::Get().All().empty()) QuerySuspend();
}

std::optional<ULONGLONG> NextPowerTick() {
  if (QueryInterval() <= 0 || WindowTable::Get().All().empty()) return std::nullopt;
  return g_nextQuery;
}

}  // namespace kestu
