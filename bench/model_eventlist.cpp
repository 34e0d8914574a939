// Event list speed and memory, side by side with plain standard containers.
//
// Goals: appending 1,000,000 events and normalizing once is linear and takes a
// small multiple of a plain vector of 10-byte records; 10,000 ordered inserts
// into a 100,000-event track stay within a few tens of milliseconds; a stored
// event costs at most 80 bytes (target for a 2,000,000-note import), measured
// as heap + event-pool bytes and as resident memory.
#include "model/EventList.h"
#include "model/EventPool.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// Times EventList appends and ordered inserts, and measures its memory per event, against a
// std::vector and a std::multimap of packed records that hold a note in 10 bytes. The same
// generated notes and insert times feed both sides, so the figures compare directly. The speed
// benchmarks borrow separate tracks of one shared song and clear them when done, while the memory
// benchmark builds its own list. Memory figures are differences between process-wide readings, so
// each baseline must be taken before the container is built.
struct __attribute__((packed)) Event10Byte {
    uint8_t kind;
    uint8_t number;
    uint32_t time;
    uint16_t gate;
    uint16_t value;
};
// Unpacked, time would be aligned to offset 4 and the record would grow to 12 bytes, which would
// inflate the peers' memory figures.
static_assert(sizeof(Event10Byte) == 10);

constexpr int32_t MillionEvents = 1000000;
constexpr int32_t TrackEvents = 100000;
constexpr int32_t OrderedInserts = 10000;

// Built on first use and never deleted, so track references taken from it stay valid until the
// process exits.
VDLFile& Song()
{
    static VDLFile* song = [] {
        auto* s = new VDLFile();
        s->NewSong();
        return s;
    }();
    return *song;
}

// A note every 30 ticks: about 64 per 4/4 measure at resolution 480.
uint32_t NoteTime(int32_t i) { return static_cast<uint32_t>(i) * 30u; }

// Leaves n notes plus one end event, n + 1 in all. The end event sits one step after the last
// note: for n = 100,000 the last note is at tick 2,999,970 and the end at 3,000,000. Times are
// appended in ascending order, so Normalize gets input already sorted by time.
void FillTrack(EventList& track, int32_t n)
{
    track.Clear();
    for (int32_t i = 0; i < n; ++i)
        track.Append(std::make_unique<Event>(static_cast<uint8_t>(i % 128), 0, NoteTime(i), 20, 100));
    track.Append(std::make_unique<Event>(EVENT_END, 0, NoteTime(n), 0, 0));
    track.Normalize();
}

// The fixed seed yields the same 10,000 times on every call, so EventList and its peers do
// identical inserts. Times range from 0 to 3,000,000 inclusive, unsorted. They may repeat or
// coincide with an existing note, about one in 30 doing the latter.
std::vector<uint32_t> InsertTimes()
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<uint32_t> when(0, NoteTime(TrackEvents));
    std::vector<uint32_t> times(OrderedInserts);
    for (uint32_t& t : times)
        t = when(random);
    return times;
}

// Resets the peak resident size (VmHWM) of the process; false when the kernel refuses.
bool ResetPeakResident()
{
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    // Writing 5 asks Linux to lower the recorded peak to the current resident size. The text sits
    // in the stdio buffer until fclose, so a refusal by the kernel shows up there and both results
    // must be checked.
    const bool ok = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && ok;
}

// Returns 0 when the status file cannot be opened or has no VmHWM line; callers must test for that
// before subtracting.
size_t PeakResidentBytes()
{
    size_t kilobytes = 0;
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %zu kB", &kilobytes) == 1)
            break;
    }
    std::fclose(status);
    return kilobytes * 1024;
}

size_t HeapBytes()
{
    struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps directly are missing from uordblks and counted only in hblkhd.
    // A big vector buffer could vanish from the result without the second term.
    return info.uordblks + info.hblkhd;
}

size_t ResidentBytes()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        // The second field of statm is the resident size, counted in pages, hence the
        // multiplication by the page size below. A failed read gives 0.
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// --- appends -----------------------------------------------------------------

void BM_EventList_Append1M_Normalize(benchmark::State& state)
{
    EventList& track = Song().Events(40);
    for (auto _ : state) {
        // Clearing is part of the timed work: from the second iteration on it covers the 1,000,001
        // events of the previous one.
        track.Clear();
        for (int32_t i = 0; i < MillionEvents; ++i)
            track.Append(std::make_unique<Event>(static_cast<uint8_t>(i % 128), 0, NoteTime(i), 20, 100));
        track.Append(std::make_unique<Event>(EVENT_END, 0, NoteTime(MillionEvents), 0, 0));
        track.Normalize();
        benchmark::DoNotOptimize(track.Length());
    }
    state.SetItemsProcessed(state.iterations() * MillionEvents);
    track.Clear();
}
BENCHMARK(BM_EventList_Append1M_Normalize)->Unit(benchmark::kMillisecond);

