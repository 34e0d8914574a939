/*
 * Checks the list editing operations by comparing whole tracks, as rows of plain numbers, with the
 * expected result. A test fills track 20 or builds lists by hand, runs an operation and flattens
 * the list again, the EVENT_END included, so a wrong track end fails as surely as a wrong note.
 * Clips are separate lists whose times count from 0 and whose EVENT_END gives their length.
 * Positions are measure and tick, both counted from 0, and the new song made before each test
 * supplies the measure lengths that turn them into ticks.
 */
#include "model/EditDisplayFilter.h"
#include "model/ListOperations.h"
#include "model/SelectionMask.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

// kind, time, gate, value of one event.
using Row = std::tuple<int, uint32_t, int, int>;

// A new song (resolution 480, 4/4); track 20 is filled by each test with Fill.
class ListOperationsTest : public ::testing::Test {
protected:
    void SetUp() override { song.NewSong(); }

    EventList& Track() { return song.Events(20); }

    // Replace the track with these events (in time order) and an EVENT_END at end.
    void Fill(const std::vector<Row>& rows, uint32_t end)
    {
        EventList& list = Track();
        list.Clear();
        // The event number is fixed at 0 because a row has no field for it; a test that depends on
        // controller numbers has to append its events itself.
        for (const auto& [kind, time, gate, value] : rows)
            list.Append(std::make_unique<Event>(
                static_cast<uint8_t>(kind), 0, time, static_cast<uint16_t>(gate), static_cast<uint16_t>(value)));
        list.Append(std::make_unique<Event>(EVENT_END, 0, end, 0, 0));
        // Normalize runs once, after the last append, so that the cached positions fit the times
        // before an operation reads them.
        list.Normalize();
    }

    // The EVENT_END comes out as the last row. The event number is left out, so two lists that
    // differ only there compare equal.
    static std::vector<Row> Rows(const EventList& list)
    {
        std::vector<Row> rows;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const Event* e = list.Get(i);
            rows.emplace_back(e->kind, e->time, e->gate, e->value);
        }
        return rows;
    }

    static SelectionMask MaskOf(std::initializer_list<uint32_t> flags) { return SelectionMask(flags); }

    VDLFile song;
};

constexpr int END = EVENT_END;
// Measure n starts at n * M as long as the time signature stays 4/4: Position(2, 0) is tick 3840.
constexpr uint32_t M = 1920; // one 4/4 measure at 480

TEST_F(ListOperationsTest, CopyRangeIncludesBothEndsAndEndsAtRangeLength)
{
    // Measure 2 runs from 3840; 3:0 is 5760.
    Fill({{60, 3000, 10, 1}, {61, 2 * M, 10, 2}, {62, 2 * M + 100, 10, 3}, {63, 3 * M, 10, 4}, {64, 3 * M + 1, 10, 5}},
        4 * M);
    EventList clip;
    // The null mask selects every event in the range. Times become relative to the range start, so
    // 3940 turns into 100. The event at 5760 still belongs to the range, the one at 5761 does not.
    CopyRange(Track(), nullptr, clip, Position(2, 0), Position(3, 0));
    EXPECT_EQ(Rows(clip), (std::vector<Row> {{61, 0, 10, 2}, {62, 100, 10, 3}, {63, 1920, 10, 4}, {END, 1920, 0, 0}}));
    EXPECT_EQ(clip.Length(), 1920u);
    // The clip stays without a song, so its times are plain tick offsets that can be merged at
    // another position.
    EXPECT_EQ(clip.Song(), nullptr);

    // With a mask only the flagged events of the range are copied.
    const SelectionMask mask = MaskOf({1, 0, 1, 0, 0, 0});
    // The clip still holds the first copy, which this call must replace. Flags count from the
    // start of the track, not of the range: index 0 is flagged but lies at 3000, before the range,
    // so only index 2 is copied.
    CopyRange(Track(), &mask, clip, Position(2, 0), Position(3, 0));
    EXPECT_EQ(Rows(clip), (std::vector<Row> {{62, 100, 10, 3}, {END, 1920, 0, 0}}));
}

