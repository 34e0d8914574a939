/*
 * Checks how a list of time signature entries turns song ticks into measure and tick positions and
 * back. The first tests take a single entry: its 80-byte record, its measure and beat lengths, its
 * mark and the key names. The fixture then gives a list a resolution field to read through a
 * pointer, and the later tests convert, look up, repair, quantize and edit with it. One rule joins
 * them: both conversions use the entry that Find picks for a measure, so a round trip gives back
 * the same tick even when the list is unsorted or holds zeros.
 */
#include "model/TimeSignatureList.h"
#include <array>
#include <gtest/gtest.h>
#include <string>

namespace {

// The defaults let a test spell out only the fields it is about. The mark goes through SetMark, so
// it is cut to its field like any other.
TimeSignature Entry(uint16_t measure, uint8_t numerator, uint8_t denominator, uint8_t key = 0, const char* mark = "")
{
    TimeSignature entry;
    entry.measure = measure;
    entry.numerator = numerator;
    entry.denominator = denominator;
    entry.key = key;
    entry.SetMark(mark);
    return entry;
}

// A conductor at resolution 480 with its own resolution field, as a song provides.
class TimeSignatureListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list keeps the pointer instead of a copy of the number, so a test that assigns to
        // resolution changes the conversions that follow.
        conductor.SetResolutionSource(&resolution);
        // 4/4 at 480 makes a measure of 1920 ticks, the figure most of the expected values below
        // build on.
        conductor.Set(Entry(0, 4, 4, 0, "Setup"));
    }
    // Declared before the list that points to it, so it is destroyed after it.
    uint16_t resolution = 480;
    TimeSignatureList conductor;
};

TEST(TimeSignatureTest, RecordLayoutIs80BytesLittleEndian)
{
    // The fields hold different values, so two bytes written in the wrong order would show. 0x1234
    // has to come out low byte first.
    TimeSignature entry = Entry(0x1234, 3, 8, 9, "Start");
    entry.reserved[0] = 0xAA;
    std::array<uint8_t, 80> bytes {};
    entry.WriteTo(bytes);
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(bytes[4], 9);
    EXPECT_EQ(bytes[5], 0xAA); // reserved bytes travel with the entry
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[16])), "Start");
    TimeSignature read;
    read.ReadFrom(bytes);
    EXPECT_EQ(read, entry);
    // One byte less than a record: the write has to throw instead of running past the end.
    std::array<uint8_t, 79> small {};
    EXPECT_THROW(entry.WriteTo(small), std::out_of_range);
}

TEST(TimeSignatureTest, FreshEntryAndMeasureLengths)
{
    TimeSignature fresh;
    EXPECT_EQ(fresh.measure, 0);
    EXPECT_EQ(fresh.numerator, 4);
    EXPECT_EQ(fresh.denominator, 4);
    EXPECT_EQ(fresh.key, 0);
    EXPECT_EQ(fresh.Mark(), "");
    // A length is four beats of the resolution, divided by the denominator and multiplied by the
    // numerator. For 7/16 at 480 that is 1920 / 16 = 120, times 7 = 840.
    struct Case {
        uint8_t numerator, denominator;
        uint32_t length;
    } cases[] = {{4, 4, 1920}, {3, 4, 1440}, {6, 8, 1440}, {7, 16, 840}, {1, 1, 1920}, {5, 2, 4800}};
    for (const Case& c : cases)
        EXPECT_EQ(Entry(0, c.numerator, c.denominator).MeasureLength(480), c.length)
            << int(c.numerator) << "/" << int(c.denominator);
}

