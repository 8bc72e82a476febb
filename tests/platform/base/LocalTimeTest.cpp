/*
 * GetLocalTime is checked as a configured start plus the time on the manual clock, including a
 * start that cannot be parsed and a null pointer.
 */
#include "platform/base/Clock.h"
#include "platform/base/LocalTime.h"
#include "platform/base/PlatformConfig.h"

#include <gtest/gtest.h>

namespace kestu {
namespace {

TEST(LocalTime, FollowsTheManualClockFromAConfiguredStart) {
  PlatformConfigOverride("clock", "local_start", "2026-12-31 23:59:58");
  ClockUseManual(0);
  SYSTEMTIME t{};
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2026);
  EXPECT_EQ(t.wMonth, 12);
  EXPECT_EQ(t.wDay, 31);
  EXPECT_EQ(t.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(t.wHour, 23);
  EXPECT_EQ(t.wSecond, 58);
  // 23:59:58 plus 2500 ms is 00:00:00.500 on 1 January, so the carry runs from the milliseconds up
  // to the year.
  Sleep(2500);  // into the new year
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2027);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wSecond, 0);
  EXPECT_EQ(t.wMilliseconds, 500);
  PlatformConfigOverride("clock", "local_start", "not a time");
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2026);  // the default start
  GetLocalTime(nullptr);
  PlatformConfigOverride("clock", "local_start", "");
  ClockUseManual();
}

}  // namespace
}  // namespace kestu
