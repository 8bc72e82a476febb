/*
 * Locks and unlocks a recursive mutex; each Enter needs its own Leave on the same thread.
 */
#include "foundation/CEkCriticalSection.h"

void CEkCriticalSection::Enter() { m_mutex.lock(); }

void CEkCriticalSection::Leave() { m_mutex.unlock(); }
