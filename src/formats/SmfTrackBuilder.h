#pragma once
#include "formats/SmfSoundingNotes.h"
#include "model/Event.h"
#include "model/EventList.h"
#include <cstddef>
#include <cstdint>

class VDLTrack;

// The track one pass makes: its events in time order, the sounding notes whose
// gates are still counting, and the channel and port in force. Events are
// collected in a list of no song, which takes no lock per append, and handed
// to the track in one exchange at the end. The caller holds the song's lock.
class SmfTrackBuilder {
public:
    static constexpr uint8_t NoPortOrChannel = 255;

    // reserve: the number of events expected, only a hint (0 for none).
    SmfTrackBuilder(VDLTrack& track, size_t reserve);

    VDLTrack& Track() { return track; }
    uint32_t Time() const { return time; }
    void SetTime(uint32_t t) { time = t; }

    // A new event at the current time.
    Event* Add(uint8_t kind, uint8_t number, uint16_t gate, uint16_t value)
    {
        ++eventsCreated;
        return list.AppendNew(batch, kind, number, time, gate, value);
    }

    // A channel message of this channel counts: the first one of the pass
    // gives the track its port and channel; a change of channel or port puts
    // an EVENT_CHANNEL in front of the message's event.
    void UseChannel(int channel)
    {
        currentChannel = channel;
        if (!channelSeen) [[unlikely]]
            FirstChannel(channel);
        if (channel != lastChannel || currentPort != lastPort) [[unlikely]]
            AddChannelIfChanged();
    }

    // A port prefix: the port of the channel messages that follow.
    void UsePort(int port)
    {
        currentPort = port;
        AddChannelIfChanged();
    }

    void NoteOn(uint8_t key, uint8_t velocity) { notes.NoteOn(Add(key, 0, 0, velocity), key, time); }
    void NoteOff(uint8_t key) { notes.NoteOff(key, time); }

    void ExclusiveSeen() { exclusiveSeen = true; }

    // Ends the track at endTime: sounding notes keep the gate reached so far,
    // an EVENT_END closes the list, which goes into the track and is normalized.
    // A track that holds exclusive messages but no channel message is given
    // port 0 and channel 0.
    void Finish(uint32_t endTime);

    uint64_t EventsCreated() const { return eventsCreated; }

private:
    void FirstChannel(int channel);
    void AddChannelIfChanged();

    VDLTrack& track;
    EventList list;
    EventBatch batch;
    SmfSoundingNotes notes;
    uint32_t time = 0;
    int currentChannel = -1;
    int currentPort = 0;
    int lastChannel = -1;
    int lastPort = 0;
    bool channelSeen = false;
    bool exclusiveSeen = false;
    uint64_t eventsCreated = 0;
};
