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
    struct Slot {
        bool on = false;
        bool touched = false; // listed in touched_, reset before the next track
        int64_t end = 0;
        uint32_t generation = 0;
    };
    struct Pending {
        int64_t end;
        uint64_t seq;
        uint16_t slot;
        uint32_t generation;
        bool operator>(const Pending& o) const { return end != o.end ? end > o.end : seq > o.seq; }
    };

    int64_t Now() const { return clock_ < 0 ? 0 : clock_; }
    void Warn(const std::string& text);
    // Once the cap is reached, warnings are not even formatted: a hostile file can
    // repeat an unknown command millions of times.
    bool WarningsFull() const { return warnings_.size() >= kMaxWarnings; }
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

    const RcpSong& song_;
    const ConvertOptions& options_;
    bool usesPortB_;
    ConversionBudget& budget_;
    std::vector<ConductorEvent>& conductor_;
    std::vector<std::string>& warnings_;

    // Per-track state, reset by Convert.
    const RcpTrack* track_ = nullptr;
    std::size_t trackIndex_ = 0;
    SmfTrackWriter* out_ = nullptr;
    int64_t clock_ = 0;
    bool channelOn_ = false;
    int port_ = 0;
    int channel_ = 0;
    int smfPort_ = 0; // port last announced with FF 21
    int transpose_ = 0;
    bool transposeEnabled_ = true;
    uint8_t rolDev_ = 0x10, rolModel_ = 0x16, rolHigh_ = 0x00, rolMid_ = 0x10;
    uint8_t yamDev_ = 0x10, yamModel_ = 0x4C, yamHigh_ = 0x00, yamMid_ = 0x00;
    std::vector<Slot> slots_;
    std::vector<uint16_t> touched_;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> pending_;
    uint64_t seq_ = 0;
    int64_t latestEnd_ = 0;
    std::size_t musicEvents_ = 0;
    int droppedNotes_ = 0;
};

} // namespace rcpcv
