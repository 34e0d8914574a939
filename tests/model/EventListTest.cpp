/*
 * Exercises EventList against a fresh song built for each test. Most tests put events in by
 * position with Insert or by raw tick with Append, call Normalize, and then read back times,
 * kinds, cached positions and the measure index. Normalize is the step that closes emptied slots,
 * checks the time order and refreshes the cached positions, so the checks mostly follow it. A few
 * tests use a list without a song to pin down what still works when no conductor can turn
 * positions into ticks.
 */
#include "model/EventList.h"
#include "model/EventOrderError.h"
#include "model/VDLFile.h"
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The key doubles as the event kind, so tests can tell notes apart through Kinds. The time may
// stay 0 when the note goes to Insert, which sets the time from the position.
std::unique_ptr<Event> Note(uint8_t key, uint32_t time = 0, uint16_t gate = 100)
{
    return std::make_unique<Event>(key, 0, time, gate, 100);
}

std::unique_ptr<Event> End(uint32_t time) { return std::make_unique<Event>(EVENT_END, 0, time, 0, 0); }

// A song at resolution 480, 4/4 throughout; track 20 is an empty track (only
// its EVENT_END at 0).
class EventListTest : public ::testing::Test {
protected:
    void SetUp() override { song.NewSong(); }

    EventList& Track() { return song.Events(20); }

    // Dereferences each slot without a null check, so after DeleteRange the list must be
    // normalized before it is passed here.
    std::vector<uint32_t> Times(const EventList& list)
    {
        std::vector<uint32_t> times;
        for (int32_t i = 0; i < list.Count(); ++i)
            times.push_back(list.Get(i)->time);
        return times;
    }
    // Has the same precondition as Times: no emptied slots.
    std::vector<uint8_t> Kinds(const EventList& list)
    {
        std::vector<uint8_t> kinds;
        for (int32_t i = 0; i < list.Count(); ++i)
            kinds.push_back(list.Get(i)->kind);
        return kinds;
    }
    // The invariants every Normalize must leave behind.
    void ExpectConsistent(const EventList& list)
    {
        // Starting from 0 lets equal times pass and makes an empty list expect a length of 0.
        uint32_t previous = 0;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const Event* event = list.Get(i);
            // ASSERT leaves only this helper, before the null would be dereferenced; the calling
            // test carries on.
            ASSERT_NE(event, nullptr) << "null slot at " << i;
            EXPECT_GE(event->time, previous) << i;
            previous = event->time;
            // A list without a song has nothing to derive positions from, so only its order and
            // length are checked. The comparison uses the fixture's conductor, so a list that has
            // a song must belong to this one.
            if (list.Song()) {
                EXPECT_EQ(event->GetPosition(), song.conductor.TicksToPosition(event->time)) << i;
            }
        }
        // The length is the time of the last event, which previous holds after the loop.
        EXPECT_EQ(list.Length(), previous);
        EXPECT_EQ(list.Get(list.Count()), nullptr);
    }

    VDLFile song;
};

TEST_F(EventListTest, ReserveGrowsInBlocksOf1024)
{
    // Growth goes to the next multiple of 1024 strictly above the request: 1023 gives 1024, but
    // 1024 on a new list gives 2048. A list that already has 1024 slots stays as it is for the
    // same request.
    EventList list;
    list.Reserve(1023);
    EXPECT_EQ(list.Capacity(), 1024);
    list.Reserve(1024);
    EXPECT_EQ(list.Capacity(), 1024); // already room for 1024
    EventList other;
    other.Reserve(1024);
    EXPECT_EQ(other.Capacity(), 2048);
    other.Reserve(1);
    EXPECT_EQ(other.Capacity(), 2048); // never shrinks
}

