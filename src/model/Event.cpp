/*
 * Implements deep copying of events with their data blocks, and takes their memory from the shared
 * event pool, singly or in runs through EventBatch.
 */
#include "model/Event.h"
#include "model/EventPool.h"
#include <algorithm>
#include <cstring>

Event::Event(const Event& other) : EventBase(other), UndoObject(other), measure(other.measure), tick(other.tick)
{
    // The new event starts with no block and length 0; SetData then gives it a block of its own,
    // so the two events never share one.
    SetData(other.Data());
}

Event& Event::operator=(const Event& other)
{
    if (this != &other) {
        EventBase::operator=(other);
        measure = other.measure;
        tick = other.tick;
        SetData(other.Data());
    }
    return *this;
}

std::unique_ptr<UndoObject> Event::Clone() const { return std::make_unique<Event>(*this); }

void Event::SetData(std::span<const uint8_t> bytes)
{
    if (bytes.empty()) {
        data.reset();
        dataLength = 0;
        return;
    }
    // Copy first: bytes may point into the current block.
    auto block = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(block.get(), bytes.data(), bytes.size());
    data = std::move(block);
    dataLength = static_cast<int32_t>(bytes.size());
}

void Event::AllocateData(int32_t newLength)
{
    if (newLength <= 0) {
        data.reset();
        dataLength = 0;
        return;
    }
    // make_unique zero-fills the array; the old block's content is not carried over.
    data = std::make_unique<uint8_t[]>(static_cast<size_t>(newLength));
    dataLength = newLength;
}

void* Event::operator new(size_t size) { return EventPool::Allocate(size); }

void Event::operator delete(void* pointer, size_t size) noexcept { EventPool::Free(pointer, size); }

EventBatch::~EventBatch()
{
    // The unused blocks are the top of the run; from the top down they become
    // the pool's fresh blocks again.
    std::reverse(blocks + next, blocks + filled);
    EventPool::FreeBlocks(blocks + next, filled - next);
}

// Called only when every block held has been used, so overwriting the array loses none. Runs grow
// 8, 16, 32 and so on up to 256, the array's size.
void EventBatch::Refill()
{
    filled = EventPool::AllocateBlocks(blocks, run);
    next = 0;
    run = std::min(run * 2, RunLength);
}
