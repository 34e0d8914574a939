/*
 * Ends drags on the all-track ruler as a selection, an erasure or a move across tracks, with -1 as
 * the track number of such a selection. EndRange writes the range into the document's edit state
 * and Notify reads that state back, so the highlight follows the shared selection and not the
 * drag. MoveSelection takes its bounds from the same state and hands them to MoveAllTracks, which
 * edits the song between the undo history's two calls.
 */
#include "views/TLocationAllHeader.h"

#include "base/AutoLock.h"
#include "model/EditState.h"
#include "model/ListOperations.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "views/PaneOwner.h"
#include "views/ViewDocument.h"

TLocationAllHeader::TLocationAllHeader(ViewDocument& document, QWidget* parent)
    : TLocationHeader(document, true, parent)
{}

// A new range ends as a selection over all tracks. The pane machinery selects
// on the bound track only, and this ruler has none.
void TLocationAllHeader::EndRange(const Position& position, int32_t x, int32_t row)
{
    const int32_t mode = EditMode();
    // Moves of an existing selection, empty ranges and the other edit modes keep the base class's
    // handling.
    if (draggingSelection || rangeStart == rangeEnd || (mode != PaneOwner::RangeSelect && mode != PaneOwner::Erase)) {
        TLocationHeader::EndRange(position, x, row);
        return;
    }
    // A leftward drag ends before it starts; positions and x values swap together so that each
    // bound keeps its own x.
    if (rangeEnd < rangeStart) {
        std::swap(rangeStart, rangeEnd);
        std::swap(rangeStartX, rangeEndX);
    }
    firstRow = 0;
    lastRow = rowCount - 1;
    rangeShown = false;
    EditState& edit = document.Edit();
    edit.SelectRange(-1, rangeStart, rangeEnd);
    if (mode == PaneOwner::Erase) {
        // The track window's Delete removes the range of every track.
        if (owner)
            owner->DeleteCommand();
        selectionLive = false;
        edit.ClearSelection();
        shownStart = shownEnd = cursor;
    } else {
        selectionLive = true;
    }
    Broadcast(Notification::Selection, -1, 0);
}

void TLocationAllHeader::Notify(int code, int a, int b)
{
    if (code != Notification::Selection) {
        TLocationHeader::Notify(code, a, b);
        return;
    }
    const EditSelection& selection = document.Edit().Selection();
    rangeShown = selection.IsAllTracks();
    if (rangeShown) {
        shownStart = selection.from;
        shownEnd = selection.to;
    } else {
        selectionLive = false;
        shownStart = shownEnd = cursor;
    }
    firstRow = 0;
    lastRow = rowCount - 1;
    InvalidateContent();
}

void TLocationAllHeader::MoveSelection(const Position& newStart, int32_t, int32_t)
{
    // Only a range over all tracks is moved: a one-track selection made in
    // another view meanwhile belongs to that view.
    const EditSelection& selection = document.Edit().Selection();
    if (!selection.IsAllTracks())
        return;
    const bool copy = (PointerModifiers() & Qt::ControlModifier) != 0;
    MoveAllTracks(selection.from, selection.to, newStart, copy);
}

void TLocationAllHeader::MoveAllTracks(const Position& from, const Position& to, const Position& newStart, bool copy)
{
    VDLFile& song = document.Song();
    UndoHistory& history = document.History();
    // The song is cloned before the first track is touched, or undo would bring back a half-edited
    // state.
    history.ReadyUndo("AllTrack", song.Clone(), 0, 0);
    {
        // The block releases the lock before the undo buffer is added and the listeners are told.
        AutoLock lock(song);
        const int32_t count = std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount);
        for (int32_t t = 0; t < count; ++t) {
            EventList& events = song.Events(t);
            EventList clip;
            // The clip is filled before the erase, which would otherwise leave nothing to merge at
            // the new start.
            CopyRange(events, nullptr, clip, from, to);
            if (!copy)
                EraseRange(events, nullptr, from, to);
            events.Normalize();
            MergeClip(events, clip, newStart);
        }
    }
    history.AddUndoBuffer();
    Broadcast(Notification::Song, 0, 0);
}
