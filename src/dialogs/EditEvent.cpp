/*
 * Edits one event of a track's list through the dialog that fits its kind. EditEvent copies the
 * event's values into a dialog and runs it modally, without taking the song's lock itself. Apply
 * then takes the lock, finds the event again and stores, moves or deletes it. The per-kind lambdas
 * passed to Apply hold the only code that differs on storing. Plug-in events and lyric pages go to
 * the caller's own editor instead.
 */
#include "dialogs/EditEvent.h"

#include <QDialog>
#include <span>

#include "base/AutoLock.h"
#include "config/ModuleManager.h"
#include "dialogs/TCCDialog.h"
#include "dialogs/TNoteDialog.h"
#include "dialogs/TPCDialog.h"
#include "dialogs/TTextDialog.h"
#include "model/EventList.h"
#include "model/VDLFile.h"
#include "model/VDLTrack.h"

namespace {
// Falls back to a static empty module when there is no module manager, no track or no match, so
// the returned reference stays valid for as long as a dialog holds it.
const ModuleInformation& ModuleOf(const EditEventContext& context, const VDLTrack* track)
{
    static const ModuleInformation none;
    const ModuleInformation* module
        = context.modules && track ? context.modules->TryFindModule(track->module, true) : nullptr;
    return module ? *module : none;
}

// The event the dialog was opened on, found again after the modal loop (which
// may have run other edits); -1 when it is gone.
int32_t FindAgain(const EventList& list, int32_t index, const Event* event)
{
    // The pointer serves as the event's identity and is only compared. If an event was inserted in
    // front of index 5 meanwhile, the first test fails and IndexOf gives 6.
    return list.At(index) == event ? index : list.IndexOf(event);
}

// Stores what the dialog left (under the song's lock), then moves or deletes.
template <typename Store>
int Apply(EventList& list, int32_t index, const Event* opened, int result, const Position& position,
    const EditEventContext& context, Store store)
{
    // Cancel and other results leave before the lock is taken, so they touch nothing and record no
    // undo.
    if (result != QDialog::Accepted && result != TNoteDialog::DeleteResult)
        return result;
    // Held from the search to the last change, so the index found stays right for the steps that
    // follow.
    AutoLock hold(list.Lock());
    const int32_t at = FindAgain(list, index, opened);
    if (at < 0)
        return QDialog::Rejected;
    // Runs after the event is known to exist and before the first write, so the undo sees the old
    // state. The hook must not shift the list, because the index found above is used afterwards.
    if (context.beforeChange)
        context.beforeChange();
    if (result == TNoteDialog::DeleteResult) {
        list.DeleteRange(at);
        list.Normalize();
        return result;
    }
    Event* event = list.At(at);
    store(*event);
    // Moving comes last, since the index may no longer belong to this event afterwards.
    if (event->GetPosition() != position)
        list.Move(at, position);
    return result;
}
} // namespace

int EditEvent(EventList& list, int32_t index, QWidget* parent, const EditEventContext& context)
{
    const Event* event = list.Get(index);
    if (!event || !list.Song())
        return 0;
    const VDLFile& song = *list.Song();
    const VDLTrack* track = list.Track();
    const Position position = event->GetPosition();

    if (IsNoteKind(event->kind)) {
        TNoteDialog dialog(parent, {position, event->kind, event->gate, event->value}, song.conductor);
        const int result = dialog.exec();
        // A reference into the dialog, which outlives the Apply call; the lambda reads it there
        // and is not kept.
        const TNoteDialog::TData& d = dialog.Data();
        return Apply(list, index, event, result, d.position, context, [&](Event& e) {
            e.kind = d.note;
            e.gate = d.gate;
            e.value = d.velocity;
        });
    }
    switch (event->kind) {
    case EVENT_CC: {
        TCCDialog dialog(
            parent, {position, event->number, event->gate, event->value}, ModuleOf(context, track).controls);
        const int result = dialog.exec();
        const TCCDialog::TData& d = dialog.Data();
        return Apply(list, index, event, result, d.position, context, [&](Event& e) {
            e.kind = EVENT_CC;
            e.number = d.number;
            e.gate = d.gate;
            e.value = d.value;
        });
    }
    case EVENT_PC: {
        // An event list without a track gives the dialog port 0 and channel 255.
        const int port = track ? track->port : 0;
        const int channel = track ? track->channel : 255;
        TPCDialog dialog(
            parent, {position, event->gate, event->value}, ModuleOf(context, track), port, channel, context.out);
        const int result = dialog.exec();
        const TPCDialog::TData& d = dialog.Data();
        return Apply(list, index, event, result, d.position, context, [&](Event& e) {
            e.kind = EVENT_PC;
            e.gate = d.gate;
            e.value = d.value;
        });
    }
    case EVENT_TEXT:
    case EVENT_LYRIC:
    case EVENT_EXCLUSIVE: {
        // The bytes are copied into the dialog's own vector, so edits made to the list during the
        // modal loop cannot pull them away.
        const std::span<const uint8_t> block = event->Data();
        TTextDialog dialog(parent, {position, event->kind, std::vector<uint8_t>(block.begin(), block.end())});
        const int result = dialog.exec();
        const TTextDialog::TData& d = dialog.Data();
        return Apply(list, index, event, result, d.position, context, [&](Event& e) { e.SetData(d.data); });
    }
    case EVENT_PLUGIN:
    case EVENT_WRD_PAGE:
        // This path bypasses Apply, so locking, finding the event again and calling beforeChange
        // are left to that editor.
        return context.otherEditor ? context.otherEditor(parent, list, index) : 0;
    default:
        return 0;
    }
}