TEST(TimeSignatureTest, BrokenEntriesNeverGiveAZeroLength)
{
    EXPECT_EQ(Entry(0, 0, 4).MeasureLength(480), 1920u); // taken as 4/4
    // One zero field discards the other as well: 3/0 counts as 4/4 with 1920 ticks, not as 3/4
    // with 1440.
    EXPECT_EQ(Entry(0, 3, 0).MeasureLength(480), 1920u);
    EXPECT_EQ(Entry(0, 1, 16).MeasureLength(1), 1u); // 4 / 16 truncates to 0: at least 1 tick
    EXPECT_EQ(Entry(0, 4, 4).MeasureLength(0), 1u);
    EXPECT_EQ(Entry(0, 4, 0).BeatLength(480), 480u);
    // A beat has the same floor as a measure: 2 * 4 / 16 truncates to 0 and is raised to 1.
    EXPECT_EQ(Entry(0, 4, 16).BeatLength(2), 1u);
}

TEST(TimeSignatureTest, MarkIsCutToItsField)
{
    TimeSignature entry;
    entry.SetMark(std::string(100, 'x'));
    // The field has 64 bytes and the last one is kept for the terminating NUL.
    EXPECT_EQ(entry.Mark().size(), 63u);
    EXPECT_EQ(entry.mark[63], '\0');
    // 32 double-byte characters are 64 bytes: only 31 fit, never half of one.
    std::string wide;
    // A plain cut at 63 bytes would keep the first half of the 32nd character, so the text has to
    // end at 62.
    for (int i = 0; i < 32; ++i)
        wide += "\x82\xA0";
    entry.SetMark(wide);
    EXPECT_EQ(entry.Mark().size(), 62u);
}

TEST(TimeSignatureTest, KeyNames)
{
    // Four groups of eight: 0 to 7 are major keys with that many sharps, 8 to 15 major keys with 0
    // to 7 flats, and 16 to 31 repeat this for minor. Key 29 is 24 + 5, the minor key with five
    // flats, Bb minor.
    EXPECT_EQ(std::string(KeyName(0)), "C major");
    EXPECT_EQ(std::string(KeyName(7)), "C# major");
    EXPECT_EQ(std::string(KeyName(8)), "C major");
    EXPECT_EQ(std::string(KeyName(10)), "Bb major");
    EXPECT_EQ(std::string(KeyName(15)), "Cb major");
    EXPECT_EQ(std::string(KeyName(16)), "A minor");
    EXPECT_EQ(std::string(KeyName(23)), "A# minor");
    EXPECT_EQ(std::string(KeyName(29)), "Bb minor");
    EXPECT_EQ(std::string(KeyName(31)), "Ab minor");
    EXPECT_EQ(std::string(KeyName(32)), "?");
    EXPECT_EQ(std::string(KeyName(40)), "?");
}

TEST_F(TimeSignatureListTest, TicksToPositionAtTheBarline)
{
    uint32_t length = 0;
    // The optional second argument receives the length of the measure that the position falls in.
    EXPECT_EQ(conductor.TicksToPosition(1920, &length), Position(1, 0));
    EXPECT_EQ(length, 1920u);
    EXPECT_EQ(conductor.TicksToPosition(1919), Position(0, 1919));
    EXPECT_EQ(conductor.TicksToPosition(0), Position(0, 0));
    EXPECT_EQ(conductor.TicksToPosition(-5), Position(0, -5)); // signed comparison
}

TEST_F(TimeSignatureListTest, ConversionsWithAChange)
{
    // Measures 0 and 1 keep 1920 ticks, and from measure 2 on each has 1440.
    conductor.Set(Entry(2, 3, 4));
    EXPECT_EQ(conductor.PositionToTicks(Position(3, 0)), 1920 + 1920 + 1440);
    EXPECT_EQ(conductor.TicksToPosition(5280), Position(3, 0));
    uint32_t length = 0;
    // 5279 - 3840 = 1439, the last tick of the 3/4 measure. One more tick gives 3:0.
    EXPECT_EQ(conductor.TicksToPosition(5279, &length), Position(2, 1439));
    EXPECT_EQ(length, 1440u);
    // The tick is added even past the measure's length.
    EXPECT_EQ(conductor.PositionToTicks(Position(1, 5000)), 1920 + 5000);
    EXPECT_EQ(conductor.PositionToTicks(Position(0, -10)), -10);
    // A time is unsigned, so a position before the start is held at 0 where PositionToTicks
    // returns -10.
    EXPECT_EQ(conductor.PositionToTime(Position(0, -10)), 0u);
    // Round trip across many measures and the change.
    for (int64_t t = 0; t < 40000; t += 37)
        EXPECT_EQ(conductor.PositionToTicks(conductor.TicksToPosition(t)), t) << t;
}

