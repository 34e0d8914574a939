#pragma once
#include <cstdint>

class MIDIOutBase;

// The one note the editing views sound while the user drags or presses the
// keyboard: a note-on at velocity 110 on the track's port and channel, ended
// with a note-on at velocity 0 on the port and channel it started on (so a
// track changed in between leaves no note hanging). A track that sends
// nothing (channel 16 or more) or a port outside A-D sends nothing: its status
// byte would be another message entirely (0x90 | 255 is a system reset).
class NotePreview {
public:
    static constexpr uint8_t Velocity = 110;

    // Stops the sounding note first.
    void Play(MIDIOutBase& out, int32_t track, int32_t port, int32_t channel, int32_t note);
    void Stop(MIDIOutBase& out);
    bool Sounding() const { return note >= 0; }
    int32_t Note() const { return note; }

private:
    int32_t track = -1;
    int32_t port = -1;
    int32_t channel = -1;
    int32_t note = -1;
};
