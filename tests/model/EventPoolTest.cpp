/*
 * Stresses the storage that Event objects are allocated from. Events are made, freed in a chosen
 * order and made again, through both EventBatch and plain new; addresses and times then show
 * whether a block was handed out twice or a live event was overwritten. The live count must return
 * to where it started.
 */
#include "model/Event.h"
#include "model/EventPool.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// More events than one slab holds, so runs of free blocks end at slab edges.
constexpr size_t EventCount = 130000;

// The caller owns the returned events and must delete each one; they outlive the batch that made
// them. Each time is firstTime plus the index, which serves as a tag for spotting overwritten
// contents.
std::vector<Event*> MakeEvents(size_t n, uint32_t firstTime)
{
    std::vector<Event*> events;
    events.reserve(n);
    EventBatch batch;
    for (size_t i = 0; i < n; ++i)
        events.push_back(batch.Make(static_cast<uint8_t>(i & 0x7F), 0, firstTime + static_cast<uint32_t>(i), 0, 0));
    return events;
}

// Blocks freed in any order are handed out again exactly once each: a new
// event never lands on a live one, and the live events keep their contents.
TEST(EventPool, FreedBlocksComeBackOnceWhateverTheOrderOfFreeing)
{
    struct Case {
        const char* name;
        std::function<std::vector<size_t>()> toFree; // indices into the made events
    };
    auto all = [] {
        std::vector<size_t> indices(EventCount);
        for (size_t i = 0; i < EventCount; ++i)
            indices[i] = i;
        return indices;
    };
    const Case cases[] = {
        {"all, first to last", all},
        {"all, last to first",
            [&] {
                auto indices = all();
                std::reverse(indices.begin(), indices.end());
                return indices;
            }},
        {"every other, first to last",
            [] {
                std::vector<size_t> indices;
                for (size_t i = 0; i < EventCount; i += 2)
                    indices.push_back(i);
                return indices;
            }},
        {"the middle third, last to first, then pairs swapped",
            [] {
                std::vector<size_t> indices;
                // The decrement sits in the test, so the body sees 86665 down to 43333.
                for (size_t i = 2 * EventCount / 3; i-- > EventCount / 3;)
                    indices.push_back(i);
                // The count here is odd, 43333, so the bound leaves the last index unpaired
                // instead of reading past the end.
                for (size_t i = 0; i + 1 < indices.size(); i += 2)
                    std::swap(indices[i], indices[i + 1]);
                return indices;
            }},
        {"half of them at random",
            [&] {
                auto indices = all();
                // The fixed seed makes the order repeatable from run to run.
                std::shuffle(indices.begin(), indices.end(), std::mt19937(7));
                indices.resize(EventCount / 2);
                return indices;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Other events may be alive already, so the test compares with this count and not with
        // zero.
        const size_t before = EventPool::LiveCount();
        std::vector<Event*> events = MakeEvents(EventCount, 0);
        const std::vector<size_t> toFree = c.toFree();
        for (size_t i : toFree) {
            delete events[i];
            // Null marks the event as freed, for the scan and the final deletes below.
            events[i] = nullptr;
        }
        // Refill as many, half one by one and half from a batch.
        std::vector<Event*> refilled = MakeEvents(toFree.size() / 2, 1000000);
        // Takes the rest, so an odd number is covered: of 43333, the batch makes 21666 and new
        // makes 21667.
        for (size_t i = refilled.size(); i < toFree.size(); ++i)
            refilled.push_back(new Event(1, 0, 1000000 + static_cast<uint32_t>(i), 0, 0));

        std::set<const Event*> seen;
        for (size_t i = 0; i < EventCount; ++i) {
            if (!events[i])
                continue;
            // A failed insert means that two live events share an address.
            EXPECT_TRUE(seen.insert(events[i]).second);
            ASSERT_EQ(events[i]->time, i) << "a live event was overwritten";
        }
        for (size_t i = 0; i < refilled.size(); ++i) {
            EXPECT_TRUE(seen.insert(refilled[i]).second) << "a block was handed out twice";
            // These times start at 1000000, far above the survivors' range, so a mix-up between
            // the two groups shows.
            ASSERT_EQ(refilled[i]->time, 1000000 + i);
        }
        // Deleting the null entries has no effect.
        for (Event* event : events)
            delete event;
        for (Event* event : refilled)
            delete event;
        EXPECT_EQ(EventPool::LiveCount(), before);
    }
}

TEST(EventPool, BatchGivesBackTheBlocksItDidNotUse)
{
    const size_t before = EventPool::LiveCount();
    {
        // The inner scope destroys the event and then the batch before the count is read. Only one
        // event is made, so any other blocks the batch took must come back with it.
        EventBatch batch;
        std::unique_ptr<Event> first(batch.Make(EVENT_END, 0, 5, 0, 0));
        EXPECT_EQ(first->time, 5u);
        EXPECT_EQ(first->dataLength, 0);
        EXPECT_EQ(first->data, nullptr);
        EXPECT_EQ(first->measure, 0);
    }
    EXPECT_EQ(EventPool::LiveCount(), before);
}

} // namespace
