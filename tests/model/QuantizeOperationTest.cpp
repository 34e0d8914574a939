#include "model/QuantizeOperation.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// The ordered insert as a plain scan from index 0: the event goes in front of
// the first later event; when the scan reaches the EVENT_END first, the
// EVENT_END takes the new time and the event goes in front of it.
Event* InsertByScan(EventList& list, std::unique_ptr<Event> event, const Position& position)
{
    event->time = list.Song()->conductor.PositionToTime(position);
    int32_t index = 0;
    for (; index < list.Count(); ++index) {
        Event* at = list.Get(index);
        if (at->kind == EVENT_END && index == list.Count() - 1) {
            at->time = event->time;
            break;
        }
        if (at->time > event->time)
            break;
    }
    return list.PlaceAt(std::move(event), index);
}

// The quantize steps one by one: take the selected notes and rests out into a
// temporary list of the same song, then put a copy of each back with the
// ordered insert at its quantized position.
void ReferenceQuantize(EventList& list, const SelectionMask* mask, int32_t grid, int32_t strength, bool adjustGate)
{
    const TimeSignatureList& conductor = list.Song()->conductor;
    EventList temporary(list.Song(), nullptr);
    const int32_t count = list.Count();
    for (int32_t i = 0; i < count; ++i) {
        const Event* event = list.Get(i);
        if ((IsNoteKind(event->kind) || event->kind == EVENT_REST) && IsSelected(mask, i))
            temporary.Append(list.Take(i));
    }
    list.Normalize();
    for (int32_t i = 0; i < temporary.Count(); ++i) {
        const Event* event = temporary.Get(i);
        const uint32_t oldTime = event->time;
        const Position target = conductor.QuantizePosition(event->GetPosition(), grid, strength);
        Event* placed = InsertByScan(list, event->Copy(), target);
        if (adjustGate) {
            const Position oldEnd = conductor.TicksToPosition(static_cast<int64_t>(oldTime) + event->gate);
            const int64_t newEnd = conductor.PositionToTicks(conductor.QuantizePosition(oldEnd, grid, strength));
            placed->gate = static_cast<uint16_t>(std::clamp<int64_t>(newEnd - placed->time, 0, UINT16_MAX));
        }
    }
    list.Normalize();
}

struct Snapshot {
    uint8_t kind, number;
    uint32_t time;
    uint16_t gate, value;
    uint16_t measure;
    int32_t tick;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

std::vector<Snapshot> Snap(const EventList& list)
{
    std::vector<Snapshot> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const Event* e = list.Get(i);
        out.push_back({e->kind, e->number, e->time, e->gate, e->value, e->measure, e->tick});
    }
    return out;
}

class QuantizeTest : public ::testing::Test {
protected:
    void SetUp() override { song.NewSong(); }
    EventList& Track() { return song.Events(20); }
    VDLFile song;
};

TEST_F(QuantizeTest, SnapsStartAndWithAdjustGateTheEnd)
{
    struct Case {
        uint32_t time;
        uint16_t gate;
        int32_t grid, strength;
        bool adjust;
        uint32_t expectedTime;
        uint16_t expectedGate;
    };
    const std::vector<Case> cases = {
        {130, 100, 120, 100, false, 120, 100}, {130, 100, 120, 100, true, 120, 120}, // end 230 -> 240
        {130, 100, 120, 50, false, 125, 100}, {180, 10, 120, 100, false, 240, 10},   // half a grid rounds up
        {1900, 40, 480, 100, true, 1920, 0}, // into the next measure; the end 1940 snaps to 1920 too
        {130, 100, 0, 100, false, 0, 100},   // grid 0 = one beat (480)
    };
    for (const Case& c : cases) {
        EventList& list = Track();
        list.Clear();
        list.Append(std::make_unique<Event>(60, 0, c.time, c.gate, 100));
        list.Append(std::make_unique<Event>(EVENT_END, 0, 4000, 0, 0));
        list.Normalize();
        Quantize(list, nullptr, c.grid, c.strength, c.adjust);
        EXPECT_EQ(list.Get(0)->time, c.expectedTime) << c.time << " grid " << c.grid;
        EXPECT_EQ(list.Get(0)->gate, c.expectedGate) << c.time << " grid " << c.grid;
    }
}

