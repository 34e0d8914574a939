#include "model/EventPool.h"
#include "model/Event.h"
#include <algorithm>
#include <cstdint>
#include <atomic>
#include <mutex>
#include <thread>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define VARDEL_EVENT_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARDEL_EVENT_POOL_DISABLED 1
#endif
#endif

namespace {

// Events live in 2 MiB slabs aligned to their size, so the slab of an event is
// found by masking its address. A slab hands out fresh blocks from its end
// pointer first and reuses freed blocks through an intrusive free list; an empty
// slab goes back to the system unless it is the only one left. Untouched pages
// of a slab cost no memory. Every slab but the first asks for huge pages: a
// song of many events then takes one page fault per slab instead of one per
// 4 KiB (the faults were a quarter of a large import's time), while the first
// slab keeps a small song's memory to the pages it touches.
constexpr size_t SlabSize = size_t {2} << 20;
constexpr size_t BlockSize = sizeof(Event);

// The free blocks of a slab form a list of runs: count adjacent free blocks
// starting at this one. Blocks freed next to the first run join it, so a list
// freed in one go comes back as a few long runs that are handed out in address
// order, rather than as one block per link (a chain of dependent loads).
struct FreeBlock {
    FreeBlock* next;
    size_t count;
};
static_assert(sizeof(FreeBlock) <= sizeof(Event));

struct Slab {
    Slab* previous; // in the list of slabs with room
    Slab* next;
    FreeBlock* freeList;
    uint8_t* fresh; // first never-used block
    size_t live;
    bool listed;
    bool idle; // emptied by Free and kept as the one spare slab
};

constexpr size_t FirstBlockOffset = (sizeof(Slab) + alignof(Event) - 1) / alignof(Event) * alignof(Event);
constexpr size_t BlocksPerSlab = (SlabSize - FirstBlockOffset) / BlockSize;

// A short test-and-set lock: the critical sections are a few pointer moves, and
// an uncontended acquire/release is cheaper than a mutex on this hot path.
class SpinLock {
public:
    void lock()
    {
        for (int spins = 0; flag.test_and_set(std::memory_order_acquire); ++spins) {
            if (spins > 64)
                std::this_thread::yield();
        }
    }
    void unlock() { flag.clear(std::memory_order_release); }

private:
    std::atomic_flag flag = ATOMIC_FLAG_INIT;
};

struct Pool {
    SpinLock mutex;
    Slab* withRoom = nullptr; // slabs that can hand out a block
    size_t slabCount = 0;
    size_t emptySlabs = 0; // at most one empty slab is kept, so a list that shrinks and
                           // grows across a slab boundary does not map and unmap each time
    size_t liveCount = 0;
};

Pool& ThePool()
{
    static Pool* pool = new Pool(); // never destroyed: events may outlive static destruction order
    return *pool;
}

uint8_t* SlabEnd(Slab* slab) { return reinterpret_cast<uint8_t*>(slab) + FirstBlockOffset + BlocksPerSlab * BlockSize; }

void Link(Pool& pool, Slab* slab)
{
    slab->previous = nullptr;
    slab->next = pool.withRoom;
    if (pool.withRoom)
        pool.withRoom->previous = slab;
    pool.withRoom = slab;
    slab->listed = true;
}

void Unlink(Pool& pool, Slab* slab)
{
    if (slab->previous)
        slab->previous->next = slab->next;
    else
        pool.withRoom = slab->next;
    if (slab->next)
        slab->next->previous = slab->previous;
    slab->previous = slab->next = nullptr;
    slab->listed = false;
}

Slab* NewSlab(bool hugePages)
{
    // Map twice the size and trim to an aligned slab.
    void* mapped = mmap(nullptr, 2 * SlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + SlabSize - 1) & ~(SlabSize - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const uintptr_t tail = aligned + SlabSize;
    const uintptr_t mappedEnd = start + 2 * SlabSize;
    if (mappedEnd > tail)
        munmap(reinterpret_cast<void*>(tail), mappedEnd - tail);
#ifdef MADV_HUGEPAGE
    // Only a hint: where huge pages are off the slab simply keeps small pages.
    if (hugePages)
        madvise(reinterpret_cast<void*>(aligned), SlabSize, MADV_HUGEPAGE);
#else
    (void)hugePages;
#endif
    Slab* slab = reinterpret_cast<Slab*>(aligned);
    slab->previous = slab->next = nullptr;
    slab->freeList = nullptr;
    slab->fresh = reinterpret_cast<uint8_t*>(aligned) + FirstBlockOffset;
    slab->live = 0;
    slab->listed = false;
    slab->idle = false;
    return slab;
}

bool HasRoom(const Slab* slab) { return slab->freeList || slab->fresh < SlabEnd(const_cast<Slab*>(slab)); }

// Up to count blocks into blocks[]: freed blocks of the first slab with room,
// then its fresh ones, slab after slab. Returns how many were taken; throws
// std::bad_alloc only when not a single block could be had.
[[maybe_unused]] size_t TakeLocked(Pool& pool, void** blocks, size_t count)
{
    size_t taken = 0;
    while (taken < count) {
        Slab* slab = pool.withRoom;
        if (!slab) {
            try {
                slab = NewSlab(pool.slabCount > 0);
            } catch (const std::bad_alloc&) {
                if (taken == 0)
                    throw;
                break;
            }
            ++pool.slabCount;
            Link(pool, slab);
        }
        if (slab->idle) {
            slab->idle = false;
            --pool.emptySlabs;
        }
        const size_t before = taken;
        while (taken < count && slab->freeList) {
            FreeBlock* run = slab->freeList;
            FreeBlock* const next = run->next;
            const size_t runLength = run->count;
            const size_t used = std::min(runLength, count - taken);
            uint8_t* const first = reinterpret_cast<uint8_t*>(run);
            for (size_t i = 0; i < used; ++i)
                blocks[taken++] = first + i * BlockSize;
            slab->freeList
                = used < runLength ? ::new (first + used * BlockSize) FreeBlock {next, runLength - used} : next;
        }
        uint8_t* fresh = slab->fresh;
        const size_t fromFresh = std::min(static_cast<size_t>(SlabEnd(slab) - fresh) / BlockSize, count - taken);
        for (size_t i = 0; i < fromFresh; ++i) {
            blocks[taken++] = fresh;
            fresh += BlockSize;
        }
        slab->fresh = fresh;
        slab->live += taken - before;
        pool.liveCount += taken - before;
        if (!HasRoom(slab))
            Unlink(pool, slab);
    }
    return taken;
}

[[maybe_unused]] void FreeLocked(Pool& pool, void* pointer)
{
    Slab* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(pointer) & ~(SlabSize - 1));
    if (static_cast<uint8_t*>(pointer) + BlockSize == slab->fresh) {
        // The block just below the fresh ones becomes fresh again: blocks freed
        // from the top down are handed out again in address order, not through
        // the free list (whose chase is a chain of dependent loads).
        slab->fresh -= BlockSize;
    } else {
        uint8_t* const block = static_cast<uint8_t*>(pointer);
        FreeBlock* const run = slab->freeList;
        uint8_t* const runStart = reinterpret_cast<uint8_t*>(run);
        if (run && block + BlockSize == runStart) {
            // Just below the first run: the run now starts here.
            slab->freeList = ::new (block) FreeBlock {run->next, run->count + 1};
        } else if (run && block == runStart + run->count * BlockSize) {
            ++run->count; // just above its last block
        } else {
            slab->freeList = ::new (block) FreeBlock {run, 1};
        }
    }
    --slab->live;
    --pool.liveCount;
    if (slab->live == 0) {
        if (pool.emptySlabs > 0) {
            if (slab->listed)
                Unlink(pool, slab);
            --pool.slabCount;
            munmap(slab, SlabSize);
            return;
        }
        // The kept slab starts over from its first block, so it hands out
        // blocks in address order again rather than by chasing a free list
        // that runs all over it.
        slab->freeList = nullptr;
        slab->fresh = reinterpret_cast<uint8_t*>(slab) + FirstBlockOffset;
        slab->idle = true;
        ++pool.emptySlabs;
    }
    if (!slab->listed)
        Link(pool, slab);
}

} // namespace

