#pragma once
#include "model/EventBase.h"
#include "model/Position.h"
#include "model/UndoObject.h"
#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>
#include <span>

// One event: the fixed record, its cached position and its owned data block.
// Copies are deep: every copy of an event gets its own copy of the block.
class Event final : public EventBase, public UndoObject {
public:
    // Cached Position of time; written by EventList::Normalize, stale between a
    // change of time and the next Normalize.
    uint16_t measure = 0;
    int32_t tick = 0;
    // Length of the data block in bytes (the block may be null with length 0).
    int32_t dataLength = 0;
    std::unique_ptr<uint8_t[]> data;

    Event() = default;
    explicit Event(const EventBase& base) : EventBase(base) {}
    Event(uint8_t kind, uint8_t number, uint32_t time, uint16_t gate, uint16_t value)
        : EventBase(kind, number, time, gate, value)
    {}
    Event(const Event& other);
    Event& operator=(const Event& other);
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;
    ~Event() override = default;

    std::unique_ptr<UndoObject> Clone() const override;
    int32_t TypeId() const override { return UndoTypeId::Event; }
    std::unique_ptr<Event> Copy() const { return std::make_unique<Event>(*this); }

    Position GetPosition() const { return Position(measure, tick); }
    void SetPosition(const Position& position)
    {
        measure = position.measure;
        tick = position.tick;
    }

    // Replace the data block with a copy of bytes (an empty span frees it).
    void SetData(std::span<const uint8_t> bytes);
    // A block of length bytes, zero-filled (length <= 0 frees it).
    void AllocateData(int32_t length);
    std::span<const uint8_t> Data() const
    {
        return data ? std::span<const uint8_t>(data.get(), static_cast<size_t>(dataLength))
                    : std::span<const uint8_t>();
    }

    // Events are allocated from a pool of fixed-size blocks (the list stores
    // pointers, and songs hold millions of events).
    static void* operator new(size_t size);
    static void operator delete(void* pointer, size_t size) noexcept;
};

// New events made in pool blocks taken a run at a time, so code that creates
// many events in a row (the file readers) takes the pool's lock once per run
// rather than once per event. The events are ordinary ones: delete (or a
// unique_ptr) frees each. Blocks still unused when the batch is destroyed go
// back to the pool. A batch belongs to one thread.
class EventBatch {
public:
    static constexpr size_t RunLength = 256;
    // The first run is short and each refill doubles it: a batch that makes a
    // few events (the end marks of a new song's empty tracks) takes a few
    // blocks, not a whole run it gives back unused.
    static constexpr size_t FirstRunLength = 8;

    EventBatch() = default;
    EventBatch(const EventBatch&) = delete;
    EventBatch& operator=(const EventBatch&) = delete;
    ~EventBatch();

    Event* Make(uint8_t kind, uint8_t number, uint32_t time, uint16_t gate, uint16_t value)
    {
        if (next == filled)
            Refill();
        Event* event = ::new (blocks[next]) Event(kind, number, time, gate, value);
        ++next;
        return event;
    }
    Event* Make(const EventBase& base) { return Make(base.kind, base.number, base.time, base.gate, base.value); }

private:
    void Refill();

    void* blocks[RunLength];
    size_t next = 0;
    size_t filled = 0;
    size_t run = FirstRunLength;
};
