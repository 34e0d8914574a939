#pragma once
#include <cstddef>
#include <cstdint>

// Storage for Event objects. Songs hold millions of small events, each owned
// through a pointer, so they are carved out of large blocks instead of one heap
// allocation each (which would add the allocator's per-chunk overhead).
// Thread-safe: the MIDI input thread creates events for a recording take.
namespace EventPool {
void* Allocate(size_t size);
void Free(void* pointer, size_t size) noexcept;
// Bytes currently held from the system for events (blocks in use and cached).
size_t ReservedBytes();
// Number of events currently allocated.
size_t LiveCount();
}
