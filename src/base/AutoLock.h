#pragma once
#include "base/LockObjectBase.h"

// Holds a lock for the extent of a scope; a null object holds nothing.
// Every locked region is written with it, so an exception releases the lock.
class AutoLock {
public:
    explicit AutoLock(LockObjectBase* object) : object(object), locked(object ? object->Lock(-1) : false) {}
    explicit AutoLock(LockObjectBase& object) : AutoLock(&object) {}
    ~AutoLock()
    {
        if (locked) {
            object->Unlock();
            locked = false;
        }
    }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

    bool IsLocked() const { return locked; }

private:
    LockObjectBase* object;
    bool locked;
};