TEST_F(EventListTest, AppendGrowthFollowsTheBlockRule)
{
    EventList list;
    list.Append(Note(60));
    EXPECT_EQ(list.Capacity(), 1024);
    // Together with the first note this makes exactly 1024 events, which fill the block without
    // growing it; the 1025th forces the second block.
    for (int i = 1; i < 1024; ++i)
        list.Append(Note(60, i));
    EXPECT_EQ(list.Capacity(), 1024);
    list.Append(Note(60, 1024));
    EXPECT_EQ(list.Capacity(), 2048);
    EXPECT_EQ(list.Capacity() % EventList::SlotBlock, 0);
    EXPECT_EQ(list.Count(), 1025);
}

TEST_F(EventListTest, InsertAfterTheLastEventMovesTheEndEitherWay)
{
    // A measure is 4 * 480 = 1920 ticks, so 2:0 is tick 3840. No note is later than the new one,
    // so it lands in front of the end and the end takes its time.
    EventList& track = Track();
    // The end follows a later insert ...
    track.Insert(Note(60), Position(2, 0));
    track.Normalize();
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {3840, 3840}));
    EXPECT_EQ(Kinds(track).back(), EVENT_END);
    // ... and an earlier one, even though the end was later than it.
    track.Insert(Note(62), Position(1, 0));
    // The note at 3840 is later than 1920, so the new note goes in front of it and the end still
    // reads 3840.
    track.Normalize();
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {1920, 3840, 3840}));
    EXPECT_EQ(Kinds(track), (std::vector<uint8_t> {62, 60, EVENT_END}));
    // 4:0 is tick 7680, later than both notes, so the end is reached again and goes from 3840 to
    // 7680.
    track.Insert(Note(64), Position(4, 0));
    track.Normalize();
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {1920, 3840, 7680, 7680}));
    ExpectConsistent(track);
}

TEST_F(EventListTest, InsertAtAnEqualTimeGoesAfterAllOfThem)
{
    EventList& track = Track();
    for (uint8_t key : {60, 61, 62})
        track.Insert(Note(key), Position(1, 0));
    track.Insert(Note(50), Position(1, 100));
    track.Normalize();
    // The three notes at 1920 are already placed when this one arrives. It must pass all of them
    // and stop at key 50, which lies at 2020.
    track.Insert(Note(63), Position(1, 0));
    track.Normalize();
    EXPECT_EQ(Kinds(track), (std::vector<uint8_t> {60, 61, 62, 63, 50, EVENT_END}));
    ExpectConsistent(track);
}

TEST_F(EventListTest, InsertMatchesALinearScanInALargeList)
{
    EventList& track = Track();
    // The multiplier scatters the times, so inserts land all over the list: i = 1, 2, 3 give 7919,
    // 15838 and 3757. The modulo on the key keeps it within the note kinds 0 to 127.
    for (uint32_t i = 0; i < 3000; ++i)
        track.Insert(Note(static_cast<uint8_t>(i % 128), (i * 7919u) % 20000u),
            song.conductor.TicksToPosition((i * 7919u) % 20000u));
    track.Normalize();
    ExpectConsistent(track);
    // 3000 notes and the end; the comparison loop below therefore stops one short of the count.
    EXPECT_EQ(track.Count(), 3001);
    // Equal times keep insertion order: check against a stable sort of the same input.
    std::vector<std::pair<uint32_t, uint8_t>> expected;
    for (uint32_t i = 0; i < 3000; ++i)
        expected.emplace_back((i * 7919u) % 20000u, static_cast<uint8_t>(i % 128));
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (int32_t i = 0; i < 3000; ++i) {
        EXPECT_EQ(track.Get(i)->time, expected[static_cast<size_t>(i)].first);
        EXPECT_EQ(track.Get(i)->kind, expected[static_cast<size_t>(i)].second);
    }
}

