// Standard MIDI File import and native song file speed, side by side with a
// bare walk over the same bytes (decoding delta times and messages, storing
// nothing) and with the whole-process runs of python3-mido and midicsv on the
// same file. Also a memory mode for the imported size per stored event:
//   bench_formats_smf                                 the benchmarks
//   bench_formats_smf --write-smf PATH NOTES          write a generated file
//   bench_formats_smf --import-memory PATH            import it, print peak memory
#include "SmfGenerator.h"
#include "formats/TImportSMF.h"
#include "formats/VDLFileIO.h"
#include "model/VDLFile.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t BenchNotes = 200000;

const std::vector<uint8_t>& File200k()
{
    static const std::vector<uint8_t> bytes = SmfGenerator::Generate({BenchNotes, 16, 480, 1});
    return bytes;
}

// The same kind of song as one format 0 track: the messages of every chunk
// merged by time (the chunks' order within a tick kept), the running status
// written again after exclusive and meta events, one end of track at the end.
std::vector<uint8_t> ToFormat0(const std::vector<uint8_t>& file)
{
    struct Message {
        uint32_t time;
        std::vector<uint8_t> bytes; // status included
    };
    auto be32 = [&](size_t at) {
        return uint32_t {file[at]} << 24 | uint32_t {file[at + 1]} << 16 | uint32_t {file[at + 2]} << 8 | file[at + 3];
    };
    std::vector<Message> messages;
    uint32_t endTime = 0;
    size_t at = 8 + be32(4);
    while (at + 8 <= file.size()) {
        const size_t end = std::min(file.size(), at + 8 + be32(at + 4));
        size_t p = at + 8;
        uint32_t time = 0;
        uint8_t running = 0;
        auto quantity = [&]() {
            uint32_t v = 0;
            for (int i = 0; i < 4 && p < end; ++i) {
                const uint8_t b = file[p++];
                v = v << 7 | (b & 0x7F);
                if (!(b & 0x80))
                    break;
            }
            return v;
        };
        while (p < end) {
            time += quantity();
            uint8_t status = file[p];
            if (status & 0x80) {
                ++p;
                if (status < 0xF0)
                    running = status;
            } else {
                status = running;
            }
            Message m {time, {status}};
            if (status < 0xF0) {
                const size_t n = (status & 0xE0) == 0xC0 ? 1 : 2;
                m.bytes.insert(m.bytes.end(), file.begin() + long(p), file.begin() + long(p + n));
                p += n;
            } else {
                const size_t start = p;
                if (status == 0xFF)
                    ++p;
                const uint32_t length = quantity();
                p += length;
                m.bytes.insert(m.bytes.end(), file.begin() + long(start), file.begin() + long(p));
                if (status == 0xFF && m.bytes[1] == 0x2F) {
                    endTime = std::max(endTime, time);
                    continue;
                }
            }
            messages.push_back(std::move(m));
        }
        at = end;
    }
    std::stable_sort(
        messages.begin(), messages.end(), [](const Message& a, const Message& b) { return a.time < b.time; });
    std::vector<uint8_t> track;
    auto put = [&](uint32_t v) {
        uint8_t buffer[5];
        int n = 0;
        buffer[n++] = static_cast<uint8_t>(v & 0x7F);
        while (v >>= 7)
            buffer[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
        while (n > 0)
            track.push_back(buffer[--n]);
    };
    uint32_t last = 0;
    uint8_t running = 0;
    for (const Message& m : messages) {
        put(m.time - last);
        last = m.time;
        const bool channel = m.bytes[0] < 0xF0;
        track.insert(track.end(), m.bytes.begin() + (channel && m.bytes[0] == running ? 1 : 0), m.bytes.end());
        running = channel ? m.bytes[0] : 0;
    }
    put(std::max(endTime, last) - last);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, file[12], file[13], 'M', 'T', 'r', 'k'};
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(track.size() >> shift));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

// About 100,000 stored events in one format 0 track.
const std::vector<uint8_t>& Format0File()
{
    static const std::vector<uint8_t> bytes = ToFormat0(SmfGenerator::Generate({66000, 16, 480, 1}));
    return bytes;
}

std::string TempPath(const char* name) { return "/tmp/vardel-bench-" + std::to_string(::getpid()) + "-" + name; }

const std::string& SmfPath()
{
    static const std::string path = [] {
        const std::string p = TempPath("200k.mid");
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(File200k().data()), static_cast<std::streamsize>(File200k().size()));
        return p;
    }();
    return path;
}

