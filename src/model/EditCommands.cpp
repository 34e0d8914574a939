/*
 * Carries out the edit commands on the song's event lists, using the selection, edit cursor and
 * clipboard that all views share through the edit state. A command that changes the song first
 * checks its enabling rule, then calls Prepare to snapshot the old content, edits the lists and
 * calls Commit to tell the views and file the undo record. That order matters: a snapshot taken
 * after the first change could not restore it. Whether a command works on one track or all of them
 * follows from the selection, or for the pastes from the kind of clip.
 */
#include "model/EditCommands.h"
#include "base/AutoLock.h"
#include "model/AllTracks.h"
#include "model/EditDisplayFilter.h"
#include "model/EditState.h"
#include "model/ListOperations.h"
#include "model/LumpChange.h"
#include "model/LumpChangeExpression.h"
#include "model/QuantizeOperation.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include <algorithm>

EditCommands::EditCommands(EditState& state, UndoHistory& history) : state(state), history(history) {}

// Guards the use of a track number as an index; the default -1 of EditTarget fails here.
bool EditCommands::ValidTrack(int32_t track) const { return track >= 0 && track < VDLFile::SlotCount; }

bool EditCommands::IsEnabled(int32_t command, const EditTarget& target) const
{
    const EditSelection& selection = state.Selection();
    switch (command) {
    case EditCommandId::Copy:
    case EditCommandId::Cut:
    case EditCommandId::DeleteShift:
    case EditCommandId::InsertBlank:
    case EditCommandId::Transpose:
        // An all-tracks selection enables these from any view, even one without a track. A
        // one-track selection counts only in a view of that same track.
        return selection.IsAllTracks() || (ValidTrack(target.track) && selection.IsActiveOnTrack(target.track));
    case EditCommandId::LumpChange:
    case EditCommandId::Quantize:
    case EditCommandId::OctaveUp:
    case EditCommandId::OctaveDown:
        // These work on the event flags of one track. An all-tracks selection has no flags, so it
        // does not enable them.
        return ValidTrack(target.track) && selection.IsActiveOnTrack(target.track);
    case EditCommandId::Paste:
    case EditCommandId::InsertPaste:
        // A one-track clip needs a destination track. An all-tracks clip brings its own track
        // numbers, so the target's track is not looked at, but it can only be pasted from the
        // all-track list.
        if (state.ClipboardList())
            return ValidTrack(target.track);
        return target.listMode && state.ClipboardAllTracks() != nullptr;
    case EditCommandId::Delete:
        // Enabled even without a selection, because Delete can fall back on the event at the
        // cursor and decides for itself whether there is anything to do.
        return true;
    case EditCommandId::SelectAll:
        return ValidTrack(target.track);
    case EditCommandId::Undo:
        return history.CanUndo();
    default:
        return false;
    }
}

// A change over all tracks is recorded as a snapshot of the whole song, also
// when it is started from a one-track view: a one-track snapshot would leave
// the other tracks changed after undo.
EditCommands::Scope EditCommands::ScopeOf(const EditTarget& target, bool allTracks) const
{
    return target.listMode || allTracks ? Scope::Song : Scope::Track;
}

// Must run before the first change, since it clones the content as it is now. For Scope::Track the
// track has to be valid, as it picks the list to clone; for Scope::Song it is ignored.
void EditCommands::Prepare(Scope scope, int32_t track)
{
    VDLFile& song = state.Song();
    if (scope == Scope::Song)
        history.ReadyUndo("AllTrack", song.Clone(), 0, 0);
    else
        history.ReadyUndo("TInputWindowBase", song.Events(track).Clone(), track, 0);
}

// Takes the same scope and track as the Prepare before it. The views are told while the undo
// record is still pending; AddUndoBuffer comes last.
void EditCommands::Commit(Scope scope, int32_t track)
{
    if (scope == Scope::Song)
        state.Tell(EditState::SongChanged, 0, 0);
    else
        state.Tell(EditState::TrackEventsChanged, track, -1);
    history.AddUndoBuffer();
}

// Needs an active selection, because without one the selected track is -1 and would be used as an
// index. The kind of selection fixes the kind of clip, which later decides the path Paste and
// InsertPaste take.
void EditCommands::CopySelection()
{
    VDLFile& song = state.Song();
    const EditSelection& selection = state.Selection();
    if (selection.IsAllTracks()) {
        auto clip = std::make_unique<AllTracks>();
        // All slots are copied, so list i of the clip always pairs with track i of the song when
        // it is pasted.
        for (int32_t i = 0; i < VDLFile::SlotCount; ++i)
            CopyPositionRange(song.Events(i), clip->lists[static_cast<size_t>(i)], selection.from, selection.to);
        state.SetClipboard(std::move(clip));
    } else {
        auto clip = std::make_unique<EventList>();
        const SelectionMask mask = state.CopyMask();
        CopyRange(song.Events(selection.track), &mask, *clip, selection.from, selection.to);
        state.SetClipboard(std::move(clip));
    }
}

