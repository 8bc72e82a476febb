/*
 * Fills a SYSTEMTIME with the local date and time. The source is the system clock or, in manual
 * mode, a configured start time plus the milliseconds the manual clock has counted. Both paths
 * reduce to whole seconds and a millisecond remainder, so one localtime_r conversion serves both.
 */
#include "platform/base/LocalTime.h"

#include "platform/base/Clock.h"
#include "platform/base/PlatformConfig.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

namespace {

// "YYYY-MM-DD HH:MM:SS" as local time; 2026-01-01 12:00:00 when missing or malformed.
time_t ManualStart() {
  std::string text = kestu::PlatformConfigString("clock", "local_start", "2026-01-01 12:00:00");
  tm t{};
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                  &t.tm_sec) != 6) {
    t = tm{};
    t.tm_year = 2026, t.tm_mon = 1, t.tm_mday = 1, t.tm_hour = 12;
  }
  // A tm counts years from 1900 and months from 0, so 2026-01 becomes 126 and 0. The fallback
  // above is in calendar form because it passes through here too.
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  // A negative value makes mktime work out whether daylight saving applies on that date.
  t.tm_isdst = -1;
  return mktime(&t);
}

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  time_t seconds;
  long millis;
  if (kestu::ClockIsManual()) {
    ULONGLONG now = kestu::ClockNowMs();
    seconds = ManualStart() + static_cast<time_t>(now / 1000);
    millis = static_cast<long>(now % 1000);
  } else {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    seconds = tv.tv_sec;
    millis = tv.tv_usec / 1000;
  }
  tm local{};
  localtime_r(&seconds, &local);
  time->wYear = static_cast<WORD>(local.tm_year + 1900);
  time->wMonth = static_cast<WORD>(local.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time->wDay = static_cast<WORD>(local.tm_mday);
  time->wHour = static_cast<WORD>(local.tm_hour);
  time->wMinute = static_cast<WORD>(local.tm_min);
  time->wSecond = static_cast<WORD>(local.tm_sec);
  time->wMilliseconds = static_cast<WORD>(millis);
}