TEST_F(ListOperationsTest, CopyPositionRangeExcludesTheEventAtTheEnd)
{
    Fill({{61, 2 * M, 10, 2}, {63, 3 * M, 10, 4}}, 4 * M);
    EventList clip;
    // The event at 5760 is left out here, unlike with CopyRange, but the clip still ends at 1920,
    // the full length of the range.
    CopyPositionRange(Track(), clip, Position(2, 0), Position(3, 0));
    EXPECT_EQ(Rows(clip), (std::vector<Row> {{61, 0, 10, 2}, {END, 1920, 0, 0}}));
}

TEST_F(ListOperationsTest, EraseRangeDeletesSelectedEventsAndKeepsTheRest)
{
    Fill({{60, M - 1, 0, 0}, {61, M, 0, 0}, {62, M + 5, 0, 0}, {63, 2 * M, 0, 0}}, 2 * M);
    // The EVENT_END lies at the end of the range and is flagged; it is never erased.
    const SelectionMask mask = MaskOf({1, 1, 0, 1, 1});
    // Both ends belong to the range: 61 at 1920 and 63 at 3840 go. 60 is flagged but lies one tick
    // too early, and 62 is inside but not flagged.
    EraseRange(Track(), &mask, Position(1, 0), Position(2, 0));
    EXPECT_EQ(Rows(Track()), (std::vector<Row> {{60, M - 1, 0, 0}, {62, M + 5, 0, 0}, {END, 2 * M, 0, 0}}));
}

TEST_F(ListOperationsTest, EraseRangeIgnoresEventsBeyondTheMask)
{
    Fill({{60, M, 0, 0}, {61, M, 0, 0}, {62, M, 0, 0}}, 2 * M);
    // Two flags for four events: an index past the end of the mask counts as not selected, so 62
    // stays although it lies in the range.
    const SelectionMask shortMask = MaskOf({0, 1});
    EraseRange(Track(), &shortMask, Position(1, 0), Position(2, 0));
    EXPECT_EQ(Rows(Track()), (std::vector<Row> {{60, M, 0, 0}, {62, M, 0, 0}, {END, 2 * M, 0, 0}}));
}

TEST_F(ListOperationsTest, DeleteShiftRemovesTheMeasureAndPullsLaterEventsBack)
{
    Fill({{60, 100, 0, 0}, {61, M, 0, 0}, {62, 2 * M - 1, 0, 0}, {63, 2 * M, 0, 0}, {64, 3 * M + 7, 0, 0}}, 4 * M);
    // The end is exclusive here: 62 at 3839 is deleted, while 63 at 3840 survives and moves back
    // by 1920 ticks to the start of the gap. The EVENT_END moves by the same amount.
    DeleteShift(Track(), Position(1, 0), Position(2, 0));
    EXPECT_EQ(
        Rows(Track()), (std::vector<Row> {{60, 100, 0, 0}, {63, M, 0, 0}, {64, 2 * M + 7, 0, 0}, {END, 3 * M, 0, 0}}));
    // The cached position has to follow the new time, or operations that search by position would
    // look in the old measure.
    EXPECT_EQ(Track().Get(1)->GetPosition(), Position(1, 0));
}

TEST_F(ListOperationsTest, DeleteShiftWithAnEmptyOrReversedRangeChangesNothing)
{
    Fill({{60, M, 0, 0}, {61, 2 * M, 0, 0}}, 3 * M);
    const auto before = Rows(Track());
    // A reversed range must not count as a negative length, which would push later events forward
    // instead of back.
    DeleteShift(Track(), Position(2, 0), Position(1, 0));
    DeleteShift(Track(), Position(1, 0), Position(1, 0));
    EXPECT_EQ(Rows(Track()), before);
}

TEST_F(ListOperationsTest, InsertBlankMovesEventsFromThePositionOn)
{
    Fill({{60, M - 1, 0, 0}, {61, M, 0, 0}, {62, M + 1, 0, 0}}, 2 * M);
    // An event exactly at the position moves too: 61 goes from 1920 to 2400, while 60 at 1919
    // stays.
    InsertBlank(Track(), Position(1, 0), 480);
    EXPECT_EQ(Rows(Track()),
        (std::vector<Row> {{60, M - 1, 0, 0}, {61, M + 480, 0, 0}, {62, M + 481, 0, 0}, {END, 2 * M + 480, 0, 0}}));
    const auto before = Rows(Track());
    // Zero and negative lengths are ignored, so this call cannot be used to pull events back.
    InsertBlank(Track(), Position(0, 0), 0);
    InsertBlank(Track(), Position(0, 0), -5);
    EXPECT_EQ(Rows(Track()), before);
}

