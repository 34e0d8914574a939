#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandTarget.h"

class MessageTarget;

// What the main frame needs from the application: the end of the command route,
// the engine's position for the position timer and the tool bar gadgets, the
// targets of forwarded thread messages, the history, and the close question.
class FrameOwner : public CommandTarget {
public:
    // The engine is playing (its `playing` flag).
    virtual bool IsPlaying() const = 0;
    // The engine's play position (measure, tick within the measure) and tempo.
    virtual void PlayPosition(int& measure, int& tick) const = 0;
    virtual int Tempo() const = 0;
    // UM_PLAYED reached the main window with this track number.
    virtual void OnPlayed(intptr_t track) = 0;
    // The window that receives forwarded UM_MIDI_INPUT, or null (then it is dropped).
    virtual MessageTarget* InputWindow() const = 0;
    // History entries 0-9, empty slots as empty strings.
    virtual std::vector<std::string> HistoryEntries() const = 0;
    // The main window is being closed; false keeps the program running.
    virtual bool CanClose() = 0;
    // Files dropped on the main window (local paths).
    virtual void FilesDropped(const std::vector<std::string>& paths) = 0;
    // The message queue ran empty; count is 0 on the first idle call after a message.
    virtual void IdleAction(int count) = 0;
    // The "MainFrame" rectangle (left, top, width, height); false when there is none.
    virtual bool ReadFrameRect(int32_t rect[4]) = 0;
    virtual void WriteFrameRect(const int32_t rect[4]) = 0;
};
