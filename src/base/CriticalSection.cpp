/*
 * Locks a recursive mutex, trying first without waiting, so that only a Lock that has to block is
 * counted for Contended.
 */
#include "base/CriticalSection.h"

bool CriticalSection::Lock(int32_t)
{
    if (mutex.try_lock())
        return true;
    waiting.fetch_add(1, std::memory_order_acq_rel);
    mutex.lock();
    waiting.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

void CriticalSection::Unlock() { mutex.unlock(); }

bool CriticalSection::TryLock() { return mutex.try_lock(); }
