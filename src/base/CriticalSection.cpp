#include "base/CriticalSection.h"

bool CriticalSection::Lock(int32_t)
{
    mutex.lock();
    return true;
}

void CriticalSection::Unlock() { mutex.unlock(); }

bool CriticalSection::TryLock() { return mutex.try_lock(); }
