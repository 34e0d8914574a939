#pragma once
#include <cstdint>

// The abstract lock every guarded object of the system derives from.
class LockObjectBase {
public:
    virtual ~LockObjectBase() = default;
    // timeoutMs -1 waits without limit; true when the lock is held.
    virtual bool Lock(int32_t timeoutMs = -1) = 0;
    virtual void Unlock() = 0;
};