TEST_F(EventListTest, InsertSkipsSlotsEmptiedBeforeNormalize)
{
    EventList& track = Track();
    for (int32_t i = 0; i < 10; ++i)
        track.Insert(Note(60, 0), Position(0, i * 100));
    track.Normalize();
    track.DeleteRange(2, 7); // nulls at 2..7, times 200..700 gone
    // Inserted before any Normalize, so the search meets the null slots. It has to step over them
    // and stop at 800. Ten notes less six, plus this one and the end, leave the six slots expected
    // below.
    track.Insert(Note(99), Position(0, 450));
    track.Normalize();
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {0, 100, 450, 800, 900, 900}));
    ExpectConsistent(track);
}

// Ticks 1920 (1:0), three notes at 3840 (2:0), one at 3900 (2:60) followed
// by the EVENT_END at the same time: indices 0, 1-3, 4 and 5.
TEST_F(EventListTest, FirstIndexAtOrAfterByTimeAndByPosition)
{
    EventList& track = Track();
    track.Insert(Note(60), Position(1, 0));
    for (uint8_t key : {61, 62, 63})
        track.Insert(Note(key), Position(2, 0));
    track.Insert(Note(64), Position(2, 60));
    track.Normalize();
    ASSERT_EQ(Times(track), (std::vector<uint32_t> {1920, 3840, 3840, 3840, 3900, 3900}));

    // Each row asks the same question twice, once by tick and once by position, and both must give
    // the same index.
    struct Case {
        const char* name;
        int64_t time;
        Position position;
        int32_t expected;
    };
    // Tick 3841 skips all three equal notes and gives 4, while 3900 gives the note at 4 and not
    // the end at 5. When nothing is late enough the answer is the count, 6, not -1. The 64-bit
    // time lets values below zero and above 32 bits be asked without wrapping.
    const Case cases[] = {
        {"far below zero", INT64_MIN, Position(0, INT32_MIN), 0},
        {"negative", -1, Position(0, -1), 0},
        {"before the first event", 0, Position(0, 0), 0},
        {"at the first event", 1920, Position(1, 0), 0},
        {"between events", 1921, Position(1, 1), 1},
        {"first of equal times", 3840, Position(2, 0), 1},
        {"after equal times", 3841, Position(2, 1), 4},
        {"an event and the end share a time", 3900, Position(2, 60), 4},
        {"past the end", 3901, Position(2, 61), 6},
        {"beyond 32 bits", int64_t(UINT32_MAX) + 1, Position(UINT16_MAX, INT32_MAX), 6},
    };
    // This list has no song either; every query on it must give 0, which is also its count.
    const EventList empty;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(track.FirstIndexAtOrAfter(c.time), c.expected);
        EXPECT_EQ(track.FirstIndexAtOrAfter(c.position), c.expected);
        EXPECT_EQ(empty.FirstIndexAtOrAfter(c.time), 0);
        EXPECT_EQ(empty.FirstIndexAtOrAfter(c.position), 0);
    }
}

TEST_F(EventListTest, InsertNeedsASong)
{
    // Insert and Move take a position, and without a song there is no conductor to turn it into
    // ticks, so both throw.
    EventList clip;
    EXPECT_THROW(clip.Insert(Note(60), Position(1, 0)), std::logic_error);
    clip.Append(End(0));
    EXPECT_THROW(clip.Move(0, Position(1, 0)), std::logic_error);
    // The failed Move must not lose the event it was asked to move.
    EXPECT_EQ(clip.Count(), 1);
}

TEST_F(EventListTest, EventOnABarlineBelongsToTheNextMeasure)
{
    EventList& track = Track();
    // Clear removes the EVENT_END as well, so the test appends its own. Append keeps the time an
    // event carries and adds it at the back.
    track.Clear();
    track.Append(Note(60, 1919));
    track.Append(Note(60, 1920));
    track.Append(Note(60, 3839));
    track.Append(End(3840));
    track.Normalize();
    // With 1920 ticks to a measure, 1919 is the last tick of measure 0 and 1920 is tick 0 of
    // measure 1. The end at 3840 likewise opens measure 2 and does not close measure 1.
    EXPECT_EQ(track.Get(0)->GetPosition(), Position(0, 1919));
    EXPECT_EQ(track.Get(1)->GetPosition(), Position(1, 0));
    EXPECT_EQ(track.Get(2)->GetPosition(), Position(1, 1919));
    EXPECT_EQ(track.Get(3)->GetPosition(), Position(2, 0));
    EXPECT_EQ(track.Length(), 3840u);
}

