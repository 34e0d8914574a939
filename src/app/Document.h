#pragma once
#include <string>

#include "model/EditState.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"

// The song being edited and what belongs to it: where it is stored, whether it
// changed since, the edit selection, cursor and clipboard, and the undo
// history. The application owns exactly one for the whole run (a new or opened
// song replaces the contents, never the object), so a reference to it stays
// valid. Whatever edits the song (views, dialogs, file commands) is given that
// reference; it tells the views through the edit state's and the history's
// notifications, which the application connects to Broadcast.
struct Document {
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    VDLFile song;
    std::string filePath;  // UTF-8; empty for a new song
    bool modified = false; // changed since it was read or saved
    bool untitled = true;  // has no file of its own yet
    EditState edit {song}; // the edit selection, the edit cursor and the clipboard
    UndoHistory undo {song};
};
