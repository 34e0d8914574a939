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
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "views/TStepInputDialog.h"
#include "views/TTrackWindow.h"
#include "views/TrackWindowHost.h"

// Posts from any thread to the recorder's object on the user interface thread.
class TrackWindowStepRecording::Poster : public MessageTarget {
public:
    explicit Poster(QObject* receiver) : receiver(receiver) {}
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        auto* event = new WindowMessageEvent(message, wParam, lParam);
        ReleaseToEventQueue(event);
        QCoreApplication::postEvent(receiver, event);
    }

private:
    QObject* receiver;
};

TrackWindowStepRecording::TrackWindowStepRecording(TTrackWindow& window, TrackWindowHost& host)
    : QObject(&window), window(window), host(host), poster(std::make_unique<Poster>(this))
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
        if (valid) {
            host.History().ReadyUndo("TInputWindowBase", song.Events(track).Clone(), track, 0);
            chordPrepared = true;
            notesInserted = 0;
        }
        break;
    case 0: {
        const uint8_t key = static_cast<uint8_t>(note & 0xFF);
        const uint16_t velocity = static_cast<uint16_t>((note >> 16) & 0xFF);
        if (!valid || velocity == 0)
            break;
        EventList& events = song.Events(track);
        const uint16_t gate = static_cast<uint16_t>(dialog->GateTicks(step));
        events.Insert(std::make_unique<Event>(key, 0, 0, gate, velocity), host.Edit().EditCursor());
        events.Normalize();
        ++notesInserted;
        break;
    }
    case 1:
        // An empty chord (a release of a key pressed before the window opened)
        // only moves the cursor: it adds no undo step and keeps the redo side.
        if (chordPrepared && valid && notesInserted > 0) {
            Broadcast(Notification::TrackEvents, track, -1);
            host.History().AddUndoBuffer();
        }
        chordPrepared = false;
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