TEST_F(EventListTest, MeasureIndexPointsAtTheFirstEventOfEachMeasure)
{
    EventList& track = Track();
    track.Clear();
    track.Append(Note(60, 10));   // measure 0
    track.Append(Note(60, 1920)); // measure 1
    track.Append(Note(60, 2000)); // measure 1
    track.Append(Note(60, 9600)); // measure 5 (2-4 empty)
    track.Append(End(9700));
    track.Normalize();
    // The count runs through the measure of the last event: 9700 / 1920 is 5 and a remainder, so
    // measures 0 to 5 exist.
    EXPECT_EQ(track.MeasureCount(), 6);
    EXPECT_EQ(track.FirstIndexOfMeasure(0), 0);
    EXPECT_EQ(track.FirstIndexOfMeasure(1), 1);
    EXPECT_EQ(track.FirstIndexOfMeasure(2), 3); // empty measures lead to the next event
    EXPECT_EQ(track.FirstIndexOfMeasure(4), 3);
    EXPECT_EQ(track.FirstIndexOfMeasure(5), 3);
    // Measures outside 0 to 5 give -1, unlike empty ones inside the range, which lead on to the
    // next event.
    EXPECT_EQ(track.FirstIndexOfMeasure(6), -1);
    EXPECT_EQ(track.FirstIndexOfMeasure(-1), -1);
    EXPECT_EQ(track.MeasureIndexCapacity(), 256);
    EXPECT_EQ(track.MeasureIndexAt(6), -1);

    // It has a song but no events, so not even measure 0 has an entry.
    EventList cleared(&song, nullptr);
    EXPECT_EQ(cleared.FirstIndexOfMeasure(0), -1); // empty index
}

TEST_F(EventListTest, MeasureIndexGrowsInBlocksOf256)
{
    EventList& track = Track();
    track.Clear();
    // Tick 1920 * 300 is the start of measure 300, which makes 301 measures. That is more than one
    // block of 256 entries, so the index takes two.
    track.Append(End(1920u * 300));
    track.Normalize();
    EXPECT_EQ(track.MeasureCount(), 301);
    EXPECT_EQ(track.MeasureIndexCapacity(), 512);
    // The end is the only event, so index 0 is right for the last measure too.
    EXPECT_EQ(track.FirstIndexOfMeasure(300), 0);
}

TEST_F(EventListTest, DeleteRangeKeepsTheEndAndIgnoresBadIndices)
{
    EventList& track = Track();
    for (int32_t i = 0; i < 4; ++i)
        track.Insert(Note(60), Position(1, i * 10));
    track.Normalize();
    ASSERT_EQ(track.Count(), 5);

    // The start index is outside the list, so the call is dropped as a whole; it is not clipped or
    // reversed into 1 to 5.
    track.DeleteRange(5, 1); // 5 == count: nothing
    track.DeleteRange(-1);
    track.Normalize();
    EXPECT_EQ(track.Count(), 5);

    // A second index of -1 means just the first one. The note at 1950 goes, and the 1950 still
    // listed is the end.
    track.DeleteRange(3, -1); // one event
    track.Normalize();
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {1920, 1930, 1940, 1950}));

    // Read as 1 to 3, where 3 is the end. The two notes go and the end stays, leaving one note in
    // front of it.
    track.DeleteRange(3, 1); // reversed range including the end
    track.Normalize();
    EXPECT_EQ(Kinds(track), (std::vector<uint8_t> {60, EVENT_END}));
    ExpectConsistent(track);
}

