#include "views/TLocationAllHeader.h"

#include <QGuiApplication>

#include "base/AutoLock.h"
#include "model/EditState.h"
#include "model/ListOperations.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "views/ViewDocument.h"

TLocationAllHeader::TLocationAllHeader(ViewDocument& document, QWidget* parent)
    : TLocationHeader(document, true, parent)
{}

void TLocationAllHeader::MoveSelection(const Position& newStart, int32_t, int32_t)
{
    // Only a range over all tracks is moved: a one-track selection made in
    // another view meanwhile belongs to that view.
    const EditSelection& selection = document.Edit().Selection();
    if (!selection.IsAllTracks())
        return;
    const bool copy = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    MoveAllTracks(selection.from, selection.to, newStart, copy);
}

void TLocationAllHeader::MoveAllTracks(const Position& from, const Position& to, const Position& newStart, bool copy)
{
    VDLFile& song = document.Song();
    UndoHistory& history = document.History();
    history.ReadyUndo("AllTrack", song.Clone(), 0, 0);
    {
        AutoLock lock(song);
        const int32_t count = std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount);
        for (int32_t t = 0; t < count; ++t) {
            EventList& events = song.Events(t);
            EventList clip;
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
