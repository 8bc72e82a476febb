#pragma once
// Holds a CEkCriticalSection for the lifetime of the object: every window handler takes g_uiLock this way.

#include "foundation/CEkCriticalSection.h"

class CEkScopedLock {
 public:
  explicit CEkScopedLock(CEkCriticalSection& lock) : m_pLock(&lock) { m_pLock->Enter(); }
  ~CEkScopedLock() { m_pLock->Leave(); }
  CEkScopedLock(const CEkScopedLock&) = delete;
  CEkScopedLock& operator=(const CEkScopedLock&) = delete;

 private:
  CEkCriticalSection* m_pLock;  // the section entered by the constructor; not owned
};