void EditCommands::DeleteSelection()
{
    VDLFile& song = state.Song();
    const EditSelection& selection = state.Selection();
    // With all tracks selected the mask is empty, so the range alone picks the events. For one
    // track the flags are passed along too, which spares events that the display filter has
    // hidden.
    if (selection.IsAllTracks()) {
        for (int32_t i = 0; i < VDLFile::SlotCount; ++i)
            ErasePositionRange(song.Events(i), selection.from, selection.to);
    } else {
        const SelectionMask mask = state.CopyMask();
        EraseRange(song.Events(selection.track), &mask, selection.from, selection.to);
    }
}

bool EditCommands::Copy(const EditTarget& target)
{
    if (!IsEnabled(EditCommandId::Copy, target))
        return false;
    CopySelection();
    return true;
}

bool EditCommands::Cut(const EditTarget& target)
{
    if (!IsEnabled(EditCommandId::Cut, target))
        return false;
    const Scope scope = ScopeOf(target, state.Selection().IsAllTracks());
    Prepare(scope, target.track);
    // The copy reads the events out of the song, so it has to come before they are deleted.
    CopySelection();
    DeleteSelection();
    Commit(scope, target.track);
    return true;
}

bool EditCommands::Paste(const EditTarget& target)
{
    if (!IsEnabled(EditCommandId::Paste, target))
        return false;
    VDLFile& song = state.Song();
    // Held as a copy, so every list is merged at one and the same position.
    const Position cursor = state.EditCursor();
    if (const EventList* clip = state.ClipboardList()) {
        const Scope scope = ScopeOf(target, false);
        Prepare(scope, target.track);
        MergeClip(song.Events(target.track), *clip, cursor);
        Commit(scope, target.track);
        return true;
    }
    // Not null here: IsEnabled passed and there is no one-track clip, so it must have found an
    // all-tracks clip.
    const AllTracks* clips = state.ClipboardAllTracks();
    Prepare(Scope::Song, 0);
    for (int32_t i = 0; i < VDLFile::SlotCount; ++i)
        MergeClip(song.Events(i), clips->lists[static_cast<size_t>(i)], cursor);
    Commit(Scope::Song, 0);
    return true;
}

bool EditCommands::InsertPaste(const EditTarget& target)
{
    if (!IsEnabled(EditCommandId::InsertPaste, target))
        return false;
    VDLFile& song = state.Song();
    if (const EventList* clip = state.ClipboardList()) {
        const Position cursor = state.EditCursor();
        const Scope scope = ScopeOf(target, false);
        Prepare(scope, target.track);
        EventList& events = song.Events(target.track);
        ::InsertBlank(events, cursor, clip->Length());
        // The blank of the clip's length is opened first and the clip then merged into it. In the
        // other order the pasted events would already be in the list when the blank goes in.
        MergeClip(events, *clip, cursor);
        Commit(scope, target.track);
        return true;
    }
    const AllTracks* clips = state.ClipboardAllTracks();
    Position cursor;
    {
        AutoLock lock(song.conductor);
        // Going to ticks and back yields the conductor's own position for that tick count, which
        // need not be the stored measure and tick. The lock covers only these conversions and is
        // released before the tracks are edited.
        cursor = song.conductor.TicksToPosition(song.conductor.PositionToTicks(state.EditCursor()));
    }
    // The length of the clip's first list serves for every track, so all of them get the same
    // blank and stay aligned.
    const int64_t blank = clips->lists[0].Length();
    Prepare(Scope::Song, 0);
    for (int32_t i = 0; i < VDLFile::SlotCount; ++i) {
        EventList& events = song.Events(i);
        ::InsertBlank(events, cursor, blank);
        MergeClip(events, clips->lists[static_cast<size_t>(i)], cursor);
    }
    Commit(Scope::Song, 0);
    return true;
}

