#pragma once
// The wall-clock date and time in the local time zone. On the manual clock (tests) it is a fixed start time,
// [clock] local_start in platform.ini, moved on by the manual clock, so names made from it are predictable.

#include "platform/base/Types.h"

struct SYSTEMTIME {
  WORD wYear;          // e.g. 2026
  WORD wMonth;         // 1 to 12
  WORD wDayOfWeek;     // 0 Sunday to 6 Saturday
  WORD wDay;           // 1 to 31
  WORD wHour;          // 0 to 23
  WORD wMinute;        // 0 to 59
  WORD wSecond;        // 0 to 59
  WORD wMilliseconds;  // 0 to 999
};

void GetLocalTime(SYSTEMTIME* time);