TEST_F(EventListTest, MoveOfTheEndBeforeThePreviousEventDoesNothing)
{
    EventList& track = Track();
    track.Insert(Note(60), Position(2, 0));
    track.Normalize();
    // Writing the time directly leaves the cached position behind, so Normalize has to follow.
    track.Get(1)->time = 5760; // end at 3:0
    track.Normalize();
    // 1:0 is tick 1920, before the note at 3840. Moving the end there would break the order, so
    // the call changes nothing.
    track.Move(1, Position(1, 0));
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {3840, 5760}));
    // Moving it to a later position is allowed.
    track.Move(1, Position(5, 0));
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {3840, 9600}));
}

TEST_F(EventListTest, MoveRepositionsAnEvent)
{
    EventList& track = Track();
    track.Insert(Note(60), Position(1, 0));
    track.Insert(Note(61), Position(2, 0));
    track.Normalize();
    // Kept to show below that Move relocates the same object, so a pointer held by a caller still
    // refers to the moved event.
    Event* moved = track.Get(0);
    // The note goes from 1920 to 5760, past the one at 3840. It is now the latest note, so the end
    // follows to 5760.
    track.Move(0, Position(3, 0));
    EXPECT_EQ(Kinds(track), (std::vector<uint8_t> {61, 60, EVENT_END}));
    EXPECT_EQ(track.Get(1), moved);
    EXPECT_EQ(track.Get(1)->GetPosition(), Position(3, 0));
    EXPECT_EQ(track.Get(2)->time, 5760u); // the end followed the insert
    ExpectConsistent(track);
}

TEST_F(EventListTest, AssignAddsAMissingEnd)
{
    EventList source;
    source.Append(Note(60, 10));
    source.Append(Note(62, 500));
    EventList& track = Track();
    // The source has no EVENT_END, so one is added at the time of its last event, 500. The events
    // are copied, and the source keeps its own.
    track.Assign(source);
    EXPECT_EQ(Kinds(track), (std::vector<uint8_t> {60, 62, EVENT_END}));
    EXPECT_EQ(track.Get(2)->time, 500u);
    EXPECT_NE(track.Get(0), source.Get(0));
    ExpectConsistent(track);

    EventList empty;
    // Assign replaces the whole content, so even the end that was in the track is gone.
    track.Assign(empty);
    EXPECT_EQ(track.Count(), 0); // no events, so no end is made up
}

TEST_F(EventListTest, CopiesAreDeepAndKeepTheSong)
{
    EventList& track = song.Events(5);
    std::unique_ptr<UndoObject> clone = track.Clone();
    EXPECT_EQ(clone->TypeId(), UndoTypeId::EventList);
    auto* copy = dynamic_cast<EventList*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Song(), &song);
    ASSERT_EQ(copy->Count(), track.Count());
    for (int32_t i = 0; i < track.Count(); ++i) {
        EXPECT_NE(copy->Get(i), track.Get(i));
        // The casts limit the comparison to the base record; that the objects are distinct is
        // checked by address just above.
        EXPECT_EQ(static_cast<const EventBase&>(*copy->Get(i)), static_cast<const EventBase&>(*track.Get(i)));
    }
    // Changes only the original. The copy must still hold 100, the value this event has in a new
    // song.
    track.Get(0)->value = 1;
    EXPECT_EQ(copy->Get(0)->value, 100);
}

TEST_F(EventListTest, GetIndexOfAndBounds)
{
    EventList& track = Track();
    // The track holds just its end, so the count, 1, is the first index outside. Out-of-range
    // reads give null and do not throw.
    EXPECT_EQ(track.Get(track.Count()), nullptr);
    EXPECT_EQ(track.Get(-1), nullptr);
    Event* end = track.Get(0);
    EXPECT_EQ(track.IndexOf(end), 0);
    // Never added to the list, so the lookup finds no slot for it.
    Event stranger;
    EXPECT_EQ(track.IndexOf(&stranger), -1);
    EXPECT_EQ(track.IndexOf(nullptr), -1);
}