TEST_F(ListOperationsTest, MergeClipPutsClipEventsAfterExistingOnesAtTheSameTime)
{
    Fill({{60, 5 * M, 0, 1}, {61, 5 * M + 10, 0, 2}}, 6 * M);
    EventList clip;
    clip.Append(std::make_unique<Event>(70, 0, 0, 0, 3));
    clip.Append(std::make_unique<Event>(71, 0, 5, 0, 4));
    clip.Append(std::make_unique<Event>(72, 0, 10, 0, 5));
    clip.Append(std::make_unique<Event>(EVENT_END, 0, 20, 0, 0));
    clip.Normalize();
    // At equal times the existing event stays first: 60 before 70 at 9600, and 61 before 72 at
    // 9610. The clip would end at 9620, before the track's end at 11520, so the track's end is
    // kept.
    MergeClip(Track(), clip, Position(5, 0));
    EXPECT_EQ(Rows(Track()),
        (std::vector<Row> {{60, 5 * M, 0, 1}, {70, 5 * M, 0, 3}, {71, 5 * M + 5, 0, 4}, {61, 5 * M + 10, 0, 2},
            {72, 5 * M + 10, 0, 5}, {END, 6 * M, 0, 0}}));
}

TEST_F(ListOperationsTest, MergeClipMovesTheEndToTheClipEnd)
{
    // A track ending at 4:0 gets a 1920-tick clip at 5:0: its end moves to 6:0.
    Fill({{60, M, 0, 0}}, 4 * M);
    EventList clip;
    clip.Append(std::make_unique<Event>(70, 0, 100, 0, 0));
    clip.Append(std::make_unique<Event>(EVENT_END, 0, 1920, 0, 0));
    clip.Normalize();
    MergeClip(Track(), clip, Position(5, 0));
    EXPECT_EQ(Rows(Track()), (std::vector<Row> {{60, M, 0, 0}, {70, 5 * M + 100, 0, 0}, {END, 6 * M, 0, 0}}));
    EXPECT_EQ(Track().Get(2)->GetPosition(), Position(6, 0));

    // A later end stays where it is; a list merged into itself doubles.
    MergeClip(Track(), clip, Position(0, 0));
    EXPECT_EQ(Track().Get(Track().Count() - 1)->time, 6 * M);
    // The list now holds 70, 60, 70 and the EVENT_END. Merging it into itself doubles the three
    // events but not the end: 2 * 4 - 1 = 7. Source and target are the same object here, so the
    // merge must not run over the events it is adding.
    const int32_t count = Track().Count();
    MergeClip(Track(), Track(), Position(0, 0));
    EXPECT_EQ(Track().Count(), 2 * count - 1);
}

TEST_F(ListOperationsTest, InsertPasteOpensAGapForTheClip)
{
    Fill({{60, 100, 0, 0}, {61, M, 0, 0}, {62, M + 10, 0, 0}}, 2 * M);
    EventList clip;
    clip.Append(std::make_unique<Event>(70, 0, 0, 0, 0));
    clip.Append(std::make_unique<Event>(71, 0, 479, 0, 0));
    clip.Append(std::make_unique<Event>(EVENT_END, 0, 480, 0, 0));
    clip.Normalize();
    // The gap has to be opened before the merge; the other way round, the blank would push the
    // clip's own events back as well. With a clip length of 480, 61 moves to M + 480, one tick
    // behind the last clip event at M + 479.
    InsertBlank(Track(), Position(1, 0), clip.Length());
    MergeClip(Track(), clip, Position(1, 0));
    EXPECT_EQ(Rows(Track()),
        (std::vector<Row> {{60, 100, 0, 0}, {70, M, 0, 0}, {71, M + 479, 0, 0}, {61, M + 480, 0, 0},
            {62, M + 490, 0, 0}, {END, 2 * M + 480, 0, 0}}));
}

