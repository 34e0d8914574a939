/*
 * Builds the conductor track in two passes. The song's header values go out first at tick 0; then
 * the events are sorted by tick and turned into a list of timed items, where one tempo glide can
 * become many. That list is sorted again before it is written, because glide steps reach past
 * events that come later in the input. The running tempo is carried from event to event, so each
 * glide starts where the previous change really ended.
 */
#include "rcpcv/Conductor.h"

#include <algorithm>
#include <cmath>

namespace rcpcv {
namespace {

struct Item {
    int64_t tick;
    std::size_t order; // index of the source event; header items come first
    bool tempo;
    uint32_t micros;
    uint8_t key;
};

} // namespace

// The negated test also sends NaN to the default of 500000, which is 120 BPM. Fractions are cut
// off: 130 BPM gives 461538. Tempos below about 3.58 BPM stop at 0xFFFFFF, the most three bytes
// hold.
uint32_t Conductor::MicrosPerQuarter(double bpm)
{
    if (!(bpm > 0))
        return 500000;
    const double us = std::floor(60000000.0 / bpm);
    if (us < 1)
        return 1;
    if (us > 0xFFFFFF)
        return 0xFFFFFF;
    return static_cast<uint32_t>(us);
}

// The low three bits count the accidentals, 0x08 makes them flats and 0x10 selects minor. Code
// 0x0B gives sf = -3 (byte 0xFD) and mi = 0.
void Conductor::KeySignature(uint8_t code, uint8_t& sf, uint8_t& mi)
{
    const int count = code & 0x07;
    sf = static_cast<uint8_t>((code & 0x08) ? -count : count);
    mi = (code & 0x10) ? 1 : 0;
}

int Conductor::GlideLength48(int gradation)
{
    if (gradation < 1)
        gradation = 1;
    if (gradation > 255)
        gradation = 255;
    // Fits the glide durations Recomposer uses: 255 at 1, 165 at 8, 75 at 64, 15 at 255.
    return static_cast<int>(std::lround(255.42 - 43.416 * std::log(static_cast<double>(gradation))));
}

void Conductor::Write(const RcpSong& song, const ConvertOptions& options, std::vector<ConductorEvent> events,
    int64_t songEnd, ConversionBudget& budget, SmfTrackWriter& out)
{
    if (!song.title.empty())
        out.Meta(0, 0x03, reinterpret_cast<const uint8_t*>(song.title.data()), song.title.size());
    for (const std::string& line : song.memo)
        out.Meta(0, 0x01, reinterpret_cast<const uint8_t*>(line.data()), line.size());
    // The time signature meta stores the denominator as a power of two, so 8 becomes 3. The parser
    // admits only powers of two, so the loop ends on an exact match.
    int dd = 0;
    while ((1 << dd) < song.denominator)
        ++dd;
    out.Meta(0, 0x58, {static_cast<uint8_t>(song.numerator), static_cast<uint8_t>(dd), 24, 8});
    uint8_t sf, mi;
    KeySignature(song.key, sf, mi);
    out.Meta(0, 0x59, {sf, mi});
    const uint32_t headerMicros = MicrosPerQuarter(song.tempo);
    out.Meta(0, 0x51,
        {static_cast<uint8_t>(headerMicros >> 16), static_cast<uint8_t>(headerMicros >> 8),
            static_cast<uint8_t>(headerMicros)});

    // Stability matters: events at the same tick stay in file order, which is what lets the last
    // tempo win below.
    std::stable_sort(
        events.begin(), events.end(), [](const ConductorEvent& a, const ConductorEvent& b) { return a.tick < b.tick; });

    std::vector<Item> items;
    double currentBpm = song.tempo;
    const int64_t tb = song.timebase;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ConductorEvent& e = events[i];
        if (e.kind == ConductorEvent::Kind::Key) {
            items.push_back(Item {e.tick, i, false, 0, e.key});
            continue;
        }
        // Several tempo changes at one tick: the last one (later track in file order) wins.
        std::size_t next = i + 1;
        while (next < events.size() && events[next].kind != ConductorEvent::Kind::Tempo)
            ++next;
        if (next < events.size() && events[next].tick == e.tick)
            continue;
        // Key changes were skipped in the search, so only another tempo change can end a glide.
        const int64_t cancelAt = next < events.size() ? events[next].tick : INT64_MAX;

        // The new tempo is relative to the header tempo, not to the current one.
        const double exact = static_cast<double>(song.tempo) * e.ratio / 64.0;
        double target;
        uint32_t targetMicros;
        if (options.exactTempo) {
            target = exact;
            // Dividing once avoids rounding the BPM first. With header tempo 125 and ratio 65 this
            // gives 472615, while the truncating branch uses 126 BPM and gives 476190.
            const double us = std::floor(60000000.0 * 64.0 / (static_cast<double>(song.tempo) * e.ratio));
            targetMicros = us < 1 ? 1 : us > 0xFFFFFF ? 0xFFFFFF : static_cast<uint32_t>(us);
        } else {
            target = std::max(1.0, std::floor(exact));
            targetMicros = MicrosPerQuarter(target);
        }
        if (e.gradation == 0 || !options.tempoGradation) {
            items.push_back(Item {e.tick, i, true, targetMicros, 0});
            currentBpm = target;
            continue;
        }
        // Glide: integer-BPM steps every 2/48 quarter, linear from the current tempo to the
        // target, the exact target at the end; a later tempo change cuts it short.
        const int64_t length = std::max<int64_t>(1, GlideLength48(e.gradation) * tb / 48);
        const int64_t interval = std::max<int64_t>(1, 2 * tb / 48);
        const double start = currentBpm;
        int lastBpm = -1;
        bool cancelled = false;
        for (int64_t t = interval; t < length; t += interval) {
            const int64_t at = e.tick + t;
            if (at >= cancelAt) {
                cancelled = true;
                break;
            }
            // From 120 to 60 BPM over 75 ticks, the step at tick 30 is 120 - 60 * 30 / 75 = 96.
            // Steps that truncate to the same BPM are written once.
            const int bpm = std::max(1, static_cast<int>(start + (target - start) * static_cast<double>(t) / length));
            if (bpm == lastBpm)
                continue;
            lastBpm = bpm;
            if (!budget.SpendConductor())
                break;
            items.push_back(Item {at, i, true, MicrosPerQuarter(bpm), 0});
            currentBpm = bpm;
        }
        // The end point is dropped if the next tempo change falls on or before it; currentBpm then
        // stays at the last step written.
        if (!cancelled && e.tick + length < cancelAt) {
            items.push_back(Item {e.tick + length, i, true, targetMicros, 0});
            currentBpm = target;
        }
    }
    // Ties go by source event, so items at one tick keep the order of the events that raised them.
    std::stable_sort(items.begin(), items.end(),
        [](const Item& a, const Item& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    int64_t last = 0;
    for (const Item& it : items) {
        if (it.tempo) {
            out.Meta(it.tick, 0x51,
                {static_cast<uint8_t>(it.micros >> 16), static_cast<uint8_t>(it.micros >> 8),
                    static_cast<uint8_t>(it.micros)});
        } else {
            KeySignature(it.key, sf, mi);
            out.Meta(it.tick, 0x59, {sf, mi});
        }
        last = std::max(last, it.tick);
    }
    // A glide may run past the end of the music, so the track ends at whichever is later.
    out.EndOfTrack(std::max(songEnd, last));
}

} // namespace rcpcv
