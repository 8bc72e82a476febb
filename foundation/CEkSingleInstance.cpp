/*
 * Detects an earlier instance from the error left by creating a named mutex, whose handle stays
 * open until destruction.
 */
#include "foundation/CEkSingleInstance.h"

#include "platform/sys/KernelObject.h"
#include "platform/sys/NamedMutex.h"

// m_hMutex is declared first and so initialised first; GetLastError must follow CreateMutex
// directly, because an existing mutex still yields a valid handle.
CEkSingleInstance::CEkSingleInstance(const WCHAR* name)
    : m_hMutex(CreateMutex(nullptr, FALSE, name)), m_dwCreateError(GetLastError()) {}

CEkSingleInstance::~CEkSingleInstance() {
  if (m_hMutex) CloseHandle(m_hMutex);
}

bool CEkSingleInstance::IsAlreadyRunning() const { return m_dwCreateError == ERROR_ALREADY_EXISTS; }