uint32_t Be32(const uint8_t* p) { return uint32_t {p[0]} << 24 | uint32_t {p[1]} << 16 | uint32_t {p[2]} << 8 | p[3]; }

// Decodes every delta time and message of every chunk and keeps nothing but a
// sum, so the compiler cannot drop the work.
uint64_t BareWalk(const std::vector<uint8_t>& file)
{
    uint64_t sum = 0;
    size_t at = 8 + Be32(file.data() + 4);
    while (at + 8 <= file.size()) {
        const size_t end = std::min(file.size(), at + 8 + Be32(file.data() + at + 4));
        size_t p = at + 8;
        uint8_t running = 0;
        auto quantity = [&]() {
            uint32_t v = 0;
            for (int i = 0; i < 4 && p < end; ++i) {
                const uint8_t b = file[p++];
                v = v << 7 | (b & 0x7F);
                if (!(b & 0x80))
                    break;
            }
            return v;
        };
        while (p < end) {
            sum += quantity();
            if (p >= end)
                break;
            uint8_t status = file[p];
            if (status & 0x80) {
                ++p;
                if (status < 0xF0)
                    running = status;
            } else {
                status = running;
            }
            if (status < 0xF0) {
                const int n = (status & 0xE0) == 0xC0 ? 1 : 2;
                sum += file[p] + (n == 2 ? file[p + 1] : 0u);
                p += size_t(n);
            } else if (status == 0xFF) {
                sum += file[p++];
                p += quantity();
            } else {
                p += quantity();
            }
        }
        at = end;
    }
    return sum;
}

size_t EventCount(const VDLFile& song)
{
    size_t n = 0;
    for (int t = 0; t < song.TrackCount(); ++t)
        n += static_cast<size_t>(song.Events(t).Count());
    return n;
}

// A walk over the bytes of file that decodes nothing: the floor an import is compared with.
void WalkBytes(benchmark::State& state, const std::vector<uint8_t>& file)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BareWalk(file));
    state.SetBytesProcessed(int64_t(state.iterations() * file.size()));
}

void ImportBytes(benchmark::State& state, const std::vector<uint8_t>& file)
{
    VDLFile song;
    size_t events = 0;
    for (auto _ : state) {
        // Freeing the previous import is not part of the import.
        state.PauseTiming();
        song.NewSong();
        state.ResumeTiming();
        TImportSMF import(song);
        if (!import.ImportBuffer(file))
            state.SkipWithError("import failed");
        events = EventCount(song);
    }
    state.counters["events"] = double(events);
    state.SetBytesProcessed(int64_t(state.iterations() * file.size()));
}

void BM_BareWalk(benchmark::State& state) { WalkBytes(state, File200k()); }
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond);

void BM_ImportSMF(benchmark::State& state) { ImportBytes(state, File200k()); }
BENCHMARK(BM_ImportSMF)->Unit(benchmark::kMillisecond);

void BM_BareWalkFormat0(benchmark::State& state) { WalkBytes(state, Format0File()); }
BENCHMARK(BM_BareWalkFormat0)->Unit(benchmark::kMillisecond);

// One track split by channel into the eighteen tracks of the default layout.
void BM_ImportSMFFormat0(benchmark::State& state) { ImportBytes(state, Format0File()); }
BENCHMARK(BM_ImportSMFFormat0)->Unit(benchmark::kMillisecond);

void BM_ImportSMFFromFile(benchmark::State& state)
{
    const std::string& path = SmfPath();
    VDLFile song;
    for (auto _ : state) {
        state.PauseTiming();
        song.NewSong();
        state.ResumeTiming();
        TImportSMF import(song);
        if (!import.ImportFile(path))
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ImportSMFFromFile)->Unit(benchmark::kMillisecond);

// The part of an import that belongs to the song model: creating as many
// events as the import stores, appending them to one track and normalizing it,
// the way the import does it (events made from a batch, appended in place).
void BM_ModelShare_CreateAndNormalize(benchmark::State& state)
{
    VDLFile song;
    song.NewSong();
    const int32_t events = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        song.NewSong();
        state.ResumeTiming();
        EventList list;
        EventBatch batch;
        for (int32_t i = 0; i < events; ++i)
            list.AppendNew(batch, static_cast<uint8_t>(i & 0x7F), 0, static_cast<uint32_t>(i) * 4, 10, 100);
        list.AppendNew(batch, EVENT_END, 0, static_cast<uint32_t>(events) * 4, 0, 0);
        song.Events(1).Swap(list);
        song.Events(1).Normalize();
    }
}
BENCHMARK(BM_ModelShare_CreateAndNormalize)->Arg(301840)->Unit(benchmark::kMillisecond);