TEST_F(EventListTest, InsertAtTakesTheTimeOfTheEventAtTheIndex)
{
    EventList& track = Track();
    track.Insert(Note(60), Position(1, 0));
    track.Insert(Note(61), Position(2, 0));
    track.Normalize();
    // The note's own time, 12345, is replaced by 3840, the time of the event at index 1, and the
    // note goes in front of that event.
    track.InsertAt(Note(70, 12345), 1);
    track.Normalize();
    EXPECT_EQ(Kinds(track), (std::vector<uint8_t> {60, 70, 61, EVENT_END}));
    EXPECT_EQ(track.Get(1)->time, 3840u);
    track.InsertAt(Note(71, 1), 99); // past the end: before the last event
    track.Normalize();
    EXPECT_EQ(Kinds(track).back(), EVENT_END);
    EXPECT_EQ(track.Get(track.Count() - 2)->kind, 71);
    // Had the second note kept its time of 1, it would be out of order behind 3840.
    ExpectConsistent(track);
}

TEST_F(EventListTest, ShiftFromAndSetStep)
{
    EventList& track = Track();
    for (int32_t i = 0; i < 3; ++i)
        track.Insert(Note(60), Position(1, i * 100));
    track.Normalize(); // 1920 2020 2120 end 2120
    // Event 1 and everything after it move by 50, the end included.
    track.ShiftFrom(1, 50);
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {1920, 2070, 2170, 2170}));

    // The gap from 1920 to 2070 shrinks from 150 to 10, so all later events move back by 140: 2170
    // becomes 2030.
    track.SetStep(0, 10); // distance to the next event becomes 10, all later move
    track.Normalize();
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {1920, 1930, 2030, 2030}));
    track.SetStep(3, 500); // the last event has no step
    track.Normalize();
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {1920, 1930, 2030, 2030}));
    ExpectConsistent(track);
}

TEST_F(EventListTest, OrderErrorLeavesTheListConsistent)
{
    EventList& track = Track();
    track.Clear();
    track.Append(Note(60, 100));
    track.Append(Note(61, 500));
    track.Append(Note(62, 200)); // earlier than the one before
    track.Append(Note(63, 2000));
    track.Append(Note(64, 50)); // earlier again
    track.Append(End(2500));
    // Index 3 is the note at 2000. Normalize has to close this slot and repair the times in the
    // same pass.
    track.DeleteRange(3); // a null slot between the faults
    try {
        track.Normalize();
        // Reached only if Normalize did not throw; without it the test would pass silently.
        FAIL() << "no order error";
    } catch (const EventOrderError& error) {
        EXPECT_EQ(std::string(error.what()), "イベント順が不正 (count)");
        EXPECT_EQ(error.Count(), 2); // the first offender's place in the repaired list
        // Compiles only if EventOrderError can be caught as a VardelError.
        const VardelError& base = error;
        (void)base;
    }
    // Whole again: no null slot, the true count and length, times repaired
    // to the preceding event's time, positions current.
    EXPECT_EQ(track.Count(), 5);
    // 200 is raised to the 500 before it, and 50 is then raised to the repaired 500, not compared
    // with the 200 that stood there.
    EXPECT_EQ(Times(track), (std::vector<uint32_t> {100, 500, 500, 500, 2500}));
    EXPECT_EQ(track.Length(), 2500u);
    ExpectConsistent(track);
    // The repair is complete, so a second pass finds nothing to report.
    EXPECT_NO_THROW(track.Normalize());
}

