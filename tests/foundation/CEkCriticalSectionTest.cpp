#include "foundation/CEkCriticalSection.h"
#include "foundation/CEkScopedLock.h"
#include "foundation/FoundationGlobals.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each step takes the lock twice, as a handler that sends a message to another frame does; a lock that is
// not re-entrant hangs here, one that does not exclude loses increments.
void Count(CEkCriticalSection& lock, long& counter, int steps) {
  for (int i = 0; i < steps; ++i) {
    CEkScopedLock outer(lock);
    CEkScopedLock inner(lock);
    long seen = counter;
    counter = seen + 1;
  }
}

TEST(CEkCriticalSection, ReentrantAndExclusive) {
  long counter = 0;
  constexpr int kSteps = 200000;
  std::thread other([&] { Count(g_uiLock, counter, kSteps); });
  Count(g_uiLock, counter, kSteps);
  other.join();
  EXPECT_EQ(counter, 2L * kSteps);
}

}  // namespace
