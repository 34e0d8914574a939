/*
 * Checks the change of one parameter over a list, first with small tracks and fixed results, then
 * with random tracks against a slow reference. Value, gate and key changes touch each selected
 * event alone, so one event and an end are enough to test their limits. Step changes also move
 * everything behind the event, so those tests compare the times of the whole track. The random
 * test copies the song before the change and runs the reference on the copy.
 */
#include "model/LumpChange.h"
#include "model/LumpChangeControlTable.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

class LumpChangeTest : public ::testing::Test {
protected:
    void SetUp() override { song.NewSong(); }
    EventList& Track() { return song.Events(20); }

    // One event (and the EVENT_END 1000 ticks later) in track 20.
    Event& Single(uint8_t kind, uint8_t number, uint16_t gate, uint16_t value)
    {
        // The returned reference points into the list and is valid only until the list is cleared,
        // so the next call of Single ends the use of the event from the call before.
        EventList& list = Track();
        list.Clear();
        list.Append(std::make_unique<Event>(kind, number, 100, gate, value));
        list.Append(std::make_unique<Event>(EVENT_END, 0, 1100, 0, 0));
        list.Normalize();
        return *list.Get(0);
    }

    VDLFile song;
};

TEST_F(LumpChangeTest, ValuesGatesAndKeysAreClampedAndTruncated)
{
    struct Case {
        uint8_t kind;
        LumpParameter parameter;
        LumpOperation operation;
        double x;
        uint16_t start;
        int expected;
    };
    // Results are cut towards zero, then kept in range: 100 * 0.999 = 99.9 gives 99, 100 * 2 = 200
    // gives 127, and a gate of 480 * 1000 = 480000 stops at 65535 instead of wrapping.
    const std::vector<Case> cases = {
        {60, LumpParameter::Value, LumpOperation::Multiply, 2.0, 100, 127},
        {60, LumpParameter::Value, LumpOperation::Add, -3.0, 100, 97},
        {60, LumpParameter::Value, LumpOperation::Set, 12.5, 100, 12},
        {60, LumpParameter::Value, LumpOperation::Add, -200.0, 100, 0},
        {60, LumpParameter::Value, LumpOperation::Multiply, 0.999, 100, 99},
        {60, LumpParameter::Gate, LumpOperation::Multiply, 0.5, 480, 240},
        {60, LumpParameter::Gate, LumpOperation::Add, -1000.0, 480, 0},
        {60, LumpParameter::Gate, LumpOperation::Multiply, 1000.0, 480, 65535}, // stays a 16-bit gate
        {EVENT_PC, LumpParameter::Value, LumpOperation::Add, 1.0, 5, 6},
    };
    for (const Case& c : cases) {
        // The start number goes into both gate and value, so a case can test either field without
        // a second column.
        Event& event = Single(c.kind, 0, c.start, c.start);
        LumpChange(Track(), nullptr, c.parameter, c.operation, c.x, nullptr);
        const int actual = c.parameter == LumpParameter::Gate ? event.gate : event.value;
        EXPECT_EQ(actual, c.expected) << static_cast<int>(c.parameter) << " x " << c.x;
    }

    struct KeyCase {
        uint8_t kind;
        double x;
        int expected;
    };
    // A note's key is its kind byte, so the sum has to stay within 0..127: 120 + 12 = 132 becomes
    // 127, where a larger byte would no longer be a note. An EVENT_CC has no key and keeps its
    // kind.
    for (const KeyCase& c : std::vector<KeyCase> {{60, 5, 65}, {120, 12, 127}, {3, -12, 0}, {EVENT_CC, 12, EVENT_CC}}) {
        Event& event = Single(c.kind, 7, 0, 0);
        LumpChange(Track(), nullptr, LumpParameter::Key, LumpOperation::Add, c.x, nullptr);
        EXPECT_EQ(event.kind, c.expected) << static_cast<int>(c.kind);
    }
}

TEST_F(LumpChangeTest, ControlValuesUseTheModulesRangeAndOffset)
{
    LumpChangeControlTable table;
    // With the offset of 64 the range -64..63 is stored as 0..127. Adding 100 to the stored 64
    // therefore stops at 127, and setting -100 stops at 0.
    table.controls[10] = {-64, 63, 64};
    Event& pan = Single(EVENT_CC, 10, 0, 64);
    LumpChange(Track(), nullptr, LumpParameter::Value, LumpOperation::Add, 100, &table);
    EXPECT_EQ(pan.value, 127);
    LumpChange(Track(), nullptr, LumpParameter::Value, LumpOperation::Set, -100, &table);
    EXPECT_EQ(pan.value, 0);
    // Without a table a control is kept within 0..127 like every other value.
    Event& bend = Single(EVENT_CC, CC_PITCH_BEND, 0, 8192);
    // Even a factor of 1 changes the event: 8192 is cut to 127. Controls with a wider range need
    // the table to keep their values.
    LumpChange(Track(), nullptr, LumpParameter::Value, LumpOperation::Multiply, 1, nullptr);
    EXPECT_EQ(bend.value, 127);
}