namespace EventPool {

void* Allocate(size_t size)
{
#ifdef VARDEL_EVENT_POOL_DISABLED
    return ::operator new(size);
#else
    if (size != BlockSize)
        return ::operator new(size);
    Pool& pool = ThePool();
    std::lock_guard<SpinLock> lock(pool.mutex);
    void* block = nullptr;
    TakeLocked(pool, &block, 1);
    return block;
#endif
}

size_t AllocateBlocks(void** blocks, size_t count)
{
    if (count == 0)
        return 0;
#ifdef VARDEL_EVENT_POOL_DISABLED
    size_t made = 0;
    try {
        for (; made < count; ++made)
            blocks[made] = ::operator new(BlockSize);
    } catch (const std::bad_alloc&) {
        if (made == 0)
            throw;
    }
    return made;
#else
    Pool& pool = ThePool();
    std::lock_guard<SpinLock> lock(pool.mutex);
    return TakeLocked(pool, blocks, count);
#endif
}

void Free(void* pointer, size_t size) noexcept
{
    if (!pointer)
        return;
#ifdef VARDEL_EVENT_POOL_DISABLED
    ::operator delete(pointer, size);
#else
    if (size != BlockSize) {
        ::operator delete(pointer, size);
        return;
    }
    Pool& pool = ThePool();
    std::lock_guard<SpinLock> lock(pool.mutex);
    FreeLocked(pool, pointer);
#endif
}

void FreeBlocks(void* const* blocks, size_t count) noexcept
{
#ifdef VARDEL_EVENT_POOL_DISABLED
    for (size_t i = 0; i < count; ++i) {
        if (blocks[i])
            ::operator delete(blocks[i], BlockSize);
    }
#else
    if (count == 0)
        return;
    Pool& pool = ThePool();
    std::lock_guard<SpinLock> lock(pool.mutex);
    for (size_t i = 0; i < count; ++i) {
        if (blocks[i])
            FreeLocked(pool, blocks[i]);
    }
#endif
}

size_t ReservedBytes()
{
    Pool& pool = ThePool();
    std::lock_guard<SpinLock> lock(pool.mutex);
    return pool.slabCount * SlabSize;
}

size_t LiveCount()
{
    Pool& pool = ThePool();
    std::lock_guard<SpinLock> lock(pool.mutex);
    return pool.liveCount;
}

} // namespace EventPool
