#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// A lock-free ring of timed MIDI messages between one producer (the senders of
// a port, serialized by the output's lock) and one consumer (the JACK process
// callback). Each record holds the message's due time and its bytes; records
// are laid out whole (a record that would cross the end leaves a wrap mark and
// starts again at the beginning), so the consumer reads every message in
// place. Storage is allocated once; pushing and popping never allocate.
class TimedMessageRing {
public:
    struct Message {
        int64_t due;
        const uint8_t* bytes;
        uint32_t length;
    };

    // capacity: bytes of storage, rounded up to a power of two.
    explicit TimedMessageRing(size_t capacity);

    // The longest message that fits an empty ring.
    size_t MaxMessage() const { return size / 2 - HeaderSize; }
    // Producer: false (and nothing written) when the ring has no room now.
    bool TryPush(int64_t due, const uint8_t* bytes, uint32_t length);
    // Consumer: the oldest message, or false when the ring is empty.
    bool Peek(Message& message);
    // Consumer: removes the message Peek returned.
    void Pop();
    // Consumer: forgets everything (the port is gone).
    void Clear();
    bool Empty() const { return head.load(std::memory_order_acquire) == tail.load(std::memory_order_relaxed); }

private:
    static constexpr size_t HeaderSize = 16; // due (8 bytes), length (4), padding
    static constexpr uint32_t WrapMark = 0xFFFFFFFFu;
    static size_t RecordSize(uint32_t length) { return (HeaderSize + length + 15) & ~size_t {15}; }

    size_t size;
    std::unique_ptr<uint8_t[]> storage;
    // Written by the producer only; read by the consumer.
    alignas(64) std::atomic<uint64_t> head {0};
    // Written by the consumer only; read by the producer.
    alignas(64) std::atomic<uint64_t> tail {0};
    // The consumer's position of the record Peek returned.
    uint64_t peeked = 0;
};
