/*
 * Sounds one note at a time and remembers where it was started, with a note of -1 meaning silence.
 */
#include "midi/NotePreview.h"

#include "midi/MIDIOutBase.h"

void NotePreview::Play(MIDIOutBase& out, int32_t newTrack, int32_t newPort, int32_t newChannel, int32_t newNote)
{
    // Comes before the range check, so a request that cannot sound still ends the previous note.
    Stop(out);
    if (newChannel < 0 || newChannel >= 16 || newPort < 0 || newPort > 3 || newNote < 0 || newNote > 127)
        return;
    out.ShortMsg(newTrack, newPort,
        (0x90u | static_cast<uint32_t>(newChannel)) | (static_cast<uint32_t>(newNote) << 8)
            | (static_cast<uint32_t>(Velocity) << 16));
    track = newTrack;
    port = newPort;
    channel = newChannel;
    note = newNote;
}

void NotePreview::Stop(MIDIOutBase& out)
{
    if (note < 0)
        return;
    out.ShortMsg(track, port, (0x90u | static_cast<uint32_t>(channel)) | (static_cast<uint32_t>(note) << 8));
    note = -1;
}