TEST_F(TimeSignatureListTest, ConversionsFollowTheResolutionSource)
{
    // Nothing is told to the list. The next conversion reads 96 through the pointer, and a 4/4
    // measure becomes 384 ticks.
    resolution = 96;
    EXPECT_EQ(conductor.TicksToPosition(384), Position(1, 0));
    TimeSignatureList detached;
    // Without a source the list falls back to a resolution of 480.
    EXPECT_EQ(detached.Resolution(), 480);
    EXPECT_EQ(detached.PositionToTicks(Position(2, 0)), 3840); // empty list: 4/4
}

TEST_F(TimeSignatureListTest, FindRules)
{
    // Removes the fixture's entry at measure 0, so that the first entry starts later than the song
    // does.
    conductor.Clear();
    conductor.Set(Entry(2, 3, 4));
    conductor.Set(Entry(5, 6, 8));
    EXPECT_EQ(conductor.Find(0).measure, 2); // first entry above m: the first entry
    EXPECT_EQ(conductor.Find(2).measure, 2);
    EXPECT_EQ(conductor.Find(4).measure, 2);
    EXPECT_EQ(conductor.Find(5).measure, 5);
    EXPECT_EQ(conductor.Find(60000).measure, 5);
    // Both conversions use the entry Find gives, so they agree.
    for (int64_t t = 0; t < 20000; t += 41)
        EXPECT_EQ(conductor.PositionToTicks(conductor.TicksToPosition(t)), t) << t;
    // Measures 0 and 1 lie before the first entry and borrow its 3/4: 2 * 1440 = 2880.
    EXPECT_EQ(conductor.PositionToTicks(Position(2, 0)), 2880);
}

TEST_F(TimeSignatureListTest, BrokenConductorsStillConvert)
{
    // Zero numerator and denominator, unsorted and repeated measures: every
    // conversion finishes, and both directions agree.
    conductor.Clear();
    // InsertAt puts an entry at the given index without ordering or merging, which is how this
    // list gets its unsorted and repeated measures. Set would have sorted and replaced them.
    conductor.InsertAt(0, Entry(4, 0, 4));
    conductor.InsertAt(1, Entry(1, 3, 0));
    conductor.InsertAt(2, Entry(2, 7, 16));
    conductor.InsertAt(3, Entry(2, 2, 4));
    conductor.InsertAt(4, Entry(0, 1, 16));
    resolution = 1; // 1/16 at resolution 1 is 0 ticks: counted as 1
    for (int64_t t = 0; t < 5000; t += 3)
        EXPECT_EQ(conductor.PositionToTicks(conductor.TicksToPosition(t)), t) << t;
    for (uint32_t m = 0; m < 10; ++m)
        EXPECT_GE(conductor.MeasureLength(m), 1u);

    resolution = 480;
    // A huge tick count ends in the last representable measure instead of wrapping.
    Position far = conductor.TicksToPosition(INT64_C(0x7FFFFFFF));
    // From measure 5 on, the last entry below in list order is the 1/16 one, 120 ticks a measure.
    // All measures up to 65535 therefore cover only about 7.9 million ticks, and the rest of the
    // count stays in the tick of the last measure.
    EXPECT_EQ(far.measure, 65535);
    EXPECT_EQ(conductor.PositionToTicks(far), INT64_C(0x7FFFFFFF));
    // Beyond what a position can hold, the tick saturates.
    EXPECT_EQ(conductor.TicksToPosition(INT64_C(0xFFFFFFFF)), Position(65535, INT32_MAX));
}