TEST_F(LumpChangeTest, OnlySelectedEventsChangeAndTheEndKeepsItsFields)
{
    EventList& list = Track();
    list.Clear();
    for (uint32_t t : {0u, 10u, 20u})
        list.Append(std::make_unique<Event>(60, 0, t, 100, 100));
    list.Append(std::make_unique<Event>(EVENT_END, 0, 30, 0, 0));
    list.Normalize();
    // The last flag selects the EVENT_END on purpose: its value and gate must stay 0 although it
    // is selected.
    const SelectionMask mask {1, 0, 1, 1};
    LumpChange(list, &mask, LumpParameter::Value, LumpOperation::Set, 7, nullptr);
    LumpChange(list, &mask, LumpParameter::Gate, LumpOperation::Set, 7, nullptr);
    EXPECT_EQ(list.Get(0)->value, 7);
    EXPECT_EQ(list.Get(1)->value, 100);
    EXPECT_EQ(list.Get(2)->gate, 7);
    EXPECT_EQ(list.Get(3)->value, 0);
    EXPECT_EQ(list.Get(3)->gate, 0);
}

TEST_F(LumpChangeTest, StepChangesMoveLaterEvents)
{
    EventList& list = Track();
    list.Clear();
    for (uint32_t t : {0u, 5u, 100u, 300u})
        list.Append(std::make_unique<Event>(60, 0, t, 10, 100));
    list.Append(std::make_unique<Event>(EVENT_END, 0, 1000, 0, 0));
    list.Normalize();
    // Subtracting 10 from a step of 5 gives 0 and from a step of 95 gives 85.
    const SelectionMask mask {1, 1, 0, 0, 0};
    // A step is the distance to the next event. The first shrinks from 5 to 0 and pulls all later
    // events back by 5, the second from 95 to 85 and pulls them back by 10 more, so the end goes
    // from 1000 to 985.
    LumpChange(list, &mask, LumpParameter::Step, LumpOperation::Add, -10, nullptr);
    std::vector<uint32_t> times;
    for (int32_t i = 0; i < list.Count(); ++i)
        times.push_back(list.Get(i)->time);
    EXPECT_EQ(times, (std::vector<uint32_t> {0, 0, 85, 285, 985}));
    EXPECT_EQ(list.Get(4)->GetPosition(), Position(0, 985));
}

// The steps one by one, each SetStep moving every later event.
int64_t ReferenceAmount(int64_t a, LumpOperation operation, double x)
{
    double r = operation == LumpOperation::Set ? x : operation == LumpOperation::Add ? a + x : a * x;
    // NaN has to be caught first, because clamping does not remove it and converting it to an
    // integer is undefined.
    if (std::isnan(r))
        return 0;
    // The clamp comes before the cast, since a double outside the integer's range cannot be
    // converted: a step of 100 times 5e7 is 5e9 and becomes INT32_MAX.
    return static_cast<int64_t>(
        std::clamp(std::trunc(r), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

void ReferenceStepChange(EventList& list, const SelectionMask* mask, LumpOperation operation, double x)
{
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (!IsSelected(mask, i))
            continue;
        const Event* next = list.Get(i + 1);
        // The subtraction is done in 64 bits with a sign, so it cannot wrap. The last event has no
        // follower and counts as a step of 0.
        const int64_t step = next ? static_cast<int64_t>(next->time) - list.Get(i)->time : 0;
        // Negative results, such as those of the factor -1, become 0, because a step cannot lead
        // back in time.
        list.SetStep(i, static_cast<int32_t>(std::max<int64_t>(ReferenceAmount(step, operation, x), 0)));
    }
    list.Normalize();
}

// Includes factors that push times past the 32-bit tick range, where SetStep
// clamps and later steps collapse.
TEST_F(LumpChangeTest, StepChangeMatchesSetStepOneByOneOnRandomTracks)
{
    // The fixed seed gives the same random numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 random(4100);
    const std::vector<std::pair<LumpOperation, double>> changes = {{LumpOperation::Multiply, 2.0},
        {LumpOperation::Multiply, 0.37}, {LumpOperation::Add, -50}, {LumpOperation::Add, 333.9},
        {LumpOperation::Set, 0}, {LumpOperation::Set, 120}, {LumpOperation::Multiply, 5e7}, {LumpOperation::Set, 2e9},
        {LumpOperation::Add, -3e9}, {LumpOperation::Multiply, -1}};
    VDLFile expectedSong;
    for (int round = 0; round < 300; ++round) {
        EventList& list = Track();
        list.Clear();
        const int events = static_cast<int>(random() % 80);
        uint32_t time = 0;
        for (int k = 0; k < events; ++k) {
            // About a third of the notes keep the time of the one before, which gives steps of 0
            // and groups of simultaneous notes.
            if (random() % 3 != 0)
                time += random() % (random() % 5 == 0 ? 100000000u : 500u);
            list.Append(std::make_unique<Event>(static_cast<uint8_t>(random() % 128), 0, time, 0, 0));
        }
        list.Append(std::make_unique<Event>(EVENT_END, 0, time + random() % 1000, 0, 0));
        list.Normalize();
        SelectionMask mask(static_cast<size_t>(list.Count()));
        for (uint32_t& flag : mask)
            flag = random() % 3 != 0;
        const bool useMask = random() % 4 != 0;
        const auto& [operation, x] = changes[random() % changes.size()];

        // The copy has to be taken before LumpChange runs, so that both sides start from the same
        // track.
        expectedSong.RestoreFrom(song);
        ReferenceStepChange(expectedSong.Events(20), useMask ? &mask : nullptr, operation, x);
        LumpChange(list, useMask ? &mask : nullptr, LumpParameter::Step, operation, x, nullptr);
        const EventList& expected = expectedSong.Events(20);
        // The loop below reads both lists by the same index, so a difference in count has to stop
        // the test here.
        ASSERT_EQ(list.Count(), expected.Count());
        for (int32_t i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(list.Get(i)->time, expected.Get(i)->time) << "round " << round << " event " << i;
            ASSERT_EQ(list.Get(i)->GetPosition(), expected.Get(i)->GetPosition());
        }
    }
}

} // namespace
