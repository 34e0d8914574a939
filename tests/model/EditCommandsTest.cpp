/*
 * Runs the edit commands against a real song and checks the events, the undo history and the
 * notices they leave behind. Each test puts a selection, a clipboard or an edit cursor into the
 * EditState, calls EditCommands for a target track, and reads the track back as the kinds or times
 * of its events. The commands change the song through the same EditState and UndoHistory that the
 * test inspects, so one call can be checked for its data, its undo step and its broadcast
 * together. A refused command must return false and leave all three as they were.
 */
#include "model/AllTracks.h"
#include "model/EditCommands.h"
#include "model/EditDisplayFilter.h"
#include "model/EditState.h"
#include "model/LumpChangeExpression.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

// Ticks in one measure of the new song: Position(3, 0) is the time 3 * 1920 = 5760.
constexpr uint32_t M = 1920;
using Notice = std::tuple<int32_t, int32_t, int32_t>;

// A new song; tracks 2, 3 and 11 (the rhythm track) get notes 60, 62, 64 at
// 1:0, 2:0 and 3:0 (after their setup events in measure 0) and end at 4:0.
class EditCommandsTest : public ::testing::Test {
protected:
    // Builds the tracks before the recorder is attached, so that told starts empty and tests can
    // assert on its emptiness or its last entry.
    void SetUp() override
    {
        song.NewSong();
        for (int32_t track : {2, 3, 11}) {
            EventList& list = song.Events(track);
            for (int k = 0; k < 3; ++k) {
                // The event is created with time 0 and the Position decides where it lands: k = 2
                // gives note 64 at 3:0.
                list.Insert(
                    std::make_unique<Event>(static_cast<uint8_t>(60 + 2 * k), 0, 0, 100, 100), Position(k + 1, 0));
                list.Normalize();
            }
            // The last event is the EVENT_END. Its time is written directly through the pointer,
            // so the list is normalized again afterwards.
            list.Get(list.Count() - 1)->time = 4 * M;
            list.Normalize();
        }
        // State and history share one recorder, which makes told.back() the latest notice from
        // either of them.
        auto record = [this](int32_t code, int32_t a, int32_t b) { told.emplace_back(code, a, b); };
        state.SetNotify(record);
        history.SetNotify(record);
    }

    // The kinds of the events of a track from measure 1 on.
    std::vector<int> Music(int32_t track)
    {
        // The EVENT_END counts as a kind here, so an untouched track reads 60, 62, 64, EVENT_END.
        std::vector<int> kinds;
        const EventList& list = song.Events(track);
        for (int32_t i = 0; i < list.Count(); ++i) {
            if (list.Get(i)->time >= M)
                kinds.push_back(list.Get(i)->kind);
        }
        return kinds;
    }
    std::vector<uint32_t> MusicTimes(int32_t track)
    {
        std::vector<uint32_t> times;
        const EventList& list = song.Events(track);
        for (int32_t i = 0; i < list.Count(); ++i) {
            if (list.Get(i)->time >= M)
                times.push_back(list.Get(i)->time);
        }
        return times;
    }
    // Gives the first event at exactly this time, or -1. Callers use the result as an index
    // without checking it, so they must ask for a time that is present.
    int32_t IndexAt(int32_t track, uint32_t time)
    {
        const EventList& list = song.Events(track);
        for (int32_t i = 0; i < list.Count(); ++i) {
            if (list.Get(i)->time == time)
                return i;
        }
        return -1;
    }

    // The order of these members matters: state and history take the song, and commands takes both
    // of them, so each must be constructed after what it refers to.
    VDLFile song;
    EditState state {song};
    UndoHistory history {song};
    EditCommands commands {state, history};
    std::vector<Notice> told;
    const EditTarget track2 {2, false};
};

