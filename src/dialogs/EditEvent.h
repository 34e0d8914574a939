#pragma once
#include <cstdint>
#include <functional>

class EventList;
class MIDIOutBase;
class ModuleManager;
class QWidget;

// What EditEvent needs besides the list: the modules (for control names and
// instrument lists), the output the program change dialog sounds through, the
// editors of kinds that have their own (plug-in events, lyric pages), and a
// hook run once just before the event changes (the caller records its undo
// there).
struct EditEventContext {
    const ModuleManager* modules = nullptr;
    MIDIOutBase* out = nullptr;
    // Runs the editor of a plug-in event or a lyric page; returns its result.
    std::function<int(QWidget* parent, EventList& list, int32_t index)> otherEditor;
    std::function<void()> beforeChange;
};

// Opens the edit dialog for the event at index by its kind (note, control
// change, program change, text, lyric, exclusive) and applies the result while
// holding the song's lock: OK stores the values and moves the event when its
// position changed; the note dialog's delete result deletes it. Returns the
// dialog's result: 1 OK, 2 cancel, 6 deleted, 0 when the kind has no dialog
// (or the index holds no event). The list must belong to a song.
int EditEvent(EventList& list, int32_t index, QWidget* parent, const EditEventContext& context);
