#pragma once

// QCoreApplication::postEvent hands an event made on one thread to the user
// interface thread through Qt's event queue lock. libQt6Core is not built for
// ThreadSanitizer, so that lock is invisible to it and every read of a posted
// event would look like a race with the thread that made it. These two calls
// tell the sanitizer about the hand-over; in other builds they are nothing.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
inline void ReleaseToEventQueue(const void* event) { __tsan_release(const_cast<void*>(event)); }
inline void AcquireFromEventQueue(const void* event) { __tsan_acquire(const_cast<void*>(event)); }
#else
inline void ReleaseToEventQueue(const void*) {}
inline void AcquireFromEventQueue(const void*) {}
#endif