// Checks every command in the table for a view of track 2 under four selections. A selection on
// another track must count like no selection, and the commands that work on one track only stay
// disabled for an all-tracks range.
TEST_F(EditCommandsTest, EnablingFollowsSelectionClipboardAndView)
{
    // The enumerators index expected[] below, so their order must match the order of the bools in
    // Case.
    enum Selection { None, ThisTrack, OtherTrack, AllTracksRange };
    // Clears first, so that None really leaves no selection from the round before.
    auto select = [this](Selection s) {
        state.ClearSelection();
        if (s == ThisTrack)
            state.SelectRange(2, Position(1, 0), Position(2, 0));
        else if (s == OtherTrack)
            state.SelectRange(3, Position(1, 0), Position(2, 0));
        else if (s == AllTracksRange)
            state.SelectRange(-1, Position(1, 0), Position(2, 0));
    };
    struct Case {
        int32_t command;
        bool none, thisTrack, otherTrack, allTracks;
    };
    const std::vector<Case> cases = {
        {EditCommandId::Copy, false, true, false, true}, {EditCommandId::Cut, false, true, false, true},
        {EditCommandId::DeleteShift, false, true, false, true}, {EditCommandId::InsertBlank, false, true, false, true},
        {EditCommandId::Transpose, false, true, false, true}, {EditCommandId::LumpChange, false, true, false, false},
        {EditCommandId::Quantize, false, true, false, false}, {EditCommandId::OctaveUp, false, true, false, false},
        {EditCommandId::OctaveDown, false, true, false, false}, {EditCommandId::Delete, true, true, true, true},
        {EditCommandId::SelectAll, true, true, true, true},
        {EditCommandId::Paste, false, false, false, false}, // empty clipboard
        {EditCommandId::Undo, false, false, false, false},  // empty history
    };
    for (const Case& c : cases) {
        const bool expected[] = {c.none, c.thisTrack, c.otherTrack, c.allTracks};
        for (Selection s : {None, ThisTrack, OtherTrack, AllTracksRange}) {
            select(s);
            EXPECT_EQ(commands.IsEnabled(c.command, track2), expected[s]) << c.command << " selection " << s;
        }
    }

    // Paste: a one-track clip everywhere, an all-tracks clip only in the list view.
    state.SetClipboard(std::make_unique<EventList>());
    // An empty EventList is enough to enable Paste: the type of the clip decides, not its
    // contents.
    EXPECT_TRUE(commands.IsEnabled(EditCommandId::Paste, track2));
    EXPECT_TRUE(commands.IsEnabled(EditCommandId::InsertPaste, {2, true}));
    state.SetClipboard(std::make_unique<AllTracks>());
    EXPECT_FALSE(commands.IsEnabled(EditCommandId::Paste, track2));
    EXPECT_TRUE(commands.IsEnabled(EditCommandId::Paste, {2, true}));
    EXPECT_TRUE(commands.IsEnabled(EditCommandId::InsertPaste, {2, true}));
}

// Covers the reasons for a refusal in turn: no selection, an empty clipboard, and a selection that
// belongs to track 3 while the target is track 2.
TEST_F(EditCommandsTest, DisabledCommandsChangeNothing)
{
    const auto before = Music(2);
    EXPECT_FALSE(commands.Cut(track2));
    EXPECT_FALSE(commands.Quantize(track2, 120, 100, false));
    EXPECT_FALSE(commands.Paste(track2));
    state.SelectRange(3, Position(1, 0), Position(4, 0));
    EXPECT_FALSE(commands.OctaveUp(track2));
    EXPECT_EQ(Music(2), before);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(told.empty());
}

TEST_F(EditCommandsTest, OneTrackCopyTakesTheSelectedEventAtTheRangeEnd)
{
    // Events 1:0 .. 2:0 selected by index: the range runs to 3:0 and the note at 2:0 is in it.
    const int32_t first = IndexAt(2, M);
    // The index range ends at the time of the event after the last one chosen. The notes at 1:0
    // and 2:0 are chosen, so the range ends at the note at 3:0.
    state.SelectIndexRange(2, first, first + 1);
    ASSERT_EQ(state.Selection().to, Position(3, 0));
    state.SelectRange(2, Position(2, 0), Position(3, 0));
    // The half-open range alone flags only the note at 2:0. Setting the flag by hand shows that a
    // one-track copy goes by the mask, even for an event exactly at the range end.
    state.Mask()[static_cast<size_t>(IndexAt(2, 3 * M))] = 1; // flag the note exactly at 3:0 too
    ASSERT_TRUE(commands.Copy(track2));
    const EventList* clip = state.ClipboardList();
    ASSERT_NE(clip, nullptr);
    // Notes 62 and 64 plus the closing EVENT_END. Clip times count from the range start, so the
    // note at 3:0 lands at 5760 - 3840 = 1920, the same time as the end.
    ASSERT_EQ(clip->Count(), 3);
    EXPECT_EQ(clip->Get(1)->time, M);
    EXPECT_EQ(clip->Get(2)->kind, EVENT_END);
    EXPECT_EQ(clip->Get(2)->time, M);
    EXPECT_FALSE(history.CanUndo()); // a copy changes no song data

    // The all-tracks copy of the same range leaves the note at 3:0 out.
    state.SelectRange(-1, Position(2, 0), Position(3, 0));
    // An all-tracks selection has no mask, so only the half-open range decides and each list holds
    // its events before 3:0 plus an end.
    ASSERT_TRUE(commands.Copy(track2));
    const AllTracks* clips = state.ClipboardAllTracks();
    ASSERT_NE(clips, nullptr);
    EXPECT_EQ(clips->lists[2].Count(), 2);
    EXPECT_EQ(clips->lists[2].Get(0)->kind, 62);
    EXPECT_EQ(clips->lists[40].Count(), 1); // an unused slot gives just an end
}