bool EditCommands::Delete(const EditTarget& target, int32_t cursorEventIndex)
{
    const EditSelection& selection = state.Selection();
    // An active selection takes precedence over the cursor event, even when none of its flags is
    // set. An all-tracks selection needs no valid target track.
    if (selection.IsActiveFor(target.track) && (selection.IsAllTracks() || ValidTrack(target.track))) {
        const Scope scope = ScopeOf(target, selection.IsAllTracks());
        Prepare(scope, target.track);
        DeleteSelection();
        Commit(scope, target.track);
        return true;
    }
    if (target.listMode || !ValidTrack(target.track) || cursorEventIndex < 0)
        return false;
    EventList& events = state.Song().Events(target.track);
    const Event* event = events.Get(cursorEventIndex);
    if (!event || event->kind == EVENT_END)
        return false; // nothing that can be deleted: no undo record for it
    // Track scope is enough, as list mode has returned above. The index stays good because Prepare
    // only clones the list.
    Prepare(Scope::Track, target.track);
    events.DeleteRange(cursorEventIndex, -1);
    events.Normalize();
    Commit(Scope::Track, target.track);
    return true;
}

// Passes on only the selection's range, not its mask, so flags cleared by a display filter make no
// difference here.
bool EditCommands::DeleteWithShift(const EditTarget& target)
{
    if (!IsEnabled(EditCommandId::DeleteShift, target))
        return false;
    VDLFile& song = state.Song();
    const EditSelection& selection = state.Selection();
    const Scope scope = ScopeOf(target, selection.IsAllTracks());
    Prepare(scope, target.track);
    if (selection.IsAllTracks()) {
        for (int32_t i = 0; i < VDLFile::SlotCount; ++i)
            DeleteShift(song.Events(i), selection.from, selection.to);
    } else {
        DeleteShift(song.Events(selection.track), selection.from, selection.to);
    }
    Commit(scope, target.track);
    return true;
}

bool EditCommands::InsertBlank(const EditTarget& target)
{
    if (!IsEnabled(EditCommandId::InsertBlank, target))
        return false;
    VDLFile& song = state.Song();
    const EditSelection& selection = state.Selection();
    int64_t length;
    {
        AutoLock lock(song.conductor);
        // The first term is widened before subtracting, so the difference is taken in 64 bits. A
        // selection from time 960 to time 1920 gives a blank of 960.
        length = static_cast<int64_t>(song.conductor.PositionToTime(selection.to))
            - song.conductor.PositionToTime(selection.from);
    }
    const Scope scope = ScopeOf(target, selection.IsAllTracks());
    Prepare(scope, target.track);
    if (selection.IsAllTracks()) {
        // Only tracks in use get the blank, unlike copying and deleting, which go over all slots.
        // The minimum keeps the index within the slots.
        const int32_t used = std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount);
        for (int32_t i = 0; i < used; ++i)
            ::InsertBlank(song.Events(i), selection.from, length);
    } else {
        ::InsertBlank(song.Events(selection.track), selection.from, length);
    }
    Commit(scope, target.track);
    return true;
}

bool EditCommands::Transpose(const EditTarget& target, int32_t semitones)
{
    if (!IsEnabled(EditCommandId::Transpose, target))
        return false;
    VDLFile& song = state.Song();
    const EditSelection& selection = state.Selection();
    const Scope scope = ScopeOf(target, selection.IsAllTracks());
    Prepare(scope, target.track);
    if (selection.IsAllTracks()) {
        const int32_t used = std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount);
        for (int32_t i = 0; i < used; ++i) {
            const VDLTrack& track = song.Track(i);
            // Rhythm and SFX tracks are left out only when all tracks are selected; a selection
            // made on such a track itself is transposed.
            if (track.mode == TRACK_RHYTHM || track.mode == TRACK_SFX)
                continue;
            EventList& events = song.Events(i);
            AutoLock lock(events.Lock());
            // An all-tracks selection carries no flags, so each track gets a mask built from the
            // range. The lock is held from the count to the change, so that flags and events keep
            // matching.
            SelectionMask mask(static_cast<size_t>(events.Count()), 0);
            SelectPositionRange(mask, events, selection.from, selection.to, MaskMode::Add);
            ::LumpChange(events, &mask, LumpParameter::Key, LumpOperation::Add, semitones, nullptr);
        }
    } else {
        const SelectionMask mask = state.CopyMask();
        ::LumpChange(song.Events(selection.track), &mask, LumpParameter::Key, LumpOperation::Add, semitones, nullptr);
    }
    Commit(scope, target.track);
    return true;
}

