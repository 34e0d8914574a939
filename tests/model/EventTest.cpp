/*
 * Checks the byte layout and limits of the base record, the deep copying of an Event with its data
 * block, and the block accounting when several threads allocate at once. Copies are tested by
 * changing the original afterwards.
 */
#include "model/Event.h"
#include "model/EventPool.h"
#include <array>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(EventBaseTest, RecordIsPackedLittleEndian)
{
    // The ten bytes are kind, 155 as 0x9B, four bytes of time, then two each for the last two
    // fields, low byte first: 0xABCD is stored as CD AB.
    EventBase base(EVENT_CC, 155, 0x12345678u, 0xABCD, 0x0102);
    std::array<uint8_t, 10> bytes {};
    base.WriteTo(bytes);
    const std::array<uint8_t, 10> expected {0x82, 0x9B, 0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB, 0x02, 0x01};
    EXPECT_EQ(bytes, expected);

    EventBase read;
    read.ReadFrom(bytes);
    EXPECT_EQ(read, base);
}

TEST(EventBaseTest, ShortBufferIsRefused)
{
    // One byte short of the record, so both directions must throw.
    std::array<uint8_t, 9> small {};
    EventBase base;
    EXPECT_THROW(base.WriteTo(small), std::out_of_range);
    EXPECT_THROW(base.ReadFrom(small), std::out_of_range);
}

TEST(EventBaseTest, KindRanges)
{
    EXPECT_TRUE(IsNoteKind(0));
    EXPECT_TRUE(IsNoteKind(127));
    EXPECT_FALSE(IsNoteKind(EVENT_REST));
    // 0xBF and 0xE0 lie just outside the range with a data block, and 0xDF is its last kind.
    EXPECT_FALSE(HasDataBlock(0xBF));
    EXPECT_TRUE(HasDataBlock(EVENT_EXCLUSIVE));
    EXPECT_TRUE(HasDataBlock(EVENT_PLUGIN));
    EXPECT_TRUE(HasDataBlock(0xDF));
    EXPECT_FALSE(HasDataBlock(0xE0));
    EXPECT_FALSE(HasDataBlock(EVENT_END));
}

TEST(EventTest, CopiesAreDeep)
{
    Event original(EVENT_EXCLUSIVE, 0, 100, 1, 2);
    const uint8_t message[] = {0xF0, 0x43, 0x10, 0x4C, 0xF7};
    original.SetData(message);
    original.SetPosition(Position(3, 20));

    std::unique_ptr<UndoObject> clone = original.Clone();
    ASSERT_EQ(clone->TypeId(), UndoTypeId::Event);
    auto* copy = dynamic_cast<Event*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // Compares only the base fields, so the position and the data block get their own checks.
    EXPECT_EQ(static_cast<const EventBase&>(*copy), static_cast<const EventBase&>(original));
    EXPECT_EQ(copy->GetPosition(), Position(3, 20));
    ASSERT_EQ(copy->dataLength, 5);
    EXPECT_NE(copy->data.get(), original.data.get());
    EXPECT_TRUE(std::equal(copy->Data().begin(), copy->Data().end(), message));

    // A shared block would show this write in the copy as well.
    original.data[1] = 0x41;
    EXPECT_EQ(copy->data[1], 0x43);

    Event assigned;
    assigned = original;
    EXPECT_NE(assigned.data.get(), original.data.get());
    EXPECT_EQ(assigned.data[1], 0x41);
}

TEST(EventTest, SetDataFromItsOwnBlockAndEmpty)
{
    Event event(EVENT_TEXT, 0, 0, 0, 0);
    // Twelve characters and the terminating zero make 13 bytes.
    const uint8_t text[] = "Text Message";
    event.SetData(text);
    EXPECT_EQ(event.dataLength, 13);
    // The source lies inside the block being replaced, so it must be copied before that block is
    // released. 13 - 5 leaves 8 bytes.
    event.SetData(event.Data().subspan(5)); // "Message\0"
    EXPECT_EQ(event.dataLength, 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(event.data.get()), "Message");
    // Empty input drops the block, leaving a null pointer and not a zero-length allocation.
    event.SetData({});
    EXPECT_EQ(event.data, nullptr);
    EXPECT_EQ(event.dataLength, 0);
}

TEST(EventTest, IsCompactInMemory)
{
    // A song may hold millions of events: the object is 40 bytes (vtable,
    // 12 bytes of base fields, cached position, data block).
    EXPECT_LE(sizeof(Event), 40u);
}

TEST(EventPoolTest, ReusesAndReleasesBlocksAcrossThreads)
{
    const size_t before = EventPool::LiveCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::vector<std::unique_ptr<Event>> events;
            // The gate carries the thread number, so a block given to two threads would show a
            // foreign value in the check below.
            for (int i = 0; i < 50000; ++i)
                events.push_back(std::make_unique<Event>(static_cast<uint8_t>(i & 0x7F), 0, i, t, 0));
            for (int i = 0; i < 50000; ++i)
                ASSERT_EQ(events[static_cast<size_t>(i)]->gate, t);
            // Frees the blocks on the thread that allocated them, before it ends.
            events.clear();
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Read only after all threads are joined, when no allocation is still under way.
    EXPECT_EQ(EventPool::LiveCount(), before);
}

} // namespace
