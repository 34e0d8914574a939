// Autosave of a 200,000-note song (16 tracks of 12,500 notes, about 2 MB):
//   - Image: what Autosaver::Save does on the user interface thread, taking the
//     song's file image (the stall the user could feel; goal: under 16 ms),
//     while an engine-like thread takes the song lock every 500 us;
//     `engine_wait_max_us` is the longest that thread waited;
//   - Write: the worker's part, the crash-safe write with fsync of the image;
//   - floor: the engine-like thread's longest wait with nobody else locking;
//   - peers: the same image through VDLFileIO::ToBytes, which holds the song
//     lock (handing it over whenever a waiter shows up), and a deep clone of the
//     song objects under the lock (VDLFile::Copy), the other ways to take a snapshot.
#include "formats/AutosaveFolder.h"
#include "formats/Autosaver.h"
#include "formats/VDLFileIO.h"
#include "model/ListOperations.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

constexpr int32_t Tracks = 16;
constexpr int32_t NotesPerTrack = 12500;

std::unique_ptr<VDLFile> BigSong()
{
    auto song = std::make_unique<VDLFile>();
    song->NewSong();
    song->header.trackCount = Tracks + 2;
    std::mt19937 random(2024);
    for (int32_t t = 1; t <= Tracks; ++t) {
        EventList& list = song->Events(t);
        std::vector<std::unique_ptr<Event>> events = TakeAllEvents(list);
        events.pop_back(); // the EVENT_END
        uint32_t time = 1920;
        for (int32_t k = 0; k < NotesPerTrack; ++k) {
            time += 60 + random() % 60;
            events.push_back(std::make_unique<Event>(static_cast<uint8_t>(36 + random() % 60), 0, time,
                static_cast<uint16_t>(30 + random() % 200), static_cast<uint16_t>(40 + random() % 88)));
        }
        std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a->time < b->time; });
        events.push_back(std::make_unique<Event>(EVENT_END, 0, time + 1920, 0, 0));
        AppendAllEvents(list, events);
    }
    return song;
}

VDLFile& Song()
{
    static std::unique_ptr<VDLFile> song = BigSong();
    return *song;
}

std::string Folder() { return "/tmp/vardel-bench-autosave-" + std::to_string(::getpid()); }

// Takes the song lock every 500 us like the engine's timer and keeps the longest wait.
class EngineLike {
public:
    explicit EngineLike(VDLFile& song) : song(song), thread([this] { Run(); }) {}
    ~EngineLike()
    {
        stop = true;
        thread.join();
    }
    double LongestWaitUs() const { return static_cast<double>(longestNs.load()) / 1000.0; }

private:
    void Run()
    {
        while (!stop.load()) {
            const auto start = std::chrono::steady_clock::now();
            song.Lock();
            const auto waited = std::chrono::steady_clock::now() - start;
            song.Unlock();
            const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count();
            if (ns > longestNs.load())
                longestNs = ns;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    VDLFile& song;
    std::atomic<bool> stop {false};
    std::atomic<int64_t> longestNs {0};
    std::thread thread;
};

void BM_AutosaveImageOnTheEditingThread(benchmark::State& state)
{
    VDLFile& song = Song();
    AutosaveFolder folder(Folder());
    folder.Open();
    Autosaver saver(folder.OwnAutosavePath());
    AutosaveInfo info;
    info.title = "bench";
    EngineLike engine(song);
    for (auto _ : state) {
        benchmark::DoNotOptimize(saver.Save(song, info));
        state.PauseTiming();
        saver.Wait();
        state.ResumeTiming();
    }
    state.counters["engine_wait_max_us"] = engine.LongestWaitUs();
    state.counters["notes"] = Tracks * NotesPerTrack;
    saver.Remove();
    saver.Wait();
    folder.Close();
}
BENCHMARK(BM_AutosaveImageOnTheEditingThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same engine-like thread with nobody else taking the lock: its longest
// wait is the machine's own noise, the floor for engine_wait_max_us above.
void BM_EngineWaitWithoutAutosave(benchmark::State& state)
{
    EngineLike engine(Song());
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::microseconds(1500));
    state.counters["engine_wait_max_us"] = engine.LongestWaitUs();
}
BENCHMARK(BM_EngineWaitWithoutAutosave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(400);

void BM_AutosaveWriteOnTheWorker(benchmark::State& state)
{
    VDLFile& song = Song();
    AutosaveFolder folder(Folder());
    folder.Open();
    Autosaver saver(folder.OwnAutosavePath());
    AutosaveInfo info;
    info.title = "bench";
    const size_t bytes = VDLFileIO::ToBytes(song).size();
    for (auto _ : state) {
        state.PauseTiming();
        saver.Save(song, info);
        state.ResumeTiming();
        saver.Wait();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    saver.Remove();
    saver.Wait();
    folder.Close();
}
BENCHMARK(BM_AutosaveWriteOnTheWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerImageUnderTheLock(benchmark::State& state)
{
    VDLFile& song = Song();
    EngineLike engine(song);
    for (auto _ : state)
        benchmark::DoNotOptimize(VDLFileIO::ToBytes(song).size());
    state.counters["engine_wait_max_us"] = engine.LongestWaitUs();
}
BENCHMARK(BM_PeerImageUnderTheLock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerCloneOfTheSongObjects(benchmark::State& state)
{
    VDLFile& song = Song();
    EngineLike engine(song);
    for (auto _ : state) {
        std::unique_ptr<VDLFile> copy = song.Copy();
        benchmark::DoNotOptimize(copy.get());
    }
    state.counters["engine_wait_max_us"] = engine.LongestWaitUs();
}
BENCHMARK(BM_PeerCloneOfTheSongObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
