// Rendering a song to Standard MIDI File bytes (the SMF export), on the
// generated 200,000-note file, beside two peers on the same song:
//  - a direct writer that walks each track's events and writes note-ons and
//    note-offs (a min-heap of pending note ends) with delta times, without the
//    engine's per-track state, module lookups or conductor walk: the floor of
//    what an exporter must do;
//  - the SMF import of the same file.
// Goal: the export under 100 ms.
#include "SmfGenerator.h"
#include "formats/SMFExport.h"
#include "formats/TImportSMF.h"
#include "model/VDLFile.h"
#include <benchmark/benchmark.h>
#include <queue>

namespace {
// Built on the first call with the default options, 200,000 notes over 16 chunks of 12,500 each,
// then shared by reference for the rest of the process.
const std::vector<uint8_t>& File200k()
{
    static const std::vector<uint8_t> file = SmfGenerator::Generate({});
    return file;
}

// Imported once and never freed, so the export and the direct writer read the same song. A failed
// import aborts, because timings of an incomplete song would mean nothing.
VDLFile& Song200k()
{
    static VDLFile* song = [] {
        auto* s = new VDLFile;
        s->NewSong();
        TImportSMF import(*s);
        if (!import.ImportBuffer(File200k()))
            std::abort();
        return s;
    }();
    return *song;
}

size_t NoteCount(const VDLFile& song)
{
    size_t notes = 0;
    for (int t = 0; t < song.TrackCount(); ++t)
        for (int32_t i = 0; i < song.Events(t).Count(); ++i)
            notes += IsNoteKind(song.Events(t).Get(i)->kind);
    return notes;
}

void BM_ExportSMF(benchmark::State& state)
{
    // Fetched before the loop so that generating and importing the song stay out of the timing.
    VDLFile& song = Song200k();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> file = ExportSMF(song);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["notes"] = double(NoteCount(song));
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_ExportSMF)->Unit(benchmark::kMillisecond);

// Collects 7-bit groups from the lowest up, then writes them highest first with the top bit set on
// all but the last: 200 gives 0x48 and 0x01, written as 0x81 0x48. Four groups hold 28 bits;
// higher bits are dropped.
void Vlq(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v && n < 4);
    while (n > 1)
        out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// The output has no chunk headers or end-of-track events and repeats the status byte on each
// event, so its file_bytes is not the size of a complete file.
void BM_Peer_DirectWriter(benchmark::State& state)
{
    VDLFile& song = Song200k();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> file;
        for (int t = 0; t < song.TrackCount(); ++t) {
            const EventList& list = song.Events(t);
            const uint8_t channel = song.Track(t).channel & 0x0F;
            // Ordered by end time, then key; std::greater puts the earliest end on top.
            std::priority_queue<std::pair<uint32_t, uint8_t>, std::vector<std::pair<uint32_t, uint8_t>>, std::greater<>>
                ends;
            uint32_t last = 0;
            auto emit = [&](uint32_t time, uint8_t a, uint8_t b, uint8_t c) {
                Vlq(file, time - last);
                last = time;
                file.insert(file.end(), {a, b, c});
            };
            for (int32_t i = 0; i < list.Count(); ++i) {
                const Event* e = list.Get(i);
                // Ends due by this event's time go out first, which keeps deltas from going
                // negative and closes a key before it is struck again. With an end at 100 and an
                // event at 240, the deltas are 100 and 140.
                while (!ends.empty() && ends.top().first <= e->time) {
                    emit(ends.top().first, static_cast<uint8_t>(0x90 | channel), ends.top().second, 0);
                    ends.pop();
                }
                if (IsNoteKind(e->kind)) {
                    emit(e->time, static_cast<uint8_t>(0x90 | channel), e->kind, static_cast<uint8_t>(e->value & 0x7F));
                    ends.push({e->time + e->gate, e->kind});
                } else if (e->kind == EVENT_CC && e->number < 128) {
                    emit(e->time, static_cast<uint8_t>(0xB0 | channel), e->number,
                        static_cast<uint8_t>(e->value & 0x7F));
                }
            }
            // Notes still sounding after the last event are closed here.
            while (!ends.empty()) {
                emit(ends.top().first, static_cast<uint8_t>(0x90 | channel), ends.top().second, 0);
                ends.pop();
            }
        }
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_Peer_DirectWriter)->Unit(benchmark::kMillisecond);

void BM_Peer_ImportSMF(benchmark::State& state)
{
    VDLFile song;
    for (auto _ : state) {
        state.PauseTiming();
        // Each import starts from a new song, with the reset left untimed.
        song.NewSong();
        state.ResumeTiming();
        TImportSMF import(song);
        if (!import.ImportBuffer(File200k()))
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_Peer_ImportSMF)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