// The cut fills the clipboard and erases the notes at 1:0 and 2:0 in a single history entry, so
// one Undo brings both back.
TEST_F(EditCommandsTest, CutIsOneUndoStep)
{
    state.SelectRange(2, Position(1, 0), Position(3, 0));
    const auto before = Music(2);
    ASSERT_TRUE(commands.Run(EditCommandId::Cut, track2));
    EXPECT_EQ(Music(2), (std::vector<int> {64, EVENT_END}));
    // Two notes and the clip's own EVENT_END.
    EXPECT_EQ(state.ClipboardList()->Count(), 3);
    EXPECT_EQ(history.Depth(), 1);
    EXPECT_EQ(history.Slot(0)->name, "TInputWindowBase");
    EXPECT_EQ(told.back(), Notice(4, 2, -1));
    ASSERT_TRUE(commands.Run(EditCommandId::Undo, track2));
    EXPECT_EQ(Music(2), before);
    EXPECT_FALSE(commands.Run(EditCommandId::Quantize, track2)); // needs its dialog's values
}

TEST_F(EditCommandsTest, PasteAndInsertPasteAtTheEditCursor)
{
    state.SelectRange(2, Position(1, 0), Position(2, 0));
    ASSERT_TRUE(commands.Copy(track2)); // note 60 at 0, end at 1920
    state.SetEditCursor(Position(5, 0));
    ASSERT_TRUE(commands.Paste({3, false}));
    // The clip is pasted behind the old end at 4:0, so the end moves to the cursor plus the clip
    // length: 5 * 1920 + 1920 = 6 * 1920. The events already there keep their times.
    EXPECT_EQ(MusicTimes(3), (std::vector<uint32_t> {M, 2 * M, 3 * M, 5 * M, 6 * M}));

    state.SetEditCursor(Position(2, 0));
    // Unlike Paste, this first makes room: what stood at 2:0 or later moves by the clip length of
    // 1920, so note 62 goes from 2:0 to 3:0 and the end from 4:0 to 5:0.
    ASSERT_TRUE(commands.InsertPaste(track2));
    EXPECT_EQ(Music(2), (std::vector<int> {60, 60, 62, 64, EVENT_END}));
    EXPECT_EQ(MusicTimes(2), (std::vector<uint32_t> {M, 2 * M, 3 * M, 4 * M, 5 * M}));
    // One step for each paste; the copy recorded none.
    EXPECT_EQ(history.Depth(), 2);
}

// Checks the result on track 11, which is not the target track, to prove that every list of the
// clip reaches its own track. Note 60 is inserted at 3:0 and pushes note 64 to 4:0.
TEST_F(EditCommandsTest, AllTracksPasteIsAWholeSongStep)
{
    state.SelectRange(-1, Position(1, 0), Position(2, 0));
    ASSERT_TRUE(commands.Copy({2, true}));
    state.SetEditCursor(Position(3, 0));
    ASSERT_TRUE(commands.InsertPaste({2, true}));
    EXPECT_EQ(Music(11), (std::vector<int> {60, 62, 60, 64, EVENT_END}));
    EXPECT_EQ(MusicTimes(11), (std::vector<uint32_t> {M, 2 * M, 3 * M, 4 * M, 5 * M}));
    EXPECT_EQ(history.Slot(0)->name, "AllTrack");
    // The undo step holds the whole song instead of one track's list, since a single list could
    // not restore the other tracks.
    EXPECT_EQ(history.Slot(0)->object->TypeId(), UndoTypeId::VDLFile);
    EXPECT_EQ(told.back(), Notice(1, 0, 0));
    commands.Undo();
    EXPECT_EQ(Music(11), (std::vector<int> {60, 62, 64, EVENT_END}));
}

