#pragma once
// Plays one flattened Recomposer track into SMF events: notes with the gate/tie model,
// channel messages, exclusives, comments; tempo and key changes go to the conductor list.

#include <cstddef>
#include <cstdint>
#include <queue>
#include <string>
#include "rcpcv/Diagnostics.h"
#include <vector>

#include "rcpcv/ConductorEvent.h"
#include "rcpcv/ConvertOptions.h"
#include "rcpcv/RcpSong.h"
#include "rcpcv/SmfTrackWriter.h"

namespace rcpcv {

class TrackConverter {
public:
    TrackConverter(const RcpSong& song, const ConvertOptions& options, bool usesPortB, ConversionBudget& budget,
        std::vector<ConductorEvent>& conductor, std::vector<std::string>& warnings);

    // Converts song.tracks[index] into out (closed with an end-of-track event).
    // Returns false when a conversion limit was hit. endTick = the track's end;
    // hasMusic = whether anything but the name and port metas was written.
    bool Convert(std::size_t index, SmfTrackWriter& out, int64_t& endTick, bool& hasMusic);

private:
    // 16 bytes: the table holds a slot for every key of every channel of both
    // ports and is made anew for each conversion.
    struct Slot {
        int64_t end = 0;
        uint32_t generation = 0;
        bool on = false;
        bool touched = false; // listed in touched, reset before the next track
    };
    struct Pending {
        int64_t end;
        uint64_t seq;
        uint16_t slot;
        uint32_t generation;
        bool operator>(const Pending& o) const { return end != o.end ? end > o.end : seq > o.seq; }
    };

    int64_t Now() const { return clock < 0 ? 0 : clock; }
    void Warn(const std::string& text);
    // Once the cap is reached, warnings are not even formatted: a hostile file can
    // repeat an unknown command millions of times.
    bool WarningsFull() const { return warnings.size() >= MaxWarnings; }
    void FlushNoteOffs(int64_t upTo, bool all);
    void Execute(std::size_t index);
    void Note(const RcpRecord& r);
    void SetChannel(unsigned value);
    void ChannelMessage(std::initializer_list<uint8_t> bytes);
    void SendSysEx(const std::vector<uint8_t>& message);
    void Yamaha(const RcpRecord& r);
    void UserExclusive(const RcpRecord& r);
    void ChannelExclusive(std::size_t index);
    std::vector<uint8_t> Continuations(std::size_t index) const;
    void Text(uint8_t type, std::vector<uint8_t> text);
    void SetPort(int port);

    const RcpSong& song;
    const ConvertOptions& options;
    bool usesPortB;
    ConversionBudget& budget;
    std::vector<ConductorEvent>& conductor;
    std::vector<std::string>& warnings;

    // Per-track state, reset by Convert.
    const RcpTrack* track = nullptr;
    std::size_t trackIndex = 0;
    SmfTrackWriter* out = nullptr;
    int64_t clock = 0;
    bool channelOn = false;
    int port = 0;
    int channel = 0;
    int smfPort = 0; // port last announced with FF 21
    int transpose = 0;
    bool transposeEnabled = true;
    uint8_t rolDev = 0x10, rolModel = 0x16, rolHigh = 0x00, rolMid = 0x10;
    uint8_t yamDev = 0x10, yamModel = 0x4C, yamHigh = 0x00, yamMid = 0x00;
    std::vector<Slot> slots;
    std::vector<uint16_t> touched;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> pending;
    uint64_t seq = 0;
    int64_t latestEnd = 0;
    std::size_t musicEvents = 0;
    int droppedNotes = 0;
};

} // namespace rcpcv