TEST_F(QuantizeTest, OtherKindsStayAndMovedNotesFollowThemAtEqualTimes)
{
    EventList& list = Track();
    list.Clear();
    list.Append(std::make_unique<Event>(60, 0, 110, 10, 1));
    list.Append(std::make_unique<Event>(EVENT_CC, 7, 115, 0, 2));
    list.Append(std::make_unique<Event>(EVENT_CC, 10, 120, 0, 3));
    list.Append(std::make_unique<Event>(62, 0, 125, 10, 4)); // not selected
    list.Append(std::make_unique<Event>(EVENT_REST, 0, 130, 10, 5));
    list.Append(std::make_unique<Event>(EVENT_END, 0, 1000, 0, 0));
    list.Normalize();
    const SelectionMask mask {1, 1, 1, 0, 1, 0};
    Quantize(list, &mask, 120, 100, false);
    std::vector<uint16_t> values;
    for (int32_t i = 0; i < list.Count(); ++i)
        values.push_back(list.Get(i)->value);
    // CC 7 stays at 115; at 120 the staying CC 10 comes first, then the moved note and rest in list order.
    EXPECT_EQ(values, (std::vector<uint16_t> {2, 3, 1, 5, 4, 0}));
    EXPECT_EQ(list.Get(2)->time, 120u);
    EXPECT_EQ(list.Get(4)->time, 125u);
}

TEST_F(QuantizeTest, TheEndFollowsANoteThatLandsBehindEverything)
{
    // The last note moves behind all other events: the ordered insert gives the
    // EVENT_END its time, even though the end was later before.
    EventList& list = Track();
    list.Clear();
    list.Append(std::make_unique<Event>(60, 0, 100, 10, 0));
    list.Append(std::make_unique<Event>(61, 0, 1790, 10, 0));
    list.Append(std::make_unique<Event>(EVENT_END, 0, 5000, 0, 0));
    list.Normalize();
    Quantize(list, nullptr, 240, 100, false);
    EXPECT_EQ(list.Get(1)->time, 1680u);
    EXPECT_EQ(list.Get(2)->kind, EVENT_END);
    EXPECT_EQ(list.Get(2)->time, 1680u);
}

TEST_F(QuantizeTest, AnEndOnABarlineSnapsInTheNextMeasure)
{
    // 7/16 at 480: 840-tick measures, which a 480 grid does not divide. The end
    // at 840 is 1:0 and stays there; read as 0:840 it would snap to 960.
    TimeSignature sevenSixteen;
    sevenSixteen.numerator = 7;
    sevenSixteen.denominator = 16;
    song.conductor.Clear();
    song.conductor.Set(sevenSixteen);
    EventList& list = Track();
    list.Clear();
    list.Append(std::make_unique<Event>(60, 0, 100, 740, 100));
    list.Append(std::make_unique<Event>(EVENT_END, 0, 3000, 0, 0));
    list.Normalize();
    Quantize(list, nullptr, 480, 100, true);
    EXPECT_EQ(list.Get(0)->time, 0u);
    EXPECT_EQ(list.Get(0)->gate, 840);
}

TEST_F(QuantizeTest, NeedsASong)
{
    EventList detached;
    EXPECT_THROW(Quantize(detached, nullptr, 120, 100, false), std::logic_error);
}

// A strength outside 0..100 would throw notes past their grid point, before
// their measure or far beyond it; it is refused before the list is touched.
TEST_F(QuantizeTest, StrengthOutsideZeroToHundredIsRefusedAndLeavesTheList)
{
    struct Case {
        int32_t strength;
        bool accepted;
        uint32_t expectedTime; // of the note at 1930 on a grid of 120
    };
    const std::vector<Case> cases = {
        {0, true, 1930},
        {100, true, 1920},
        {50, true, 1925},
        {101, false, 1930},
        {150, false, 1930},
        {-1, false, 1930},
        {-30, false, 1930},
        {INT32_MAX, false, 1930},
        {INT32_MIN, false, 1930},
    };
    for (const Case& c : cases) {
        EventList& list = Track();
        list.Clear();
        list.Append(std::make_unique<Event>(60, 0, 1930, 100, 100));
        list.Append(std::make_unique<Event>(EVENT_END, 0, 4000, 0, 0));
        list.Normalize();
        const std::vector<Snapshot> before = Snap(list);
        if (c.accepted) {
            Quantize(list, nullptr, 120, c.strength, true);
        } else {
            EXPECT_THROW(Quantize(list, nullptr, 120, c.strength, true), std::invalid_argument) << c.strength;
            EXPECT_EQ(Snap(list), before) << c.strength;
        }
        EXPECT_EQ(list.Get(0)->time, c.expectedTime) << c.strength;
        EXPECT_EQ(list.Get(0)->measure, 1) << c.strength;
    }
}