void BM_Peer_Vector10Byte_Append1M(benchmark::State& state)
{
    for (auto _ : state) {
        // Starts empty without reserve, so the cost of repeated growth and copying is included.
        std::vector<Event10Byte> events;
        for (int32_t i = 0; i < MillionEvents; ++i)
            events.push_back({static_cast<uint8_t>(i % 128), 0, NoteTime(i), 20, 100});
        events.push_back({EVENT_END, 0, NoteTime(MillionEvents), 0, 0});
        // The peer's "normalize": one ordered pass over the records.
        benchmark::DoNotOptimize(std::is_sorted(
            events.begin(), events.end(), [](const Event10Byte& a, const Event10Byte& b) { return a.time < b.time; }));
        benchmark::DoNotOptimize(events.data());
    }
    state.SetItemsProcessed(state.iterations() * MillionEvents);
}
BENCHMARK(BM_Peer_Vector10Byte_Append1M)->Unit(benchmark::kMillisecond);

// --- ordered inserts ---------------------------------------------------------

void BM_EventList_10kOrderedInserts_Into100k(benchmark::State& state)
{
    EventList& track = Song().Events(41);
    TimeSignatureList& conductor = Song().conductor;
    const std::vector<uint32_t> times = InsertTimes();
    // Ticks are converted before the timed loop, so the result covers the inserts and one closing
    // Normalize but not the position lookup.
    std::vector<Position> positions;
    for (uint32_t t : times)
        positions.push_back(conductor.TicksToPosition(t));
    for (auto _ : state) {
        state.PauseTiming();
        FillTrack(track, TrackEvents);
        state.ResumeTiming();
        for (const Position& p : positions)
            track.Insert(std::make_unique<Event>(60, 0, 0, 10, 90), p);
        track.Normalize();
        benchmark::DoNotOptimize(track.Count());
    }
    state.SetItemsProcessed(state.iterations() * OrderedInserts);
    // The song outlives the benchmark, so the events would otherwise stay in memory during the
    // later ones.
    track.Clear();
}
BENCHMARK(BM_EventList_10kOrderedInserts_Into100k)->Unit(benchmark::kMillisecond);

// One interactive edit on a 100,000-event track: an insert and the Normalize that ends it.
void BM_EventList_InsertAndNormalize_100k(benchmark::State& state)
{
    EventList& track = Song().Events(42);
    FillTrack(track, TrackEvents);
    const std::vector<uint32_t> times = InsertTimes();
    size_t next = 0;
    for (auto _ : state) {
        // Unlike in the bulk benchmark, the tick conversion is timed here. An iteration also
        // includes the deletion and its own Normalize, so the reported time covers two edits.
        track.Insert(std::make_unique<Event>(60, 0, 0, 10, 90), Song().conductor.TicksToPosition(times[next]));
        track.Normalize();
        track.DeleteRange(track.Count() / 2); // keep the size steady
        track.Normalize();
        // Wraps around after 10,000 inserts, since the library chooses the iteration count and may
        // go beyond the list.
        next = (next + 1) % times.size();
    }
    state.SetItemsProcessed(state.iterations());
    track.Clear();
}
BENCHMARK(BM_EventList_InsertAndNormalize_100k)->Unit(benchmark::kMicrosecond);

void BM_Peer_Multimap_10kInserts_Into100k(benchmark::State& state)
{
    const std::vector<uint32_t> times = InsertTimes();
    for (auto _ : state) {
        state.PauseTiming();
        std::multimap<uint32_t, Event10Byte> events;
        for (int32_t i = 0; i < TrackEvents; ++i)
            events.emplace_hint(
                events.end(), NoteTime(i), Event10Byte {static_cast<uint8_t>(i % 128), 0, NoteTime(i), 20, 100});
        state.ResumeTiming();
        for (uint32_t t : times)
            events.emplace(t, Event10Byte {60, 0, t, 10, 90}); // after equal keys, like Insert
        benchmark::DoNotOptimize(events.size());
        // Freeing about 110,000 nodes is kept out of the time; only the destructor of an empty map
        // runs once timing resumes.
        state.PauseTiming();
        events.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * OrderedInserts);
}
BENCHMARK(BM_Peer_Multimap_10kInserts_Into100k)->Unit(benchmark::kMillisecond);

