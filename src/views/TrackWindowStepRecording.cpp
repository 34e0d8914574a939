#include "views/TrackWindowStepRecording.h"

#include <QCoreApplication>
#include <memory>

#include "app/DataManDispatcher.h"
#include "app/EventHandover.h"
#include "app/GuiGuard.h"
#include "app/QtMessageTarget.h"
#include "base/MessageTarget.h"
#include "model/EditState.h"
#include "model/Event.h"
#include "model/UndoEventDelete.h"
#include "model/UndoHistory.h"
#include <algorithm>
#include "model/VDLFile.h"
#include "views/TStepInputDialog.h"
#include "views/TTrackWindow.h"
#include "views/TrackWindowHost.h"

TrackWindowStepRecording::TrackWindowStepRecording(TTrackWindow& window, TrackWindowHost& host)
    : QObject(&window), window(window), host(host), poster(std::make_unique<SingleMessageTarget>(this))
{
    dialog = new TStepInputDialog(*poster, &window);
    dialog->hide();
    connect(dialog, &QDialog::finished, this, [this] { GuiGuard::Run([&] { Close(); }); });
}

TrackWindowStepRecording::~TrackWindowStepRecording()
{
    // The owner closes first while its host is alive; this is the last resort.
    open = false;
}

MessageTarget& TrackWindowStepRecording::Target() const { return *poster; }

bool TrackWindowStepRecording::Open()
{
    if (open)
        return true;
    capture.Clear();
    chordPrepared = false;
    if (!host.SetInputWindow(poster.get()))
        return false;
    open = true;
    dialog->ShowLocation(host.Edit().EditCursor());
    dialog->show();
    dialog->raise();
    return true;
}

void TrackWindowStepRecording::Close()
{
    if (!open)
        return;
    open = false;
    if (host.InputWindow() == poster.get())
        host.SetInputWindow(nullptr);
    if (dialog->isVisible())
        dialog->hide();
    window.StepRecordingClosed();
}

bool TrackWindowStepRecording::event(QEvent* event)
{
    if (event->type() != WindowMessageEvent::EventType())
        return QObject::event(event);
    AcquireFromEventQueue(event);
    const auto* message = static_cast<WindowMessageEvent*>(event);
    GuiGuard::Run([&] {
        if (message->message == UM_MIDI_INPUT)
            OnMidiInput(static_cast<uint32_t>(message->lParam));
        else if (message->message == UM_STEP)
            OnStep(static_cast<intptr_t>(message->wParam), message->lParam);
    });
    return true;
}

void TrackWindowStepRecording::OnMidiInput(uint32_t message)
{
    // Input that was on its way while the step window closed is dropped.
    if (open)
        capture.OnMessage(message, *poster);
}

void TrackWindowStepRecording::MoveCursor(int64_t ticks)
{
    const VDLFile& song = host.Song();
    const int64_t target = std::max<int64_t>(0, song.conductor.PositionToTicks(host.Edit().EditCursor()) + ticks);
    host.Edit().SetEditCursor(song.conductor.TicksToPosition(target), host.IsPlaying());
}

void TrackWindowStepRecording::CommitChord(int32_t track)
{
    EventList& events = host.Song().Events(track);
    // The notes of a chord share one time and each goes after the events
    // already there, so they lie side by side: undo deletes that range again
    // (no copy of a long track per chord in the history).
    const int32_t first = events.IndexOf(chordNotes.front());
    const int32_t last = first + static_cast<int32_t>(chordNotes.size()) - 1;
    bool sideBySide = first >= 0;
    for (size_t k = 0; sideBySide && k < chordNotes.size(); ++k)
        sideBySide = events.Get(first + static_cast<int32_t>(k)) == chordNotes[k];
    if (sideBySide) {
        host.History().ReadyUndo("EVENTDELETE", std::make_unique<UndoEventDelete>(first, last), track, -1);
        return;
    }
    // Otherwise the list as it was before the chord: a copy without its notes.
    auto before = std::make_unique<EventList>(events);
    for (int32_t i = before->Count() - 1; i >= 0; --i)
        if (std::find(chordNotes.begin(), chordNotes.end(), events.Get(i)) != chordNotes.end())
            before->DeleteRange(i);
    before->Normalize();
    host.History().ReadyUndo("TInputWindowBase", std::move(before), track, 0);
}

void TrackWindowStepRecording::OnStep(intptr_t action, intptr_t note)
{
    if (!open)
        return;
    VDLFile& song = host.Song();
    const int32_t track = window.Track();
    const bool valid = track >= 0 && track < std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount);
    const int32_t step = dialog->StepTicks(song.Resolution());
    switch (action) {
    case -1:
        // The undo record is made when the chord ends, from where its notes went.
        chordPrepared = valid;
        chordNotes.clear();
        break;
    case 0: {
        const uint8_t key = static_cast<uint8_t>(note & 0xFF);
        const uint16_t velocity = static_cast<uint16_t>((note >> 16) & 0xFF);
        if (!valid || !chordPrepared || velocity == 0)
            break;
        EventList& events = song.Events(track);
        const uint16_t gate = static_cast<uint16_t>(dialog->GateTicks(step));
        chordNotes.push_back(
            events.Insert(std::make_unique<Event>(key, 0, 0, gate, velocity), host.Edit().EditCursor()));
        events.Normalize();
        break;
    }
    case 1:
        // An empty chord (a release of a key pressed before the window opened)
        // only moves the cursor: it adds no undo step and keeps the redo side.
        if (chordPrepared && valid && !chordNotes.empty()) {
            CommitChord(track);
            Broadcast(Notification::TrackEvents, track, -1);
            host.History().AddUndoBuffer();
        }
        chordPrepared = false;
        chordNotes.clear();
        MoveCursor(step);
        break;
    case -2:
        MoveCursor(-static_cast<int64_t>(step));
        break;
    case -3:
        MoveCursor(step);
        break;
    default:
        break;
    }
    dialog->ShowLocation(host.Edit().EditCursor());
}