TEST_F(EditCommandsTest, DeleteErasesTheSelectionOrTheCursorRow)
{
    // Only note 62 at 2:0 lies in the range, and the later events stay where they are because a
    // plain delete closes no gap.
    state.SelectRange(2, Position(2, 0), Position(3, 0));
    ASSERT_TRUE(commands.Delete(track2));
    EXPECT_EQ(MusicTimes(2), (std::vector<uint32_t> {M, 3 * M, 4 * M}));

    state.ClearSelection();
    // With no selection the second argument names the event to delete, here note 60 at 1:0.
    ASSERT_TRUE(commands.Delete(track2, IndexAt(2, M)));
    EXPECT_EQ(Music(2), (std::vector<int> {64, EVENT_END}));
    // The EVENT_END's row and a separator row delete nothing and record nothing.
    const int32_t depth = history.Depth();
    // The EVENT_END is the last event of the list, so its index is Count() - 1; it must survive
    // because it closes the track.
    EXPECT_FALSE(commands.Delete(track2, song.Events(2).Count() - 1));
    EXPECT_FALSE(commands.Delete(track2, -1));
    EXPECT_EQ(history.Depth(), depth);
}

// The target is a single track, but the range covers all of them. The kind of selection therefore
// has to choose the undo object, or Undo would restore track 2 and leave tracks 3 and 11 changed.
TEST_F(EditCommandsTest, AllTracksChangesFromATrackViewAreUndoneOnEveryTrack)
{
    state.SelectRange(-1, Position(1, 0), Position(2, 0));
    ASSERT_TRUE(commands.Delete(track2));
    EXPECT_EQ(Music(3), (std::vector<int> {62, 64, EVENT_END}));
    EXPECT_EQ(history.Slot(0)->object->TypeId(), UndoTypeId::VDLFile);
    commands.Undo();
    EXPECT_EQ(Music(3), (std::vector<int> {60, 62, 64, EVENT_END}));
    EXPECT_EQ(Music(11), (std::vector<int> {60, 62, 64, EVENT_END}));
}

// The two commands are opposites: one erases the range and pulls later events back by its length,
// the other pushes events from the range start onwards by it.
TEST_F(EditCommandsTest, DeleteWithShiftAndInsertBlank)
{
    state.SelectRange(2, Position(1, 0), Position(2, 0));
    ASSERT_TRUE(commands.DeleteWithShift(track2));
    // Note 60 is gone and the rest moved one measure earlier, the end included: from 4:0 to 3:0.
    EXPECT_EQ(MusicTimes(2), (std::vector<uint32_t> {M, 2 * M, 3 * M}));
    EXPECT_EQ(Music(2), (std::vector<int> {62, 64, EVENT_END}));

    // Insert blank over all tracks moves only the tracks in use.
    song.Events(30).Insert(std::make_unique<Event>(70, 0, 0, 1, 1), Position(2, 0));
    // Track 30 gets a note behind the insertion point, so a shift applied to it by mistake would
    // show in its times.
    song.Events(30).Normalize();
    state.SelectRange(-1, Position(1, 0), Position(1, 480));
    ASSERT_TRUE(commands.InsertBlank(track2));
    // The range is 480 ticks long, so the note at 1:0 moves from 1920 to 2400.
    EXPECT_EQ(MusicTimes(3), (std::vector<uint32_t> {M + 480, 2 * M + 480, 3 * M + 480, 4 * M + 480}));
    EXPECT_EQ(MusicTimes(30), (std::vector<uint32_t> {2 * M, 2 * M}));
}

TEST_F(EditCommandsTest, TransposeOverAllTracksSkipsRhythmAndSfxTracks)
{
    // Track 3 is turned into an effects track, leaving track 2 as the one prepared track that may
    // change. Note 64 at 3:0 stays even there because the range ends at that position.
    song.Track(3).mode = TRACK_SFX;
    state.SelectRange(-1, Position(1, 0), Position(3, 0));
    ASSERT_TRUE(commands.Transpose(track2, 5));
    EXPECT_EQ(Music(2), (std::vector<int> {65, 67, 64, EVENT_END}));
    EXPECT_EQ(Music(3), (std::vector<int> {60, 62, 64, EVENT_END}));
    EXPECT_EQ(Music(11), (std::vector<int> {60, 62, 64, EVENT_END}));

    state.SelectRange(2, Position(1, 0), Position(2, 0));
    // A range on one track acts on that track alone: 65 - 12 = 53, while the note at 2:0 is
    // outside the range.
    ASSERT_TRUE(commands.Transpose(track2, -12));
    EXPECT_EQ(Music(2), (std::vector<int> {53, 67, 64, EVENT_END}));
}