TEST_F(TimeSignatureListTest, FindOnAnUnsortedListMatchesItsDefinition)
{
    conductor.Clear();
    // The numerators all differ, so each entry has its own length and a wrong pick would shift the
    // sums checked at the end.
    conductor.InsertAt(0, Entry(5, 5, 4));
    conductor.InsertAt(1, Entry(1, 1, 4));
    conductor.InsertAt(2, Entry(3, 3, 4));
    conductor.InsertAt(3, Entry(3, 2, 4));
    // m = 3: exact match, the first of the two; m = 4: the last entry (in
    // list order) below 4, the second entry at 3; m = 6: entry at 3 again
    // (index 3 is the last below 6); m = 0: the first entry.
    EXPECT_EQ(conductor.FindIndex(3), 2);
    EXPECT_EQ(conductor.FindIndex(4), 3);
    // An exact match wins wherever it stands, here at the front of the list.
    EXPECT_EQ(conductor.FindIndex(5), 0);
    EXPECT_EQ(conductor.FindIndex(6), 3);
    EXPECT_EQ(conductor.FindIndex(0), 0);
    // The conversions follow Find measure by measure.
    int64_t expected = 0;
    // The lengths start 2400, 480, 480, 1440, 960, so measures 1 to 5 begin at 2400, 2880, 3360,
    // 4800 and 5760. The sum grows after the check because a measure starts where the earlier ones
    // end.
    for (uint32_t m = 0; m < 10; ++m) {
        EXPECT_EQ(conductor.PositionToTicks(Position(static_cast<uint16_t>(m), 0)), expected) << m;
        expected += conductor.Find(m).MeasureLength(480);
    }
}

TEST_F(TimeSignatureListTest, RepairSortsAndFixes)
{
    conductor.Clear();
    conductor.InsertAt(0, Entry(3, 0, 0, 0, "broken"));
    conductor.InsertAt(1, Entry(0, 3, 4, 0, "first"));
    conductor.InsertAt(2, Entry(3, 2, 4, 0, "second at 3"));
    EXPECT_FALSE(conductor.IsWellFormed());
    // The result tells whether anything was changed, so the second call on the sorted list returns
    // false.
    EXPECT_TRUE(conductor.Repair());
    ASSERT_EQ(conductor.Count(), 2);
    EXPECT_EQ(conductor[0].Mark(), "first");
    EXPECT_EQ(conductor[1].Mark(), "broken"); // the first entry of a measure wins
    // The broken entry beat the valid 2/4 because it came first in the list. Its values are
    // replaced only with 4/4, and its mark stays.
    EXPECT_EQ(conductor[1].numerator, 4);
    EXPECT_EQ(conductor[1].denominator, 4);
    EXPECT_TRUE(conductor.IsWellFormed());
    EXPECT_FALSE(conductor.Repair());
    conductor.Clear();
    // An empty list also counts as in need of repair and gets one entry.
    EXPECT_TRUE(conductor.Repair());
    EXPECT_EQ(conductor.Count(), 1);
}

TEST_F(TimeSignatureListTest, QuantizePosition)
{
    // Strength is the percentage of the way to the grid line: 130 lies 10 ticks past 120, so 50
    // moves it by 5 to 125.
    struct Case {
        Position in;
        int32_t grid, strength;
        Position out;
    } cases[] = {
        {{1, 130}, 120, 100, {1, 120}},
        {{1, 130}, 120, 50, {1, 125}},
        {{1, 180}, 120, 100, {1, 240}}, // the half grid rounds up
        {{1, 1900}, 480, 100, {2, 0}},  // into the next measure
        {{1, 250}, 0, 100, {1, 480}},   // grid 0 is one beat
        {{1, 130}, 120, 0, {1, 130}},
    };
    for (const Case& c : cases) {
        Position out = conductor.QuantizePosition(c.in, c.grid, c.strength);
        EXPECT_EQ(out, c.out) << c.in.tick << " grid " << c.grid << " at " << c.strength;
    }
    conductor.Set(Entry(3, 6, 0)); // broken denominator: a beat of 480, no division by zero
    EXPECT_EQ(conductor.QuantizePosition(Position(3, 300), 0, 100), Position(3, 480));
}

