#pragma once
#include "model/Position.h"

class EditState;
class UndoHistory;
class VDLFile;

// What an editing pane reads and changes of the application's document: the
// song, the shared edit state (selection, cursor, clipboard) and the undo
// history, plus whether the engine plays (read from its published state) and
// the engine's start point that a pane moves along with the edit cursor.
class ViewDocument {
public:
    virtual ~ViewDocument() = default;
    virtual VDLFile& Song() = 0;
    virtual EditState& Edit() = 0;
    virtual UndoHistory& History() = 0;
    virtual bool IsPlaying() const = 0;
    // Called after the edit cursor moved while the engine is stopped.
    virtual void MoveStartPoint(const Position& position) = 0;
};
