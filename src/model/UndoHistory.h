#pragma once
#include "model/UndoBuffer.h"
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class VDLFile;

// The application's undo history: 128 records, slot 0 the newest, and the
// pending record that a change prepares before it starts. There is no redo.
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
    // Commit the pending record as the newest; the oldest falls out when all slots are used.
    void AddUndoBuffer();
    // Put the newest snapshot back and drop its record; nothing when the history is empty.
    void Undo();
    bool CanUndo() const { return static_cast<bool>(slots[0]); }
    // A new song: no record may put data of the old song into it.
    void Clear();

    const UndoBuffer* Slot(int32_t i) const;
    const UndoBuffer* Pending() const { return pending.get(); }
    int32_t Depth() const;

private:
    void Restore(const UndoBuffer& record);
    void Tell(int32_t code, int32_t a, int32_t b) const;

    VDLFile& song;
    std::array<std::unique_ptr<UndoBuffer>, SlotCount> slots;
    std::unique_ptr<UndoBuffer> pending;
    Notify notify;
};
