// Edit operations on a long track: Quantize, MergeClip, EraseRange and
// LumpChange on a 100,000-note track (goal: each under 50 ms), each beside
// peers run in the same process:
//   - the step-by-step forms: one ordered insert per quantized note, as a
//     scan from index 0 (quadratic; run on shorter tracks) and through
//     EventList::Insert (which places runs of inserts in one merge); one
//     ordered insert per pasted event; one SetStep per changed step;
//   - a plain copy of the same track (EventList::Assign) as the cost of one
//     pass over the events.
#include "model/ListOperations.h"
#include "model/LumpChange.h"
#include "model/QuantizeOperation.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <climits>
#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr int32_t Track = 2;

// A song whose track 2 holds n notes after its setup events: 16ths with a
// random swing of up to 40 ticks, some chords, gates of 60-400 ticks.
std::unique_ptr<VDLFile> LongSong(int32_t notes)
{
    auto song = std::make_unique<VDLFile>();
    song->NewSong();
    EventList& list = song->Events(Track);
    std::vector<std::unique_ptr<Event>> events = TakeAllEvents(list);
    events.pop_back(); // the EVENT_END
    std::mt19937 random(12345);
    uint32_t time = 1920;
    for (int32_t k = 0; k < notes; ++k) {
        if (random() % 4 != 0)
            time += 120;
        const uint32_t jitter = random() % 41;
        events.push_back(std::make_unique<Event>(static_cast<uint8_t>(36 + random() % 60), 0, time + jitter,
            static_cast<uint16_t>(60 + random() % 341), static_cast<uint16_t>(40 + random() % 88)));
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a->time < b->time; });
    events.push_back(std::make_unique<Event>(EVENT_END, 0, time + 1920, 0, 0));
    AppendAllEvents(list, events);
    return song;
}

// Every benchmark works on a fresh copy of the track, made outside the timing.
class Fixture {
public:
    explicit Fixture(int32_t notes) : song(LongSong(notes)), original(song->Events(Track)) {}
    EventList& Reset()
    {
        song->Events(Track).Assign(original);
        return song->Events(Track);
    }
    VDLFile& Song() { return *song; }

private:
    std::unique_ptr<VDLFile> song;
    EventList original;
};

// Every other note selected (range 1) or no mask (range 0).
SelectionMask EveryOtherEvent(const EventList& list)
{
    SelectionMask mask(static_cast<size_t>(list.Count()), 0);
    for (size_t i = 0; i < mask.size(); i += 2)
        mask[i] = 1;
    return mask;
}

// The ordered insert as first described: scan from index 0 for the first later event.
Event* InsertByScan(EventList& list, std::unique_ptr<Event> event, const Position& position)
{
    event->time = list.Song()->conductor.PositionToTime(position);
    int32_t index = 0;
    const int32_t count = list.Count();
    while (index < count) {
        Event* at = list.Get(index);
        if (at && at->kind == EVENT_END && index == count - 1) {
            at->time = event->time;
            break;
        }
        if (at && at->time > event->time)
            break;
        ++index;
    }
    return list.PlaceAt(std::move(event), index);
}

// Quantize one ordered insert at a time (EventList::Insert, or the scan above).
void QuantizeStepByStep(
    EventList& list, const SelectionMask* mask, int32_t grid, int32_t strength, bool adjustGate, bool scan)
{
    const TimeSignatureList& conductor = list.Song()->conductor;
    EventList temporary(list.Song(), nullptr);
    const int32_t count = list.Count();
    for (int32_t i = 0; i < count; ++i) {
        const Event* event = list.Get(i);
        if ((IsNoteKind(event->kind) || event->kind == EVENT_REST) && IsSelected(mask, i))
            temporary.Append(list.Take(i));
    }
    list.Normalize();
    for (int32_t i = 0; i < temporary.Count(); ++i) {
        const Event* event = temporary.Get(i);
        const uint32_t oldTime = event->time;
        const Position target = conductor.QuantizePosition(event->GetPosition(), grid, strength);
        Event* placed = scan ? InsertByScan(list, event->Copy(), target) : list.Insert(event->Copy(), target);
        if (adjustGate && placed) {
            const Position oldEnd = conductor.TicksToPosition(static_cast<int64_t>(oldTime) + event->gate);
            const int64_t newEnd = conductor.PositionToTicks(conductor.QuantizePosition(oldEnd, grid, strength));
            placed->gate = static_cast<uint16_t>(std::clamp<int64_t>(newEnd - placed->time, 0, UINT16_MAX));
        }
    }
    list.Normalize();
}