void BM_Peer_Vector10Byte_10kInserts_Into100k(benchmark::State& state)
{
    const std::vector<uint32_t> times = InsertTimes();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Event10Byte> events;
        for (int32_t i = 0; i < TrackEvents; ++i)
            events.push_back({static_cast<uint8_t>(i % 128), 0, NoteTime(i), 20, 100});
        state.ResumeTiming();
        // Each insert finds its place by binary search, after equal times, then shifts the tail.
        // With times spread evenly that moves about 50,000 records, or 500 KB, on average.
        for (uint32_t t : times) {
            auto at = std::upper_bound(
                events.begin(), events.end(), t, [](uint32_t time, const Event10Byte& e) { return time < e.time; });
            events.insert(at, Event10Byte {60, 0, t, 10, 90});
        }
        benchmark::DoNotOptimize(events.data());
    }
    state.SetItemsProcessed(state.iterations() * OrderedInserts);
}
BENCHMARK(BM_Peer_Vector10Byte_10kInserts_Into100k)->Unit(benchmark::kMillisecond);

// --- memory per stored event ---------------------------------------------------

void BM_EventList_BytesPerEvent(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    double heapPerEvent = 0, residentPerEvent = 0, peakPerEvent = 0;
    for (auto _ : state) {
        // Hands free heap pages back to the system. Otherwise the list could reuse pages that are
        // still resident from earlier benchmarks, and the resident growth would come out too
        // small.
        malloc_trim(0);
        // Pool bytes are added to the malloc figure here and in the later reading, so both sides
        // of the difference cover the same memory.
        const size_t heapBefore = HeapBytes() + EventPool::ReservedBytes();
        const size_t residentBefore = ResidentBytes();
        const bool peakReset = ResetPeakResident();
        {
            // The inner scope keeps the list alive through all the readings and destroys it before
            // the iteration ends.
            EventList track(&Song(), nullptr);
            for (int32_t i = 0; i < n; ++i)
                track.Append(std::make_unique<Event>(static_cast<uint8_t>(i % 128), 0, NoteTime(i), 20, 100));
            track.Append(std::make_unique<Event>(EVENT_END, 0, NoteTime(n), 0, 0));
            track.Normalize();
            const size_t heapAfter = HeapBytes() + EventPool::ReservedBytes();
            const size_t residentAfter = ResidentBytes();
            // Divides by n + 1 because the end event is stored too.
            heapPerEvent = static_cast<double>(heapAfter - heapBefore) / (n + 1);
            // Peak while building (pointer array growth included), over the resident size before.
            const size_t peak = PeakResidentBytes();
            // Without a successful reset the peak could stem from an earlier benchmark. The
            // comparison also stops the unsigned subtraction from wrapping when the peak could not
            // be read. In either case the counter stays 0, meaning no measurement.
            if (peakReset && peak > residentBefore)
                peakPerEvent = static_cast<double>(peak - residentBefore) / (n + 1);
            residentPerEvent
                = residentAfter > residentBefore ? static_cast<double>(residentAfter - residentBefore) / (n + 1) : 0;
            benchmark::DoNotOptimize(track.Count());
        }
    }
    state.counters["heap_bytes_per_event"] = heapPerEvent;
    state.counters["rss_bytes_per_event"] = residentPerEvent;
    state.counters["peak_rss_bytes_per_event"] = peakPerEvent;
}
// The counters keep only the last iteration's values, so a single iteration per size is enough.
BENCHMARK(BM_EventList_BytesPerEvent)->Arg(100000)->Arg(2000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Peer_Vector10Byte_BytesPerEvent(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    double heapPerEvent = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = HeapBytes();
        std::vector<Event10Byte> events;
        for (int32_t i = 0; i < n; ++i)
            events.push_back({static_cast<uint8_t>(i % 128), 0, NoteTime(i), 20, 100});
        // Counts the whole capacity, not just the used part. Where capacity doubles from 1,
        // 2,000,000 records occupy 2,097,152 slots, giving about 10.5 bytes per event.
        heapPerEvent = static_cast<double>(HeapBytes() - before) / n;
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["heap_bytes_per_event"] = heapPerEvent;
}
BENCHMARK(BM_Peer_Vector10Byte_BytesPerEvent)->Arg(2000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Peer_Multimap_BytesPerEvent(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    double heapPerEvent = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = HeapBytes();
        std::multimap<uint32_t, Event10Byte> events;
        for (int32_t i = 0; i < n; ++i)
            events.emplace_hint(
                events.end(), NoteTime(i), Event10Byte {static_cast<uint8_t>(i % 128), 0, NoteTime(i), 20, 100});
        // Includes each node's tree links and malloc overhead. With 64-bit libstdc++ and glibc a
        // node takes 48 bytes in a 64-byte chunk, so expect about 64 bytes per event.
        heapPerEvent = static_cast<double>(HeapBytes() - before) / n;
        benchmark::DoNotOptimize(events.size());
    }
    state.counters["heap_bytes_per_event"] = heapPerEvent;
}
BENCHMARK(BM_Peer_Multimap_BytesPerEvent)->Arg(2000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// Must stay outside the unnamed namespace, because it defines the program's main. The BENCHMARK
// lines above have registered their functions before main starts.
BENCHMARK_MAIN();
