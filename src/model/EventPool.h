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
// Blocks for count Event objects under one take of the lock, for code that
// creates many events in a row. Fills blocks[0..n) and returns n, at least 1
// (fewer than count only when the system has no more memory; std::bad_alloc
// when it has none at all).
size_t AllocateBlocks(void** blocks, size_t count);
// Give back count Event blocks (null entries are skipped) under one take of
// the lock; the objects in them must have been destroyed.
void FreeBlocks(void* const* blocks, size_t count) noexcept;
// Bytes currently held from the system for events (blocks in use and cached).
size_t ReservedBytes();
// Number of events currently allocated.
size_t LiveCount();
} // namespace EventPool