TEST(TimeSignatureListParseTest, ParseAndFormat)
{
    // The current measure is used only when the text starts with its separator. An empty text
    // gives 0:0 even with 5 as current, and numbers out of range are held at 0 or 65535.
    struct Case {
        const char* text;
        uint16_t current;
        Position out;
    } cases[] = {
        {"12", 0, {12, 0}},
        {"12:240", 0, {12, 240}},
        {"12.240", 0, {12, 240}},
        {":240", 7, {7, 240}},
        {".5", 3, {3, 5}},
        {"  4:10", 0, {4, 10}},
        {"-3:10", 0, {0, 10}},
        {"7", 9, {7, 0}},
        {"", 5, {0, 0}},
        {"12:240 (Start)", 0, {12, 240}},
        {"99999:1", 0, {65535, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeSignatureList::ParsePosition(c.text, c.current), c.out) << c.text;
    // The measure is padded with blanks and the tick with zeros to four places. A longer number
    // widens the text instead of being cut.
    EXPECT_EQ(TimeSignatureList::FormatPosition(Position(1, 5)), "   1:0005");
    EXPECT_EQ(TimeSignatureList::FormatPosition(Position(12345, 1919)), "12345:1919");
}

TEST_F(TimeSignatureListTest, EditingOperations)
{
    conductor.Set(Entry(4, 3, 4, 0, "a"));
    // Added after measure 4 but found at index 1: Set keeps the list in order of measure.
    conductor.Set(Entry(2, 2, 4, 0, "b"));
    ASSERT_EQ(conductor.Count(), 3);
    EXPECT_EQ(conductor[1].measure, 2);
    conductor.Set(Entry(2, 5, 4, 3, "c")); // same measure: replaced whole, count unchanged
    EXPECT_EQ(conductor.Count(), 3);
    EXPECT_EQ(conductor[1].numerator, 5);
    EXPECT_EQ(conductor[1].Mark(), "c");

    conductor.RemoveAt(1);
    EXPECT_EQ(conductor.Count(), 2);
    conductor.RemoveAt(5); // out of range: nothing
    EXPECT_EQ(conductor.Count(), 2);
    conductor.InsertAt(1, Entry(3, 7, 8));
    EXPECT_EQ(conductor[1].measure, 3);

    // The clone comes back as the base type of undo data, so its type id and a cast have to
    // identify it.
    std::unique_ptr<UndoObject> clone = conductor.Clone();
    EXPECT_EQ(clone->TypeId(), UndoTypeId::TimeSignatureList);
    auto* copy = dynamic_cast<TimeSignatureList*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Entries(), conductor.Entries());
    // The copy points to the same resolution field as the original, so that field has to outlive
    // both.
    EXPECT_EQ(copy->ResolutionSource(), &resolution);

    // Resize does not keep what was there: all three entries come out fresh, even the two that
    // existed before.
    conductor.Resize(3);
    ASSERT_EQ(conductor.Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(conductor[i], TimeSignature());

    conductor.Assign(*copy);
    EXPECT_EQ(conductor.Entries(), copy->Entries());
    conductor.Clear();
    EXPECT_EQ(conductor.Count(), 0);
    EXPECT_EQ(conductor.Find(3).numerator, 4); // empty list: a 4/4 stand-in
}

} // namespace
