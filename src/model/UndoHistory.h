#pragma once
#include "model/UndoBuffer.h"
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class VDLFile;

// The application's undo history: 128 records, slot 0 the newest, and the
// pending record that a change prepares before it starts; beside it the redo
// side, 128 records as well.
//
// Undo and redo are one step in two directions: before a record is put back,
// the part of the song it is about to overwrite (the same scope: one track's
// events, one track header, the conductor, the song header or the whole song)
// is cloned into a record that goes onto the other side. Every snapshot kind
// says in one table row how it is cloned from the live song and how it is put
// back, so a new kind of record gets redo with nothing more.
class UndoHistory {
public:
    static constexpr int32_t SlotCount = 128;
    static constexpr int32_t UndoCommand = 24321; // "元に戻す(&U)"
    // Told what a restore changed (code, a, b), as Broadcast takes it.
    using Notify = std::function<void(int32_t code, int32_t a, int32_t b)>;

    explicit UndoHistory(VDLFile& song);

    void SetNotify(Notify notify) { this->notify = std::move(notify); }

    // Replace the pending record (freeing the old one) with a new one that owns object.
    void ReadyUndo(std::string name, std::unique_ptr<UndoObject> object, int32_t track, int32_t index);
    // Commit the pending record as the newest; the oldest falls out when all
    // slots are used. A committed edit is a new branch: the redo side is emptied.
    void AddUndoBuffer();
    // Put the newest snapshot back and drop its record, keeping what it
    // replaced for Redo; nothing when the history is empty.
    void Undo();
    // Put back what the last Undo replaced, and keep what Redo replaces on the
    // undo side; nothing when there is nothing to redo.
    void Redo();
    bool CanUndo() const { return static_cast<bool>(slots[0]); }
    bool CanRedo() const { return static_cast<bool>(redoSlots[0]); }
    // A change made without an undo record (a track inserted, a header edited in
    // a dialog) leaves nothing that the redo records could be put back onto.
    void ClearRedo();
    // A new song: no record may put data of the old song into it.
    void Clear();
    // A track was inserted at index (the tracks from there on moved one slot
    // down) or the track at index was deleted (those after it moved one up).
    // The records of one track follow their track's new slot; those of a
    // deleted track are dropped, since no slot holds that track any more.
    // Records of the whole song, the conductor or the song header stay.
    void TrackInserted(int32_t index);
    void TrackDeleted(int32_t index);
    // True while Undo or Redo is putting a snapshot back, so a listener can tell
    // their change notifications from those of a new edit.
    bool Restoring() const { return restoring; }

    const UndoBuffer* Slot(int32_t i) const;
    const UndoBuffer* RedoSlot(int32_t i) const;
    const UndoBuffer* Pending() const { return pending.get(); }
    int32_t Depth() const;
    int32_t RedoDepth() const;

private:
    using Slots = std::array<std::unique_ptr<UndoBuffer>, SlotCount>;
    // Take the newest record of `from`, clone what it will overwrite onto the
    // newest slot of `to`, and put the record's snapshot back.
    void Step(Slots& from, Slots& to);
    void Tell(int32_t code, int32_t a, int32_t b) const;
    // Gives every one-track record the slot moved(track); a result below 0 drops it.
    void RenumberTracks(const std::function<int32_t(int32_t)>& moved);

    VDLFile& song;
    Slots slots;
    Slots redoSlots;
    std::unique_ptr<UndoBuffer> pending;
    Notify notify;
    bool restoring = false;
};
