#pragma once
#include <QPoint>
#include <cstdint>

#include "model/Position.h"
#include "model/SelectionMask.h"

class Event;
class EventList;
class MIDIOutBase;
class ModuleManager;
class PluginManager;
class QWidget;

// The note-entry memory of the editing views: what new notes get (velocity,
// gate and step in ticks; 0 for gate and step means one quarter note).
struct NoteEntryMemory {
    int32_t step = 0;
    int32_t gate = 0;
    int32_t velocity = 100;
};

// What the event list asks of the window that holds it: the display filter,
// the context menu with "プロパティ(&R)", the module tables and plug-ins, the
// output and the player (controls and programs are sent as they are edited),
// and the note-entry memory shared with the other views.
class EventListOwner {
public:
    virtual ~EventListOwner() = default;
    virtual bool FilterShows(const Event& event) const = 0;
    virtual void FilterMask(SelectionMask& mask, const EventList& list) const = 0;
    virtual void ListContextMenu(const QPoint& globalPosition) = 0;
    // Null while none are loaded.
    virtual const ModuleManager* Modules() const = 0;
    virtual const PluginManager* Plugins() const = 0;
    // The output the program change dialog sounds its test note on; null for none.
    virtual MIDIOutBase* Output() = 0;
    // Sends an EVENT_CC or EVENT_PC of the track at once (its port and channel).
    virtual void SendEventNow(int32_t track, const Event& event) = 0;
    // Moves the player to position; playback restarts there when it runs.
    virtual void LocateAt(const Position& position) = 0;
    virtual NoteEntryMemory NoteEntry() const = 0;
    virtual void SetNoteEntry(const NoteEntryMemory& memory) = 0;
};
