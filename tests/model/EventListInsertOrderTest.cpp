#include "model/EventList.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Runs of ordered inserts are placed lazily in one merge. This compares the
// result with the plain rule applied one insert at a time: scan from the
// start, stop at the first event later than the new one; reaching the
// EVENT_END first gives the end the new time and puts the event in front of it.
struct Reference {
    struct Item {
        int id;
        uint32_t time;
        bool end;
        bool deleted;
    };
    std::vector<Item> items;

    void Insert(int id, uint32_t time)
    {
        size_t i = 0;
        for (; i < items.size(); ++i) {
            if (items[i].deleted)
                continue;
            if (items[i].end) {
                items[i].time = time;
                break;
            }
            if (items[i].time > time)
                break;
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(i), Item {id, time, false, false});
    }
};

class InsertOrderTest : public ::testing::TestWithParam<int> {};

TEST_P(InsertOrderTest, MatchesOneByOneInsertion)
{
    VDLFile song;
    song.NewSong();
    EventList& track = song.Events(30);
    Reference reference;
    reference.items.push_back({-1, 0, true, false});
    track.Get(0)->value = 0xFFFF; // id of the end

    std::mt19937 random(static_cast<uint32_t>(GetParam()));
    int nextId = 0;
    for (int round = 0; round < 40; ++round) {
        // A run of inserts of random length (1 .. 40), times often equal.
        const int run = 1 + static_cast<int>(random() % 40);
        const uint32_t spread = 1 + random() % 5000;
        for (int k = 0; k < run; ++k) {
            const uint32_t time = (random() % spread) / 10 * 10;
            auto event = std::make_unique<Event>(60, 0, 0, 0, static_cast<uint16_t>(nextId));
            track.Insert(std::move(event), song.conductor.TicksToPosition(time));
            reference.Insert(nextId, time);
            ++nextId;
        }
        if (random() % 3 == 0) {
            // Some slots emptied before the next run, without a Normalize.
            track.Count(); // places the run
            const int32_t at = static_cast<int32_t>(random() % static_cast<uint32_t>(track.Count()));
            const Event* victim = track.Get(at);
            // DeleteRange never deletes the end; an already emptied slot stays empty.
            if (victim && victim->kind != EVENT_END) {
                const int id = victim->value;
                for (auto& item : reference.items) {
                    if (item.id == id && !item.end)
                        item.deleted = true;
                }
            }
            track.DeleteRange(at);
        } else if (random() % 2 == 0) {
            track.Normalize();
            std::erase_if(reference.items, [](const Reference::Item& item) { return item.deleted; });
        }
        // Compare the events in list order (null slots aside).
        std::vector<std::pair<int, uint32_t>> actual, expected;
        for (int32_t i = 0; i < track.Count(); ++i) {
            if (const Event* e = track.Get(i))
                actual.emplace_back(e->kind == EVENT_END ? -1 : e->value, e->time);
        }
        for (const auto& item : reference.items) {
            if (!item.deleted)
                expected.emplace_back(item.id, item.time);
        }
        size_t firstDifference = 0;
        while (firstDifference < actual.size() && firstDifference < expected.size()
            && actual[firstDifference] == expected[firstDifference])
            ++firstDifference;
        ASSERT_EQ(actual, expected) << "round " << round << ", first difference at " << firstDifference << ": "
                                    << (firstDifference < actual.size() ? actual[firstDifference].first : -2) << "@"
                                    << (firstDifference < actual.size() ? actual[firstDifference].second : 0) << " vs "
                                    << (firstDifference < expected.size() ? expected[firstDifference].first : -2) << "@"
                                    << (firstDifference < expected.size() ? expected[firstDifference].second : 0);
    }
    track.Normalize();
    EXPECT_EQ(track.Get(track.Count() - 1)->kind, EVENT_END);
}

INSTANTIATE_TEST_SUITE_P(Seeds, InsertOrderTest, ::testing::Range(1, 9));

TEST(InsertOrderTest, ReturnedPointersStayValidAndFindable)
{
    VDLFile song;
    song.NewSong();
    EventList& track = song.Events(30);
    std::vector<Event*> inserted;
    for (int i = 0; i < 100; ++i)
        inserted.push_back(
            track.Insert(std::make_unique<Event>(60, 0, 0, 0, static_cast<uint16_t>(i)), Position(1, (i * 37) % 400)));
    for (int i = 0; i < 100; ++i) {
        const int32_t index = track.IndexOf(inserted[static_cast<size_t>(i)]);
        ASSERT_GE(index, 0);
        EXPECT_EQ(track.Get(index)->value, i);
    }
    // Clearing with inserts still pending frees them.
    track.Insert(std::make_unique<Event>(60, 0, 0, 0, 0), Position(1, 0));
    track.Clear();
    EXPECT_EQ(track.Count(), 0);
}

} // namespace
