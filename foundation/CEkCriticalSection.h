#pragma once
// The lock of the user interface: re-entrant on the thread that holds it, so a handler that sends a
// message to another frame, or pumps messages while it waits, takes it again without blocking.

#include <mutex>

class CEkCriticalSection {
 public:
  CEkCriticalSection() = default;
  CEkCriticalSection(const CEkCriticalSection&) = delete;
  CEkCriticalSection& operator=(const CEkCriticalSection&) = delete;

  void Enter();
  void Leave();

 private:
  std::recursive_mutex m_mutex;  // held by at most one thread, any number of times
};
