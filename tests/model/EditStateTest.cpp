/*
 * Checks the state that editing views share: the selection with its mask, the edit cursor, the
 * clipboard and the notices sent to a callback. The selection tests run on one hand-built track
 * whose four events make each mask easy to read. A selection is a range plus, for a single track,
 * one flag per event; the tests pin how the two are derived from each other.
 */
#include "model/AllTracks.h"
#include "model/EditState.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

// Ticks in one measure, so 1:960 is the time 1920 + 960 = 2880.
constexpr uint32_t M = 1920;

class EditStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        song.NewSong();
        // Track 20: notes at 1:0, 1:960, 2:0 and the EVENT_END at 3:0.
        EventList& list = song.Events(20);
        // Drops what the new song put into the track, so that the notes have indices 0 to 2 and
        // the EVENT_END index 3.
        list.Clear();
        for (uint32_t t : {M, M + 960, 2 * M})
            list.Append(std::make_unique<Event>(60, 0, t, 10, 100));
        list.Append(std::make_unique<Event>(EVENT_END, 0, 3 * M, 0, 0));
        list.Normalize();
        // Attached last, so told holds only what the test itself causes.
        state.SetNotify([this](int32_t code, int32_t a, int32_t b) { told.emplace_back(code, a, b); });
    }

    VDLFile song;
    EditState state {song};
    std::vector<std::tuple<int32_t, int32_t, int32_t>> told;
};

TEST_F(EditStateTest, SelectRangeFlagsEventsInsideTheHalfOpenRange)
{
    // The result tells whether any event was flagged. The notes at 1920 and 2880 are inside; the
    // one at 3840 equals the range end and is left out.
    EXPECT_TRUE(state.SelectRange(20, Position(1, 0), Position(2, 0)));
    const EditSelection& s = state.Selection();
    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.track, 20);
    EXPECT_EQ(s.mask, (SelectionMask {1, 1, 0, 0}));
    EXPECT_FALSE(s.IsEmpty());

    // A range without events is still an active selection: false means an empty mask, not a
    // refused call.
    EXPECT_FALSE(state.SelectRange(20, Position(5, 0), Position(6, 0)));
    EXPECT_TRUE(state.Selection().active);
    EXPECT_TRUE(state.Selection().IsEmpty());

    // All tracks: only the range.
    EXPECT_FALSE(state.SelectRange(-1, Position(1, 0), Position(2, 0)));
    EXPECT_TRUE(state.Selection().IsAllTracks());
    EXPECT_TRUE(state.Selection().mask.empty());
    EXPECT_EQ(state.Selection().to, Position(2, 0));
    EXPECT_TRUE(told.empty()); // the caller broadcasts after adjusting the mask
}

// The range is derived from the chosen events: it starts at the first one and ends at the event
// after the last. Choosing index 1 alone gives 1:960 to 2:0.
TEST_F(EditStateTest, SelectIndexRangeOrdersClampsAndNeverTakesTheEnd)
{
    struct Case {
        int32_t first, last;
        SelectionMask mask;
        Position from, to;
    };
    // Reversed ends are swapped, and -5 to 99 is clamped to the three notes. The EVENT_END is not
    // flagged but supplies the range end 3:0 when the last note is chosen.
    const std::vector<Case> cases = {
        {0, 1, {1, 1, 0, 0}, Position(1, 0), Position(2, 0)},
        {2, 0, {1, 1, 1, 0}, Position(1, 0), Position(3, 0)},
        {-5, 99, {1, 1, 1, 0}, Position(1, 0), Position(3, 0)},
        {1, 1, {0, 1, 0, 0}, Position(1, 960), Position(2, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(state.SelectIndexRange(20, c.first, c.last));
        EXPECT_EQ(state.Selection().mask, c.mask) << c.first << ".." << c.last;
        EXPECT_EQ(state.Selection().from, c.from) << c.first << ".." << c.last;
        EXPECT_EQ(state.Selection().to, c.to) << c.first << ".." << c.last;
    }
    // A track with only its EVENT_END selects nothing.
    EXPECT_FALSE(state.SelectIndexRange(40, 0, -1));
    // The mask still has one entry for each event, here the EVENT_END, and the range has no
    // length.
    EXPECT_EQ(state.Selection().mask, (SelectionMask {0}));
    EXPECT_EQ(state.Selection().from, state.Selection().to);
}

TEST_F(EditStateTest, ClearingAndDroppingTheSelection)
{
    state.SelectRange(20, Position(1, 0), Position(2, 0));
    // Returns true because a track's selection was actually dropped. Its mask is tied to event
    // indices, which mean nothing once the events change.
    EXPECT_TRUE(state.DropTrackSelection());
    EXPECT_FALSE(state.Selection().active);
    EXPECT_EQ(state.Selection().track, -1);
    EXPECT_TRUE(state.Selection().mask.empty());
    // An all-tracks selection is not tied to a track's events and stays.
    state.SelectRange(-1, Position(1, 0), Position(2, 0));
    EXPECT_FALSE(state.DropTrackSelection());
    EXPECT_TRUE(state.Selection().active);
    state.ClearSelection();
    EXPECT_FALSE(state.Selection().active);
}

TEST_F(EditStateTest, TheCursorBroadcastsOnlyWhileStopped)
{
    // The notice carries the measure and the tick of the new position.
    state.SetEditCursor(Position(4, 120));
    EXPECT_EQ(told, (std::vector<std::tuple<int32_t, int32_t, int32_t>> {{1024, 4, 120}}));
    // With the second argument true the position is stored as usual, but no notice goes out.
    state.SetEditCursor(Position(5, 0), true);
    EXPECT_EQ(state.EditCursor(), Position(5, 0));
    EXPECT_EQ(told.size(), 1u);
}

// Both kinds of clip sit behind one base pointer. Each typed getter returns null when the clip is
// of the other kind, so callers can test the pointer before using it.
TEST_F(EditStateTest, TheClipboardTellsItsClipsApartByTypeId)
{
    EXPECT_EQ(state.ClipboardList(), nullptr);
    state.SetClipboard(std::make_unique<EventList>());
    EXPECT_NE(state.ClipboardList(), nullptr);
    EXPECT_EQ(state.ClipboardAllTracks(), nullptr);
    state.SetClipboard(std::make_unique<AllTracks>());
    EXPECT_EQ(state.Clipboard()->TypeId(), 5);
    EXPECT_EQ(state.ClipboardList(), nullptr);
    // Cloning through the base must keep the concrete type, or the copy would no longer be
    // recognized as an all-tracks clip.
    const auto copy = state.Clipboard()->Clone();
    EXPECT_EQ(copy->TypeId(), 5);
}

} // namespace
