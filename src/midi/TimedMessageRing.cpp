/*
 * Passes timed messages through a byte ring using two counters that only grow; masked with size -
 * 1 they give offsets, and head - tail is the space in use. TryPush copies a record and then
 * publishes it through head. Peek exposes the oldest record in place, and Pop frees it through
 * tail, so each Pop needs a successful Peek before it.
 */
#include "midi/TimedMessageRing.h"
#include <bit>
#include <cstring>

TimedMessageRing::TimedMessageRing(size_t capacity)
    : size(std::bit_ceil(capacity < 256 ? size_t {256} : capacity)), storage(new uint8_t[size]())
{}

bool TimedMessageRing::TryPush(int64_t due, const uint8_t* bytes, uint32_t length)
{
    const size_t need = RecordSize(length);
    const uint64_t at = head.load(std::memory_order_relaxed);
    const size_t offset = static_cast<size_t>(at & (size - 1));
    const size_t contiguous = size - offset;
    // In a 256-byte ring at offset 240, a 20-byte message needs 48 bytes but only 16 are
    // contiguous, so it takes 64 and starts at 0.
    const size_t total = need <= contiguous ? need : need + contiguous;
    // Capping a record at half the ring keeps need plus the skipped end below size, so it fits an
    // empty ring at whatever offset.
    if (need > MaxMessage() + HeaderSize || size - (at - tail.load(std::memory_order_acquire)) < total)
        return false;
    size_t where = offset;
    if (need > contiguous) {
        std::memcpy(storage.get() + offset + 8, &WrapMark, sizeof WrapMark);
        where = 0;
    }
    std::memcpy(storage.get() + where, &due, sizeof due);
    std::memcpy(storage.get() + where + 8, &length, sizeof length);
    std::memcpy(storage.get() + where + HeaderSize, bytes, length);
    // Release order makes the copied bytes, and a wrap mark with its record, visible before the
    // new head.
    head.store(at + total, std::memory_order_release);
    return true;
}

bool TimedMessageRing::Peek(Message& message)
{
    uint64_t at = tail.load(std::memory_order_relaxed);
    const uint64_t end = head.load(std::memory_order_acquire);
    while (at != end) {
        const size_t offset = static_cast<size_t>(at & (size - 1));
        uint32_t length;
        std::memcpy(&length, storage.get() + offset + 8, sizeof length);
        if (length == WrapMark) {
            at += size - offset;
            continue;
        }
        std::memcpy(&message.due, storage.get() + offset, sizeof message.due);
        message.length = length;
        message.bytes = storage.get() + offset + HeaderSize;
        peeked = at;
        if (at != tail.load(std::memory_order_relaxed))
            tail.store(at, std::memory_order_release); // past the wrap mark
        return true;
    }
    return false;
}

void TimedMessageRing::Pop()
{
    const size_t offset = static_cast<size_t>(peeked & (size - 1));
    uint32_t length;
    std::memcpy(&length, storage.get() + offset + 8, sizeof length);
    tail.store(peeked + RecordSize(length), std::memory_order_release);
}

void TimedMessageRing::Clear() { tail.store(head.load(std::memory_order_acquire), std::memory_order_release); }