TEST_F(EventListTest, ListWithoutSongKeepsCachedPositions)
{
    EventList clip;
    auto event = Note(60, 5000);
    // Tick 5000 would be 2:1160 in 4/4, so a surviving 7:7 shows that Normalize did not recompute
    // it.
    event->SetPosition(Position(7, 7));
    clip.Append(std::move(event));
    clip.Append(End(6000));
    clip.Normalize();
    EXPECT_EQ(clip.Get(0)->GetPosition(), Position(7, 7));
    EXPECT_EQ(clip.Length(), 6000u);
    // Without a song there is no measure grid, so all events count as lying in one measure.
    EXPECT_EQ(clip.MeasureCount(), 1);
}

TEST_F(EventListTest, NormalizeStopsAtTheLastRepresentableMeasure)
{
    // A one-tick measure (broken resolution) and an event near 2^32 ticks: the
    // walk is bounded by the 16-bit measure range.
    song.header.resolution = 0;
    EventList& track = Track();
    track.Clear();
    track.Append(Note(60, 70000));
    track.Append(End(0xFFFFFFF0u));
    track.Normalize();
    // With one tick to a measure, 65535 ticks are used up by the measures before the last, and the
    // remaining 4465 become the tick within it.
    EXPECT_EQ(track.Get(0)->GetPosition(), Position(65535, 70000 - 65535));
    EXPECT_EQ(track.Get(1)->measure, 65535);
    // The remainder for the end does not fit a signed 32-bit tick, so it is held at the maximum.
    EXPECT_EQ(track.Get(1)->tick, INT32_MAX);
    EXPECT_EQ(track.MeasureCount(), 65536);
    // Both events lie in the last measure, so the note at index 0 is its first.
    EXPECT_EQ(track.FirstIndexOfMeasure(65535), 0);
}

TEST_F(EventListTest, NormalizeAgreesWithTheConductor)
{
    // Time signature changes, a broken entry (0/0 counts as 4/4) and an
    // unsorted list: the positions Normalize caches are always those
    // TicksToPosition gives, and the walk ends.
    struct Layout {
        std::vector<TimeSignature> entries;
    };
    auto entry = [](uint16_t measure, uint8_t numerator, uint8_t denominator) {
        TimeSignature e;
        e.measure = measure;
        e.numerator = numerator;
        e.denominator = denominator;
        return e;
    };
    // In the first layout two 4/4 measures end at 3840, three 3/4 measures of 1440 end at 8160,
    // and from there each 7/16 measure takes 840 ticks.
    const std::vector<Layout> layouts = {
        {{entry(0, 4, 4), entry(2, 3, 4), entry(5, 7, 16)}},
        {{entry(0, 0, 0), entry(1, 6, 8)}},
        {{entry(3, 5, 4), entry(0, 2, 4), entry(3, 1, 4), entry(1, 9, 8)}},
    };
    for (const Layout& layout : layouts) {
        song.conductor.Clear();
        for (size_t i = 0; i < layout.entries.size(); ++i)
            song.conductor.InsertAt(static_cast<int32_t>(i), layout.entries[i]);
        EventList& track = Track();
        track.Clear();
        // Steps of 97 do not divide the measure lengths, so events fall at many different ticks.
        // The last note is at 29973, before the end at 30000.
        for (uint32_t t = 0; t < 30000; t += 97)
            track.Append(Note(60, t));
        track.Append(End(30000));
        track.Normalize();
        ExpectConsistent(track);
        for (int32_t i = 0; i < track.Count(); ++i) {
            const Event* e = track.Get(i);
            // The reverse conversion must give back the exact tick, so no two times may share a
            // position.
            ASSERT_EQ(song.conductor.PositionToTicks(e->GetPosition()), e->time);
        }
        // The measure index agrees with the cached positions.
        for (int32_t m = 0; m < track.MeasureCount(); ++m) {
            // The event found lies in measure m or later and the one before it in an earlier
            // measure, which together make it the first.
            const int32_t first = track.FirstIndexOfMeasure(m);
            ASSERT_GE(first, 0);
            EXPECT_GE(track.Get(first)->measure, m);
            if (first > 0) {
                EXPECT_LT(track.Get(first - 1)->measure, m);
            }
        }
    }
}

} // namespace