// The same with one heap-style allocation and one Append per event, as callers
// that build lists one event at a time do.
void BM_ModelShare_OneByOne(benchmark::State& state)
{
    VDLFile song;
    song.NewSong();
    const int32_t events = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        song.NewSong();
        state.ResumeTiming();
        EventList list;
        for (int32_t i = 0; i < events; ++i)
            list.Append(
                std::make_unique<Event>(static_cast<uint8_t>(i & 0x7F), 0, static_cast<uint32_t>(i) * 4, 10, 100));
        list.Append(std::make_unique<Event>(EVENT_END, 0, static_cast<uint32_t>(events) * 4, 0, 0));
        song.Events(1).Swap(list);
        song.Events(1).Normalize();
    }
}
BENCHMARK(BM_ModelShare_OneByOne)->Arg(301840)->Unit(benchmark::kMillisecond);

VDLFile& ImportedSong()
{
    static VDLFile* song = [] {
        auto* s = new VDLFile();
        s->NewSong();
        TImportSMF(*s).ImportBuffer(File200k());
        return s;
    }();
    return *song;
}

void BM_SaveVDL(benchmark::State& state)
{
    VDLFile& song = ImportedSong();
    const std::string path = TempPath("save.vdl");
    for (auto _ : state) {
        if (VDLFileIO::Save(path, song) != VDL_OK)
            state.SkipWithError("save failed");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveVDL)->Unit(benchmark::kMillisecond);

void BM_SaveVDLInMemory(benchmark::State& state)
{
    VDLFile& song = ImportedSong();
    for (auto _ : state)
        benchmark::DoNotOptimize(VDLFileIO::ToBytes(song).size());
}
BENCHMARK(BM_SaveVDLInMemory)->Unit(benchmark::kMillisecond);

void BM_LoadVDL(benchmark::State& state)
{
    const std::string path = TempPath("load.vdl");
    VDLFileIO::Save(path, ImportedSong());
    VDLFile song;
    for (auto _ : state) {
        if (VDLFileIO::Load(path, song) != VDL_OK)
            state.SkipWithError("load failed");
    }
    state.counters["events"] = double(EventCount(song));
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadVDL)->Unit(benchmark::kMillisecond);

// Whole-process runs of the tools a user would otherwise use on the file.
void RunPeer(benchmark::State& state, const std::string& command)
{
    const std::string& path = SmfPath();
    const std::string line = command + " '" + path + "' >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(line.c_str()) != 0) {
            state.SkipWithError(("peer failed: " + command).c_str());
            break;
        }
    }
}

void BM_Peer_PythonMido(benchmark::State& state)
{
    RunPeer(state, "/usr/bin/python3 -c 'import sys, mido; mido.MidiFile(sys.argv[1])'");
}
BENCHMARK(BM_Peer_PythonMido)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Peer_Midicsv(benchmark::State& state) { RunPeer(state, "midicsv"); }
BENCHMARK(BM_Peer_Midicsv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int WriteSmf(const char* path, const char* notes)
{
    const auto bytes = SmfGenerator::Generate({static_cast<uint32_t>(std::strtoul(notes, nullptr, 10)), 16, 480, 1});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}

long PeakKilobytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int ImportMemory(const char* path)
{
    auto* song = new VDLFile();
    song->NewSong();
    const long before = PeakKilobytes();
    TImportSMF import(*song);
    if (!import.ImportFile(path)) {
        std::fprintf(stderr, "import failed\n");
        return 1;
    }
    const long after = PeakKilobytes();
    const size_t events = EventCount(*song);
    std::printf("events %zu\npeak_rss_kb_before %ld\npeak_rss_kb_after %ld\n", events, before, after);
    std::printf("bytes_per_event_total %.1f\nbytes_per_event_import %.1f\n", after * 1024.0 / double(events),
        double(after - before) * 1024.0 / double(events));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--write-smf") == 0)
        return WriteSmf(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--import-memory") == 0)
        return ImportMemory(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(SmfPath().c_str());
    return 0;
}