// The sorted quantize against the insert-by-insert steps on random tracks:
// random conductors, clustered times, all movable and staying kinds, masks
// shorter than the list, strengths across 0..100, tracks without notes,
// tracks that reach the last measure.
TEST_F(QuantizeTest, MatchesTheStepByStepInsertOnRandomTracks)
{
    std::mt19937 random(20261222);
    const std::vector<int32_t> grids = {0, 120, 160, 240, 480, 37, 1, 1920};
    const std::vector<int32_t> strengths = {100, 50, 0, 75, 1, 99, 100};
    const std::vector<uint8_t> otherKinds = {EVENT_CC, EVENT_PC, EVENT_CHANNEL, EVENT_TEXT, EVENT_WRD_ADVANCE};
    VDLFile expectedSong;
    for (int round = 0; round < 400; ++round) {
        // A conductor with a few changes of time signature.
        song.NewSong();
        const std::vector<std::pair<int, int>> signatures = {{4, 4}, {3, 4}, {6, 8}, {7, 16}, {5, 4}, {2, 2}};
        for (int k = 0, m = 2; k < static_cast<int>(random() % 4); ++k) {
            TimeSignature entry;
            m += 1 + static_cast<int>(random() % 3);
            entry.measure = static_cast<uint16_t>(m);
            const auto& [numerator, denominator] = signatures[random() % signatures.size()];
            entry.numerator = static_cast<uint8_t>(numerator);
            entry.denominator = static_cast<uint8_t>(denominator);
            song.conductor.Set(entry);
        }
        EventList& list = Track();
        list.Clear();
        const int events = static_cast<int>(random() % 120);
        // Some tracks run into the last measure (65535), which keeps every tick beyond it.
        uint32_t time = random() % 8 == 0 ? 125000000u + random() % 2000000u : random() % 50;
        for (int k = 0; k < events; ++k) {
            if (random() % 3 != 0)
                time += random() % 700;
            uint8_t kind;
            const uint32_t which = random() % 10;
            if (which < 6)
                kind = static_cast<uint8_t>(random() % 128);
            else if (which < 7)
                kind = EVENT_REST;
            else
                kind = otherKinds[random() % otherKinds.size()];
            list.Append(std::make_unique<Event>(
                kind, 0, time, static_cast<uint16_t>(random() % 2000), static_cast<uint16_t>(k)));
        }
        list.Append(std::make_unique<Event>(EVENT_END, 0, time + (random() % 2 ? random() % 5000 : 0), 0, 0));
        list.Normalize();

        SelectionMask mask;
        const bool useMask = random() % 3 != 0;
        if (useMask) {
            mask.resize(static_cast<size_t>(std::max(0, list.Count() - static_cast<int32_t>(random() % 3))));
            for (uint32_t& flag : mask)
                flag = random() % 2;
        }
        const int32_t grid = grids[random() % grids.size()];
        const int32_t strength = strengths[random() % strengths.size()];
        const bool adjust = random() % 2 != 0;

        expectedSong.RestoreFrom(song);
        EventList& expected = expectedSong.Events(20);
        ReferenceQuantize(expected, useMask ? &mask : nullptr, grid, strength, adjust);
        Quantize(list, useMask ? &mask : nullptr, grid, strength, adjust);
        ASSERT_EQ(Snap(list), Snap(expected))
            << "round " << round << " grid " << grid << " strength " << strength << " adjust " << adjust;
        ASSERT_EQ(list.Length(), expected.Length());
    }
}

} // namespace
