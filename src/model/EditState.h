#pragma once
#include "model/EditSelection.h"
#include "model/Position.h"
#include "model/UndoObject.h"
#include <cstdint>
#include <functional>
#include <memory>

class AllTracks;
class EventList;
class VDLFile;

// The application-wide edit state that all views share: the edit selection,
// the edit cursor and the clipboard. The application object owns one and
// connects its notification callback to Broadcast.
class EditState {
public:
    // Notification codes sent from here and from the edit commands.
    static constexpr int32_t SongChanged = 1;
    static constexpr int32_t TrackEventsChanged = 4;
    static constexpr int32_t SelectionChanged = 768;
    static constexpr int32_t CursorMoved = 1024;

    using Notify = std::function<void(int32_t code, int32_t a, int32_t b)>;

    explicit EditState(VDLFile& song);
    ~EditState();
    EditState(const EditState&) = delete;
    EditState& operator=(const EditState&) = delete;

    VDLFile& Song() const { return song; }
    void SetNotify(Notify notify) { this->notify = std::move(notify); }
    void Tell(int32_t code, int32_t a, int32_t b) const;

    // Selection. SelectRange and SelectIndexRange make the selection active and
    // return whether any event was selected; they do not broadcast (the caller
    // adjusts the mask first and then broadcasts 768).
    const EditSelection& Selection() const { return selection; }
    // The mask, for views that restrict it (rows, display filter) after a select.
    SelectionMask& Mask() { return selection.mask; }
    // Track >= 0: the events with from <= position < to; track -1: only the range.
    bool SelectRange(int32_t track, const Position& from, const Position& to);
    // The events first .. last (swapped into order, kept off the EVENT_END).
    bool SelectIndexRange(int32_t track, int32_t first, int32_t last);
    void ClearSelection();
    // Clear a one-track selection (the application does this after every
    // change of song content, since the mask no longer matches the events).
    // Returns whether there was one.
    bool DropTrackSelection();
    // A private copy of the mask for a command.
    SelectionMask CopyMask() const { return selection.mask; }

    // Edit cursor. Setting it always stores it; when the player is stopped it also broadcasts 1024.
    const Position& EditCursor() const { return editCursor; }
    void SetEditCursor(const Position& position, bool playing = false);

    // Clipboard: an EventList clip (TypeId 2), an AllTracks clip (TypeId 5) or none.
    const UndoObject* Clipboard() const { return clipboard.get(); }
    const EventList* ClipboardList() const;
    const AllTracks* ClipboardAllTracks() const;
    // The new clip replaces (and frees) the old one.
    void SetClipboard(std::unique_ptr<UndoObject> clip);

private:
    VDLFile& song;
    EditSelection selection;
    Position editCursor;
    std::unique_ptr<UndoObject> clipboard;
    Notify notify;
};