void BM_Quantize(benchmark::State& state)
{
    Fixture fixture(static_cast<int32_t>(state.range(0)));
    const SelectionMask mask = EveryOtherEvent(fixture.Reset());
    for (auto _ : state) {
        state.PauseTiming();
        EventList& list = fixture.Reset();
        state.ResumeTiming();
        Quantize(list, state.range(1) ? &mask : nullptr, 120, 100, true);
    }
}
BENCHMARK(BM_Quantize)->ArgsProduct({{10000, 30000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_QuantizeByInserts(benchmark::State& state)
{
    Fixture fixture(static_cast<int32_t>(state.range(0)));
    const SelectionMask mask = EveryOtherEvent(fixture.Reset());
    for (auto _ : state) {
        state.PauseTiming();
        EventList& list = fixture.Reset();
        state.ResumeTiming();
        QuantizeStepByStep(list, state.range(1) ? &mask : nullptr, 120, 100, true, false);
    }
}
BENCHMARK(BM_QuantizeByInserts)->ArgsProduct({{10000, 30000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantizeByInserts)->ArgsProduct({{100000}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_QuantizeByScanningInserts(benchmark::State& state)
{
    Fixture fixture(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        EventList& list = fixture.Reset();
        state.ResumeTiming();
        QuantizeStepByStep(list, nullptr, 120, 100, true, true);
    }
}
BENCHMARK(BM_QuantizeByScanningInserts)->Arg(10000)->Arg(30000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A clip of every other event of the first half (50,000 events of a 100,000-note track).
EventList HalfClip(EventList& list)
{
    EventList clip;
    const int32_t count = list.Count();
    SelectionMask mask(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; i += 2)
        mask[static_cast<size_t>(i)] = 1;
    CopyRange(list, &mask, clip, Position(0, 0), list.Get(count - 1)->GetPosition());
    return clip;
}

void BM_MergeClip(benchmark::State& state)
{
    Fixture fixture(static_cast<int32_t>(state.range(0)));
    const EventList clip = HalfClip(fixture.Reset());
    for (auto _ : state) {
        state.PauseTiming();
        EventList& list = fixture.Reset();
        state.ResumeTiming();
        MergeClip(list, clip, Position(1, 0));
    }
    state.counters["clip"] = clip.Count() - 1;
}
BENCHMARK(BM_MergeClip)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Pasting with one ordered insert per clip event (the same order: each goes after equal times).
void BM_MergeClipByInserts(benchmark::State& state)
{
    Fixture fixture(static_cast<int32_t>(state.range(0)));
    const EventList clip = HalfClip(fixture.Reset());
    const TimeSignatureList& conductor = fixture.Song().conductor;
    for (auto _ : state) {
        state.PauseTiming();
        EventList& list = fixture.Reset();
        state.ResumeTiming();
        const uint32_t base = TimeOfPosition(list, Position(1, 0));
        for (int32_t j = 0; j + 1 < clip.Count(); ++j)
            list.Insert(clip.Get(j)->Copy(), conductor.TicksToPosition(base + clip.Get(j)->time));
        list.Normalize();
    }
}
BENCHMARK(BM_MergeClipByInserts)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeClipByInserts)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EraseRangeHalf(benchmark::State& state)
{
    Fixture fixture(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        EventList& list = fixture.Reset();
        const Position middle = list.Get(list.Count() / 2)->GetPosition();
        state.ResumeTiming();
        EraseRange(list, nullptr, Position(0, 0), middle);
    }
}
BENCHMARK(BM_EraseRangeHalf)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LumpChangeVelocity(benchmark::State& state)
{
    Fixture fixture(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        EventList& list = fixture.Reset();
        state.ResumeTiming();
        LumpChange(list, nullptr, LumpParameter::Value, LumpOperation::Multiply, 0.9, nullptr);
    }
}
BENCHMARK(BM_LumpChangeVelocity)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LumpChangeStep(benchmark::State& state)
{
    Fixture fixture(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        EventList& list = fixture.Reset();
        state.ResumeTiming();
        LumpChange(list, nullptr, LumpParameter::Step, LumpOperation::Multiply, 1.5, nullptr);
    }
}
BENCHMARK(BM_LumpChangeStep)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LumpChangeStepBySetStep(benchmark::State& state)
{
    Fixture fixture(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        EventList& list = fixture.Reset();
        state.ResumeTiming();
        for (int32_t i = 0; i + 1 < list.Count(); ++i) {
            const int64_t step = static_cast<int64_t>(list.Get(i + 1)->time) - list.Get(i)->time;
            list.SetStep(i, static_cast<int32_t>(std::trunc(static_cast<double>(step) * 1.5)));
        }
        list.Normalize();
    }
}
BENCHMARK(BM_LumpChangeStepBySetStep)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumpChangeStepBySetStep)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One pass over the track: a full copy of its events.
void BM_CopyTrack(benchmark::State& state)
{
    Fixture fixture(static_cast<int32_t>(state.range(0)));
    const EventList& source = fixture.Reset();
    EventList copy(&fixture.Song(), nullptr);
    for (auto _ : state)
        copy.Assign(source);
}
BENCHMARK(BM_CopyTrack)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