// A note that cannot move a full octave keeps its pitch instead of being clamped, and the other
// selected notes still move.
TEST_F(EditCommandsTest, OctaveShiftsLeaveNotesThatWouldLeaveTheRange)
{
    EventList& list = song.Events(2);
    list.Get(IndexAt(2, M))->kind = 120;
    list.Get(IndexAt(2, 2 * M))->kind = 100;
    list.Get(IndexAt(2, 3 * M))->kind = 5;
    state.SelectRange(2, Position(0, 0), Position(9, 0)); // the setup controls are flagged too
    ASSERT_TRUE(commands.OctaveUp(track2));
    // 120 + 12 = 132 is above 127, so that note stays; 100 becomes 112 and 5 becomes 17.
    EXPECT_EQ(Music(2), (std::vector<int> {120, 112, 17, EVENT_END}));
    // The kind field is the pitch for notes only. Adding 12 to a control event's kind would turn
    // it into another type of event.
    EXPECT_EQ(list.Get(0)->kind, EVENT_CC);
    ASSERT_TRUE(commands.OctaveDown(track2));
    ASSERT_TRUE(commands.OctaveDown(track2));
    // Two octaves down give 120 to 96 and 112 to 88. The last note goes from 17 to 5 and then
    // stays, since 5 - 12 is below 0.
    EXPECT_EQ(Music(2), (std::vector<int> {96, 88, 5, EVENT_END}));
}

TEST_F(EditCommandsTest, QuantizeAndLumpChangeActOnTheSelection)
{
    EventList& list = song.Events(2);
    // Moves the note 130 ticks into the measure, 10 past the nearest multiple of 120. Full
    // strength brings it exactly onto the grid at 120.
    list.Get(IndexAt(2, M))->time = M + 130;
    list.Normalize();
    state.SelectRange(2, Position(1, 0), Position(2, 0));
    ASSERT_TRUE(commands.Quantize(track2, 120, 100, false));
    EXPECT_EQ(MusicTimes(2).front(), M + 120);

    state.SelectRange(2, Position(1, 0), Position(2, 0));
    const auto request = LumpChangeExpression::Parse(LumpParameter::Value, "*2");
    ASSERT_TRUE(request);
    ASSERT_TRUE(commands.LumpChange(track2, *request, nullptr));
    // 100 * 2 = 200 is limited to 127. The note at 2:0 lies on the open end of the range and keeps
    // 100.
    EXPECT_EQ(list.Get(IndexAt(2, M + 120))->value, 127);
    EXPECT_EQ(list.Get(IndexAt(2, 2 * M))->value, 100);
    EXPECT_EQ(history.Depth(), 2);
}

// The values lie on both sides of the accepted range, with -1 and 101 directly next to its limits.
// Each must be refused before any event, undo step or notice is produced.
TEST_F(EditCommandsTest, QuantizeWithAStrengthBeyondZeroToHundredChangesNothing)
{
    EventList& list = song.Events(2);
    list.Get(IndexAt(2, M))->time = M + 130;
    list.Normalize();
    for (int32_t strength : {150, -1, 101}) {
        // Selects again in each round, so that a refusal comes from the strength and not from a
        // missing selection.
        state.SelectRange(2, Position(1, 0), Position(2, 0));
        told.clear();
        EXPECT_FALSE(commands.Quantize(track2, 120, strength, false)) << strength;
        EXPECT_EQ(MusicTimes(2).front(), M + 130) << strength;
        EXPECT_EQ(history.Depth(), 0) << strength;
        EXPECT_TRUE(told.empty()) << strength;
    }
}

// With a filter that shows notes only, the mask must leave the setup controls and the EVENT_END
// unflagged, so later commands cannot touch events the user does not see.
TEST_F(EditCommandsTest, SelectAllHonoursTheDisplayFilter)
{
    EditDisplayFilter notesOnly;
    notesOnly.allEvents = false;
    notesOnly.allNotes = true;
    ASSERT_TRUE(commands.SelectAll(track2, &notesOnly));
    const EventList& list = song.Events(2);
    const SelectionMask& mask = state.Selection().mask;
    for (int32_t i = 0; i < list.Count(); ++i)
        EXPECT_EQ(mask[static_cast<size_t>(i)] != 0, IsNoteKind(list.Get(i)->kind)) << i;
    EXPECT_EQ(told.back(), Notice(768, 2, 0));
}

} // namespace