TEST_F(ListOperationsTest, ErasePositionRangeUsesCachedPositions)
{
    Fill({{60, M - 1, 0, 0}, {61, M, 0, 0}, {62, 2 * M - 1, 0, 0}, {63, 2 * M, 0, 0}}, 2 * M);
    // The end is exclusive: 62 at 3839 goes, 63 at 3840 stays.
    ErasePositionRange(Track(), Position(1, 0), Position(2, 0));
    EXPECT_EQ(Rows(Track()), (std::vector<Row> {{60, M - 1, 0, 0}, {63, 2 * M, 0, 0}, {END, 2 * M, 0, 0}}));
    // A range holding only the EVENT_END keeps it.
    ErasePositionRange(Track(), Position(2, 0), Position(9, 0));
    // Note 63 at 2:0 lies in this second range as well and is erased; the EVENT_END at the same
    // tick remains.
    EXPECT_EQ(Rows(Track()), (std::vector<Row> {{60, M - 1, 0, 0}, {END, 2 * M, 0, 0}}));
}

TEST_F(ListOperationsTest, PasteAtIndexInsertsAtThePreviousEventsTime)
{
    Fill({{60, 100, 0, 0}, {61, 200, 0, 0}, {62, 300, 0, 0}}, 400);
    EventList clip;
    clip.Append(std::make_unique<Event>(70, 0, 0, 0, 0));
    clip.Append(std::make_unique<Event>(71, 0, 30, 0, 0));
    clip.Append(std::make_unique<Event>(EVENT_END, 0, 50, 0, 0));
    clip.Normalize();

    struct Case {
        int32_t index;
        std::vector<Row> expected;
    };
    // The clip is 50 ticks long, and everything behind it moves by that much. For index 2 it
    // starts at 200, the time of the event before it, and 62 moves from 300 to 350. Index 0 has no
    // previous event, so the clip starts at 100, the time of the first one.
    const std::vector<Case> cases = {
        {2, {{60, 100, 0, 0}, {61, 200, 0, 0}, {70, 200, 0, 0}, {71, 230, 0, 0}, {62, 350, 0, 0}, {END, 450, 0, 0}}},
        {0, {{70, 100, 0, 0}, {71, 130, 0, 0}, {60, 150, 0, 0}, {61, 250, 0, 0}, {62, 350, 0, 0}, {END, 450, 0, 0}}},
        // Behind the EVENT_END is not a place: the clip goes in front of it.
        {9, {{60, 100, 0, 0}, {61, 200, 0, 0}, {62, 300, 0, 0}, {70, 300, 0, 0}, {71, 330, 0, 0}, {END, 450, 0, 0}}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh track, because the paste before it moved events and added the
        // clip.
        Fill({{60, 100, 0, 0}, {61, 200, 0, 0}, {62, 300, 0, 0}}, 400);
        PasteAtIndex(Track(), clip, c.index);
        EXPECT_EQ(Rows(Track()), c.expected) << "index " << c.index;
    }
}

TEST_F(ListOperationsTest, RangeOperationsNeedASong)
{
    EventList detached;
    detached.Append(std::make_unique<Event>(EVENT_END, 0, 0, 0, 0));
    EventList clip;
    // Without a song there are no measure lengths to turn a position into ticks, so the operation
    // throws instead of assuming a time signature.
    EXPECT_THROW(CopyRange(detached, nullptr, clip, Position(), Position(1, 0)), std::logic_error);
    EXPECT_THROW(EraseRange(detached, nullptr, Position(), Position(1, 0)), std::logic_error);
    EXPECT_THROW(ErasePositionRange(detached, Position(), Position(1, 0)), std::logic_error);
    // A list without a song merges at time 0.
    EventList piece;
    piece.Append(std::make_unique<Event>(60, 0, 7, 0, 0));
    piece.Append(std::make_unique<Event>(EVENT_END, 0, 9, 0, 0));
    piece.Normalize();
    // The position 3:0 has no effect here: the note keeps its clip time 7, and the end moves from
    // 0 to the clip's end at 9.
    MergeClip(detached, piece, Position(3, 0));
    EXPECT_EQ(Rows(detached), (std::vector<Row> {{60, 7, 0, 0}, {END, 9, 0, 0}}));
}

TEST_F(ListOperationsTest, MaskModesAddAndNarrow)
{
    // 0: note 10, 1: CC, 2: note 60, 3: note 100, 4: end
    Fill({{10, 0, 0, 0}, {EVENT_CC, 0, 0, 0}, {60, 0, 0, 0}, {100, 0, 0, 0}}, 0);
    struct Case {
        SelectionMask start;
        int32_t lowest, highest;
        MaskMode mode;
        SelectionMask expected;
    };
    // A bound of -1 leaves that side open. Add sets flags for notes in the range and keeps those
    // already set, so the CC stays flagged in the second case. Narrow only clears: in the third
    // case 60 is not added, and the CC and the end lose their flags because they are not notes.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 0}, 50, 70, MaskMode::Add, {0, 0, 1, 0, 0}},
        {{1, 1, 0, 0, 0}, 50, -1, MaskMode::Add, {1, 1, 1, 1, 0}},
        {{1, 1, 0, 1, 1}, -1, 60, MaskMode::Narrow, {1, 0, 0, 0, 0}},
        {{1, 1, 1, 1, 1}, -1, -1, MaskMode::Narrow, {1, 0, 1, 1, 0}},
        {{0, 0, 0, 0, 0}, 0, 115, MaskMode::Narrow, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SelectionMask mask = c.start;
        SelectNoteRange(mask, Track(), c.lowest, c.highest, c.mode);
        EXPECT_EQ(mask, c.expected) << c.lowest << ".." << c.highest;
    }
}

TEST_F(ListOperationsTest, DisplayFilterClearsHiddenEventsFromAMask)
{
    EventList& list = Track();
    list.Clear();
    list.Append(std::make_unique<Event>(60, 0, 0, 0, 0));
    list.Append(std::make_unique<Event>(61, 0, 0, 0, 0));
    list.Append(std::make_unique<Event>(EVENT_CC, 7, 0, 0, 0));
    list.Append(std::make_unique<Event>(EVENT_CC, 10, 0, 0, 0));
    list.Append(std::make_unique<Event>(EVENT_PC, 0, 0, 0, 0));
    list.Append(std::make_unique<Event>(EVENT_REST, 0, 0, 0, 0));
    list.Append(std::make_unique<Event>(EVENT_TEXT, 0, 0, 0, 0));
    list.Append(std::make_unique<Event>(EVENT_END, 0, 0, 0, 0));
    list.Normalize();
    // Parentheses give eight flags of 1, one for each event above; braces would make a mask of the
    // two values 8 and 1.
    const SelectionMask all(8, 1);

    // A filter with its default settings shows everything, so it clears no flag.
    EditDisplayFilter everything;
    SelectionMask mask = all;
    everything.ApplyToMask(mask, list);
    EXPECT_EQ(mask, all);

    EditDisplayFilter onlyControl7;
    onlyControl7.allEvents = false;
    onlyControl7.controlMask.set(7);
    mask = all;
    onlyControl7.ApplyToMask(mask, list);
    // Only CC 7 at index 2 remains, together with the EVENT_END, which keeps its flag although no
    // setting names it.
    EXPECT_EQ(mask, (SelectionMask {0, 0, 1, 0, 0, 0, 0, 1}));

    EditDisplayFilter notesAndTexts;
    notesAndTexts.allEvents = false;
    notesAndTexts.allNotes = true;
    notesAndTexts.texts = true;
    // The mask is filtered in place, so it is filled again before the next filter; otherwise flags
    // cleared earlier would stay cleared.
    mask = all;
    notesAndTexts.ApplyToMask(mask, list);
    EXPECT_EQ(mask, (SelectionMask {1, 1, 0, 0, 0, 0, 1, 1}));

    EditDisplayFilter note61;
    note61.allEvents = false;
    // With allNotes off, the single note bits decide: 61 stays and 60 is cleared.
    note61.noteMask.set(61);
    note61.programChanges = true;
    mask = all;
    note61.ApplyToMask(mask, list);
    EXPECT_EQ(mask, (SelectionMask {0, 1, 0, 0, 1, 0, 0, 1}));
}

} // namespace