// Moves the selected notes by shift, leaving notes outside lowest .. highest where they are. The
// caller must choose the limits so that a note plus shift stays within 0..127.
bool EditCommands::OctaveShift(const EditTarget& target, int32_t lowest, int32_t highest, int32_t shift)
{
    EventList& events = state.Song().Events(target.track);
    const Scope scope = ScopeOf(target, false);
    Prepare(scope, target.track);
    {
        AutoLock lock(events.Lock());
        SelectionMask mask = state.CopyMask();
        SelectNoteRange(mask, events, lowest, highest, MaskMode::Narrow);
        // The mask dates from when the selection was made, so the loop stops at the shorter of
        // mask and list.
        const int32_t covered = std::min<int32_t>(events.Count(), static_cast<int32_t>(mask.size()));
        for (int32_t i = 0; i < covered; ++i) {
            Event* event = events.Get(i);
            // For a note the kind is the note number itself. Adding to the kind of another event
            // would turn it into a different type of event.
            if (mask[static_cast<size_t>(i)] != 0 && IsNoteKind(event->kind))
                event->kind = static_cast<uint8_t>(event->kind + shift);
        }
        // The kinds were changed directly in the list, so it is normalized before the lock is
        // released.
        events.Normalize();
    }
    Commit(scope, target.track);
    return true;
}

bool EditCommands::OctaveUp(const EditTarget& target)
{
    if (!IsEnabled(EditCommandId::OctaveUp, target))
        return false;
    // 115 + 12 = 127 is the highest note; 116 would become 128, which is no note, so it stays.
    return OctaveShift(target, 0, 115, 12);
}

bool EditCommands::OctaveDown(const EditTarget& target)
{
    if (!IsEnabled(EditCommandId::OctaveDown, target))
        return false;
    // 12 - 12 = 0 is the lowest note; 11 would give -1, which wraps to 255 in the 8-bit kind.
    return OctaveShift(target, 12, 127, -12);
}

bool EditCommands::Quantize(const EditTarget& target, int32_t grid, int32_t strength, bool adjustGate)
{
    // The strength is checked before Prepare, so a refused value leaves no undo record.
    if (!IsEnabled(EditCommandId::Quantize, target) || !IsQuantizeStrength(strength))
        return false;
    const Scope scope = ScopeOf(target, false);
    Prepare(scope, target.track);
    const SelectionMask mask = state.CopyMask();
    ::Quantize(state.Song().Events(target.track), &mask, grid, strength, adjustGate);
    Commit(scope, target.track);
    return true;
}

// The leading :: below calls the list operation and not this method of the same name. Transpose
// uses that operation too, with no control table.
bool EditCommands::LumpChange(
    const EditTarget& target, const LumpChangeRequest& request, const LumpChangeControlTable* controls)
{
    if (!IsEnabled(EditCommandId::LumpChange, target))
        return false;
    const Scope scope = ScopeOf(target, false);
    Prepare(scope, target.track);
    const SelectionMask mask = state.CopyMask();
    ::LumpChange(state.Song().Events(target.track), &mask, request.parameter, request.operation, request.x, controls);
    Commit(scope, target.track);
    return true;
}

bool EditCommands::SelectAll(const EditTarget& target, const EditDisplayFilter* filter)
{
    if (!IsEnabled(EditCommandId::SelectAll, target))
        return false;
    const EventList& events = state.Song().Events(target.track);
    // SelectIndexRange locks the same list again, so the lock must be one that a thread can take
    // twice. Holding it here keeps the events unchanged between building the mask and filtering
    // it.
    AutoLock lock(events.Lock());
    // Count - 2 is the last event before the EVENT_END: of 10 events, 0 .. 8 are selected. A list
    // with only its end mark gives -1, which SelectIndexRange handles.
    state.SelectIndexRange(target.track, 0, events.Count() - 2);
    if (filter)
        filter->ApplyToMask(state.Mask(), events);
    // Sent after filtering, so the views see the final mask.
    state.Tell(EditState::SelectionChanged, target.track, 0);
    return true;
}

// Makes no undo record and sends no notification of its own.
bool EditCommands::Undo()
{
    if (!history.CanUndo())
        return false;
    history.Undo();
    return true;
}

// Checks no rule here: each method tests its own and returns false before touching the song.
bool EditCommands::Run(int32_t command, const EditTarget& target, int32_t cursorEventIndex)
{
    switch (command) {
    case EditCommandId::Copy:
        return Copy(target);
    case EditCommandId::Cut:
        return Cut(target);
    case EditCommandId::Paste:
        return Paste(target);
    case EditCommandId::InsertPaste:
        return InsertPaste(target);
    case EditCommandId::Delete:
        return Delete(target, cursorEventIndex);
    case EditCommandId::DeleteShift:
        return DeleteWithShift(target);
    case EditCommandId::InsertBlank:
        return InsertBlank(target);
    case EditCommandId::OctaveUp:
        return OctaveUp(target);
    case EditCommandId::OctaveDown:
        return OctaveDown(target);
    case EditCommandId::Undo:
        return Undo();
    default:
        return false; // Transpose, Quantize, Lump change and Select all take their parameters
    }
}
