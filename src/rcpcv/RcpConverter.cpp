/*
 * Runs a whole conversion: parse the song, convert each track into its own writer, write the
 * conductor track, then assemble the chunks into one file image. The tracks come first because
 * they collect the tempo and key events and the end tick that the conductor needs. One budget is
 * passed through all these stages. A failure at any stage returns early with an error text and an
 * empty image, while warnings gathered so far are kept.
 */
#include "rcpcv/RcpConverter.h"

#include <memory>

#include "rcpcv/Conductor.h"
#include "rcpcv/Diagnostics.h"
#include "rcpcv/RcpParser.h"
#include "rcpcv/SmfTrackWriter.h"
#include "rcpcv/TrackConverter.h"

namespace rcpcv {
namespace {

// SMF numbers are big-endian, unlike the little-endian fields of the source song.
void Be32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Be16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Chunk(std::vector<uint8_t>& out, const std::vector<uint8_t>& body)
{
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Be32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// Port B is announced with FF 21 metas only when some track actually plays there.
bool UsesPortB(const RcpSong& song)
{
    // Muted tracks do not count. A track qualifies by its starting channel byte, 0x10 to 0x1F, or
    // by a later channel command with a parameter from 17 to 32.
    for (const RcpTrack& t : song.tracks) {
        if (t.Muted())
            continue;
        if (t.channelByte >= 0x10 && t.channelByte < 0x20)
            return true;
        for (const RcpRecord& r : t.records)
            if (r.cmd == CmdMidiChannel && r.P1() >= 17 && r.P1() <= 32)
                return true;
    }
    return false;
}

} // namespace

ConvertResult RcpConverter::Convert(const uint8_t* data, std::size_t size, const ConvertOptions& options)
{
    ConvertResult result;
    auto song = RcpParser::Parse(data, size, &result.error);
    if (!song)
        return result;
    result.warnings = song->warnings;

    // Spending changes the counters, so each conversion counts down its own copy of the limits.
    ConversionBudget budget = options.limits;
    const bool portB = UsesPortB(*song);
    std::vector<ConductorEvent> conductorEvents;
    TrackConverter converter(*song, options, portB, budget, conductorEvents, result.warnings);
    std::vector<std::unique_ptr<SmfTrackWriter>> tracks;
    std::vector<bool> hasMusic;
    int64_t songEnd = 0;
    for (std::size_t i = 0; i < song->tracks.size(); ++i) {
        auto writer = std::make_unique<SmfTrackWriter>(budget);
        int64_t end = 0;
        bool music = false;
        if (!converter.Convert(i, *writer, end, music)) {
            result.error = "conversion limit exceeded (the song expands without bound)";
            return result;
        }
        songEnd = std::max(songEnd, end);
        tracks.push_back(std::move(writer));
        hasMusic.push_back(music);
    }

    // More tracks than a song holds (99-track files): leave out the silent ones first.
    std::vector<std::size_t> keep;
    // Once the limit of 62 is passed, every silent track goes, not just enough of them to fit: 70
    // tracks with 30 silent leave 40.
    const bool trim = tracks.size() > MaxMusicTracks;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (!trim || hasMusic[i])
            keep.push_back(i);
    if (trim)
        AddWarning(result.warnings, std::to_string(tracks.size() - keep.size()) + " silent track(s) left out");

    SmfTrackWriter conductor(budget);
    Conductor::Write(*song, options, std::move(conductorEvents), songEnd, budget, conductor);
    // Glide steps spend budget too, so the limit is checked again after the conductor is written.
    if (budget.exceeded) {
        result.error = "conversion limit exceeded (the song expands without bound)";
        return result;
    }
    // The header's track count has 16 bits and includes the conductor.
    if (keep.size() + 1 > 0xFFFF) {
        result.error = "too many tracks";
        return result;
    }

    std::vector<uint8_t>& smf = result.smf;
    // 14 bytes are the complete MThd chunk; each MTrk chunk adds 8 for its tag and length.
    std::size_t total = 14 + 8 + conductor.Bytes().size();
    for (std::size_t i : keep)
        total += 8 + tracks[i]->Bytes().size();
    smf.reserve(total);
    smf.insert(smf.end(), {'M', 'T', 'h', 'd'});
    Be32(smf, 6);
    Be16(smf, 1);
    Be16(smf, static_cast<uint16_t>(keep.size() + 1));
    // The parser rejects timebases above 0x7FFF, so the top bit, which would mark SMPTE timing,
    // stays clear.
    Be16(smf, static_cast<uint16_t>(song->timebase));
    Chunk(smf, conductor.Bytes());
    for (std::size_t i : keep)
        Chunk(smf, tracks[i]->Bytes());
    // Set only here, so each early return above reports failure.
    result.ok = true;
    return result;
}

} // namespace rcpcv
