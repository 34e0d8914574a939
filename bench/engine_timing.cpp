// Playback timing of the sequence engine against a private JACK server (dummy
// driver, realtime, 64 frames at 48 kHz; the first argument sets the period).
//
// A generated 16-track song, dense (over 2,000 messages a second) with tempo
// changes, is played for 60 s (second argument) by the engine's own 3 ms timer into a JACK
// client of this program, whose process callback stamps every event with its
// frame time, twice: through the program's own JACK client (each message
// written at the frame of its due time plus a constant latency) and through
// RtMidi's JACK output (each message in the cycle after its send). Each
// message's lateness is measured against its ideal time from the song's tempo
// map (time 0 = the first message's due time, or its send without due times):
//  - when the engine handed it to the port (send lateness, the engine alone),
//  - when it arrived at the receiver (arrival lateness, minus the constant
//    latency of the own client).
// Also: lost or reordered messages, the drift over the run, the engine
// thread's CPU time, and heap allocations made on the engine thread.
//
// Peer, run side by side on the same song and receiver: a thread that sleeps
// to every message's ideal time (absolute deadlines) and sends it through
// RtMidi's port, the floor of what any player reaches over that port.
//
// Goals for the own client: every message arrives in order; arrival lateness
// median under 0.05 ms and 99th percentile under 0.25 ms (one frame at 48 kHz
// is 0.02 ms); no drift; the engine thread under 2% of one core and no heap
// allocation on it. The RtMidi path: median under 2 ms, 99th percentile under 4 ms.
#include "../tests/midi/JackServer.h"
#include "../tests/midi/PlayerWhiteBox.h"
#include "../tests/midi/RecordingOut.h"
#include "base/Clock.h"
#include "base/PeriodicTimer.h"
#include "midi/MIDIOut.h"
#include "midi/Player.h"
#include "midi/PlayerTimeSource.h"
#include "model/VDLFile.h"
#include <jack/jack.h>
#include <jack/midiport.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <random>
#include <pthread.h>
#include <time.h>

// ---- heap allocations on the engine thread ---------------------------------------
// The replacement below allocates with malloc, so every delete frees with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool countAllocations = false;
std::atomic<long> engineAllocations {0};
} // namespace

void* operator new(size_t size)
{
    if (countAllocations)
        engineAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// How much of the song is played: 60 s by default (the second argument sets it,
// up to the song's 87 s).
double songSeconds = 60.0;
constexpr int Tracks = 16;
constexpr uint16_t Resolution = 480;
constexpr size_t Capacity = 200000;

// ---- libjack, loaded at run time ------------------------------------------------

struct Jack {
    void* library = dlopen("libjack.so.0", RTLD_NOW);
#define JACK_FN(name)                                                                                                  \
    decltype(&::name) name = library ? reinterpret_cast<decltype(&::name)>(dlsym(library, #name)) : nullptr
    JACK_FN(jack_client_open);
    JACK_FN(jack_client_close);
    JACK_FN(jack_get_client_name);
    JACK_FN(jack_port_register);
    JACK_FN(jack_set_process_callback);
    JACK_FN(jack_activate);
    JACK_FN(jack_deactivate);
    JACK_FN(jack_port_get_buffer);
    JACK_FN(jack_midi_get_event_count);
    JACK_FN(jack_midi_event_get);
    JACK_FN(jack_last_frame_time);
    JACK_FN(jack_frames_to_time);
    JACK_FN(jack_get_time);
#undef JACK_FN
    bool Ok() const { return library && jack_client_open && jack_midi_event_get && jack_frames_to_time; }
};
Jack jack;

// A JACK MIDI input that stamps every event with its frame time, lock-free.
class StampingReceiver {
public:
    struct Arrival {
        int64_t monotonicUs;
        uint8_t bytes[3];
        uint8_t length;
    };

    bool Open()
    {
        jack_status_t status;
        client = jack.jack_client_open("bench timing rx", JackNoStartServer, &status);
        if (!client)
            return false;
        port = jack.jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack.jack_set_process_callback(client, &StampingReceiver::Process, this);
        return port && jack.jack_activate(client) == 0;
    }
    ~StampingReceiver()
    {
        if (client) {
            jack.jack_deactivate(client);
            jack.jack_client_close(client);
        }
    }
    std::string ClientName() const { return jack.jack_get_client_name(client); }
    size_t Count() const { return count.load(std::memory_order_acquire); }
    void Reset() { count.store(0, std::memory_order_release); }
    const Arrival& At(size_t i) const { return arrivals[i]; }
    // CLOCK_MONOTONIC minus JACK's clock, in microseconds.
    int64_t ClockOffset() const
    {
        std::vector<int64_t> samples;
        for (int i = 0; i < 101; ++i) {
            const int64_t before = static_cast<int64_t>(Clock::NowUs());
            const int64_t jackNow = static_cast<int64_t>(jack.jack_get_time());
            const int64_t after = static_cast<int64_t>(Clock::NowUs());
            samples.push_back((before + after) / 2 - jackNow);
        }
        std::sort(samples.begin(), samples.end());
        return samples[samples.size() / 2];
    }

private:
    static int Process(jack_nframes_t frames, void* self)
    {
        auto* r = static_cast<StampingReceiver*>(self);
        void* buffer = jack.jack_port_get_buffer(r->port, frames);
        const uint32_t events = jack.jack_midi_get_event_count(buffer);
        const jack_nframes_t cycleStart = jack.jack_last_frame_time(r->client);
        // JACK's clock is not CLOCK_MONOTONIC (nor bound to its rate): each
        // arrival is moved onto it with the difference read in its cycle.
        const int64_t offset = int64_t(Clock::NowUs()) - int64_t(jack.jack_get_time());
        for (uint32_t e = 0; e < events; ++e) {
            jack_midi_event_t event;
            if (jack.jack_midi_event_get(&event, buffer, e) != 0)
                continue;
            const size_t i = r->count.load(std::memory_order_relaxed);
            if (i >= Capacity)
                break;
            Arrival& a = r->arrivals[i];
            a.monotonicUs = int64_t(jack.jack_frames_to_time(r->client, cycleStart + event.time)) + offset;
            a.length = static_cast<uint8_t>(std::min<size_t>(event.size, 3));
            std::copy(event.buffer, event.buffer + a.length, a.bytes);
            r->count.store(i + 1, std::memory_order_release);
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::vector<Arrival> arrivals = std::vector<Arrival>(Capacity);
    std::atomic<size_t> count {0};
};

// ---- the song ----------------------------------------------------------------

struct Scheduled {
    int32_t tick;
    std::vector<uint8_t> bytes;
    double idealUs; // from tick 0
};

// Tempo 120, 138 from measure 6, 104 from measure 12; 16 tracks of notes a
// few ticks apart with controls in between.
void GenerateSong(VDLFile& song)
{
    song.NewSong();
    song.header.trackCount = Tracks + 1;
    const uint32_t measure = Resolution * 4;
    const uint32_t end = 40 * measure; // about 87 s, comfortably past the run
    EngineTest::SetEvents(song, 0,
        {EngineTest::Control(CC_TEMPO, 0, 120), EngineTest::Control(CC_TEMPO, 6 * measure, 138),
            EngineTest::Control(CC_TEMPO, 12 * measure, 104)},
        end);
    std::mt19937 random(2024);
    for (int track = 1; track <= Tracks; ++track) {
        song.tracks[static_cast<size_t>(track)].channel = static_cast<uint8_t>(track - 1);
        song.tracks[static_cast<size_t>(track)].port = 0;
        std::vector<Event> events;
        events.push_back(Event(EVENT_PC, 0, 0, 0xFFFF, static_cast<uint16_t>(track)));
        uint32_t time = 0;
        while (true) {
            time += 4 + random() % 22;
            if (time >= end - 200)
                break;
            events.push_back(EngineTest::Note(30 + static_cast<int>(random() % 70), time,
                static_cast<uint16_t>(5 + random() % 60), static_cast<uint16_t>(1 + random() % 127)));
            if (random() % 10 == 0)
                events.push_back(EngineTest::Control(1, time, static_cast<uint16_t>(random() % 128)));
        }
        EngineTest::SetEvents(song, track, events, end);
    }
}

// Every message the engine sends, with its tick and its ideal time: the song
// played tick by tick without a timer.
std::vector<Scheduled> Schedule(VDLFile& song)
{
    RecordingOut recorded;
    ManualTimeSource clock;
    PlayerWhiteBox reference(PlayerApplication {}, &recorded, &clock);
    reference.SetSong(&song);
    // Tick k starts at the sum of the lengths of ticks 0 .. k-1; a tick's length
    // follows the tempo set by its own events.
    std::vector<double> startUs {0.0};
    double truncatedUs = 0; // the same ticks at the truncated usPerTick alone
    while (reference.ProcessTick()) {
        startUs.push_back(startUs.back() + 60000000.0 / (reference.tempo * double(Resolution)));
        truncatedUs += reference.usPerTick;
        if (startUs.back() > songSeconds * 1e6)
            break;
    }
    std::printf("the truncated usPerTick alone would end these %zu ticks %.1f ms early (%.3f%% fast)\n",
        startUs.size() - 1, (startUs.back() - truncatedUs) / 1000.0,
        (startUs.back() - truncatedUs) / startUs.back() * 100.0);
    std::vector<Scheduled> schedule;
    for (const auto& m : recorded.Played())
        if (m.track != 0 && m.tick >= 0 && static_cast<size_t>(m.tick) < startUs.size()
            && startUs[static_cast<size_t>(m.tick)] <= songSeconds * 1e6)
            schedule.push_back({m.tick, m.bytes, startUs[static_cast<size_t>(m.tick)]});
    return schedule;
}

// ---- the engine's side ----------------------------------------------------------

// Forwards to the port and stamps every send with its time and the due time
// the engine gave it.
class StampingOut : public MIDIOutBase {
public:
    explicit StampingOut(MIDIOut& port) : port(port), sent(Capacity), due(Capacity) {}
    void ShortMsg(int track, int p, uint32_t message) override { ShortMsgAt(DueNow, track, p, message); }
    void LongMsg(int track, int p, const uint8_t* bytes, int length) override
    {
        LongMsgAt(DueNow, track, p, bytes, length);
    }
    void ShortMsgAt(int64_t dueUs, int track, int p, uint32_t message) override
    {
        Stamp(dueUs);
        port.ShortMsgAt(dueUs, track, p, message);
    }
    void LongMsgAt(int64_t dueUs, int track, int p, const uint8_t* bytes, int length) override
    {
        Stamp(dueUs);
        port.LongMsgAt(dueUs, track, p, bytes, length);
    }
    size_t Count() const { return count; }
    uint64_t At(size_t i) const { return sent[i]; }
    int64_t DueAt(size_t i) const { return due[i]; }
    void Reset() { count = 0; }

private:
    void Stamp(int64_t dueUs)
    {
        if (count < Capacity) {
            due[count] = dueUs;
            sent[count++] = Clock::NowUs();
        }
    }
    MIDIOut& port;
    std::vector<uint64_t> sent;
    std::vector<int64_t> due;
    size_t count = 0;
};

// The system timer, with the engine thread's CPU time and allocations counted.
class MeasuredTimeSource : public PlayerTimeSource {
public:
    uint32_t NowMs() override { return Clock::NowMs(); }
    uint64_t NowUs() override { return Clock::NowUs(); }
    bool Start(uint32_t periodMs, Player& player) override
    {
        timer.Stop();
        halted = false;
        return timer.Start(periodMs * 1000u, [this, &player] {
            if (timerThread.exchange(std::this_thread::get_id()) != std::this_thread::get_id())
                RaiseTimerPriority(); // as the engine's own timer does
            if (halted)
                return;
            if (!clockKnown.load(std::memory_order_acquire)) {
                // The thread's CPU clock, read from outside: a read on every
                // call (a system call) would be a tenth of what is measured.
                clockid_t clock;
                if (pthread_getcpuclockid(pthread_self(), &clock) == 0) {
                    cpuClock = clock;
                    clockKnown.store(true, std::memory_order_release);
                }
            }
            countAllocations = true;
            player.TimerCallback();
            countAllocations = false;
        });
    }
    // From the timer's own call: halt the calls (as the engine's system timer does).
    void Stop() override
    {
        if (std::this_thread::get_id() == timerThread.load())
            halted = true;
        else
            timer.Stop();
    }
    // The timer thread's CPU time so far (while it lives: read before Stop).
    uint64_t CpuNs() const
    {
        timespec cpu {};
        if (!clockKnown.load(std::memory_order_acquire) || clock_gettime(cpuClock, &cpu) != 0)
            return 0;
        return uint64_t(cpu.tv_sec) * 1000000000ull + uint64_t(cpu.tv_nsec);
    }

private:
    PeriodicTimer timer;
    std::atomic<std::thread::id> timerThread {};
    std::atomic<bool> halted {false};
    std::atomic<bool> clockKnown {false};
    clockid_t cpuClock {};
};

// The main window: takes UM_PLAYED and does nothing with it.
class IgnoringWindow : public MessageTarget {
public:
    void Post(uint32_t, uintptr_t, intptr_t) override {}
};

// The end notification, without a heap queue (its allocations would count).
class EndFlag : public MessageTarget {
public:
    void Post(uint32_t, uintptr_t, intptr_t) override { ended.store(true, std::memory_order_release); }
    bool Wait(int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs && !ended.load(std::memory_order_acquire); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ended.load(std::memory_order_acquire);
    }

private:
    std::atomic<bool> ended {false};
};

struct Result {
    std::vector<double> sendLateMs, arrivalLateMs;
    double latencyMs = 0; // the constant the port adds to every due time
    size_t expected = 0, arrived = 0, mismatched = 0;
    double cpuPercent = 0, wallSeconds = 0;
    long allocations = 0;
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size() - 1) + 0.5))];
}

// Time 0 is the first message's due time where the port plays at due times,
// else its send; arrivals are measured against ideal + the port's latency.
void Evaluate(Result& result, const std::vector<Scheduled>& schedule, const StampingReceiver& receiver,
    const std::vector<uint64_t>& sendUs, double firstDueUs = 0)
{
    result.expected = schedule.size();
    result.arrived = receiver.Count();
    const double t0 = firstDueUs > 0 ? firstDueUs : double(sendUs.front());
    const double latencyUs = result.latencyMs * 1000.0;
    for (size_t i = 0; i < schedule.size() && i < sendUs.size(); ++i)
        result.sendLateMs.push_back((double(sendUs[i]) - t0 - schedule[i].idealUs) / 1000.0);
    // Arrivals are matched to the schedule in order; a message that never
    // arrived (JACK drops a client's output in an xrun) is skipped over, so
    // the ones after it are compared with their own ideal times. A message
    // found only further ahead than a short window counts as out of place.
    size_t next = 0;
    for (size_t i = 0; i < receiver.Count() && next < schedule.size(); ++i) {
        const auto& a = receiver.At(i);
        const std::vector<uint8_t> bytes(a.bytes, a.bytes + a.length);
        size_t match = next;
        while (match < schedule.size() && match < next + 32 && schedule[match].bytes != bytes)
            ++match;
        if (match >= schedule.size() || match >= next + 32) {
            ++result.mismatched;
            continue;
        }
        next = match + 1;
        result.arrivalLateMs.push_back((double(a.monotonicUs) - t0 - schedule[match].idealUs - latencyUs) / 1000.0);
    }
}

void Print(const char* name, const Result& r)
{
    std::printf("%-22s messages %zu/%zu arrived, %zu out of place\n", name, r.arrived, r.expected, r.mismatched);
    std::printf("%-22s send lateness ms:    median %6.3f  p99 %6.3f  max %6.3f  last %6.3f\n", "",
        Percentile(r.sendLateMs, 0.5), Percentile(r.sendLateMs, 0.99), Percentile(r.sendLateMs, 1.0),
        r.sendLateMs.empty() ? 0.0 : r.sendLateMs.back());
    std::printf("%-22s arrival lateness ms: median %6.3f  p99 %6.3f  max %6.3f  last %6.3f  min %6.3f\n", "",
        Percentile(r.arrivalLateMs, 0.5), Percentile(r.arrivalLateMs, 0.99), Percentile(r.arrivalLateMs, 1.0),
        r.arrivalLateMs.empty() ? 0.0 : r.arrivalLateMs.back(), Percentile(r.arrivalLateMs, 0.0));
    std::printf("%-22s thread CPU %.3f%% of one core over %.1f s; heap allocations on the thread: %ld\n", "",
        r.cpuPercent, r.wallSeconds, r.allocations);
    if (r.arrivalLateMs.size() > 10000) {
        // The median lateness in each tenth of the run.
        std::printf("%-22s arrival median per tenth of the run ms:", "");
        const size_t tenth = r.arrivalLateMs.size() / 10;
        for (size_t part = 0; part < 10; ++part)
            std::printf(" %.3f",
                Percentile(std::vector<double>(r.arrivalLateMs.begin() + long(part * tenth),
                               r.arrivalLateMs.begin() + long((part + 1) * tenth)),
                    0.5));
        std::printf("\n");
    }
    if (r.arrivalLateMs.size() > 2000) {
        // Drift: the lateness of the last thousand messages against the first thousand.
        const std::vector<double> first(r.arrivalLateMs.begin(), r.arrivalLateMs.begin() + 1000);
        const std::vector<double> last(r.arrivalLateMs.end() - 1000, r.arrivalLateMs.end());
        std::printf("%-22s latency added %.3f ms; drift (median of the last 1,000 - of the first 1,000) %.3f ms\n", "",
            r.latencyMs, Percentile(last, 0.5) - Percentile(first, 0.5));
    }
}

Result RunEngine(VDLFile& song, const std::vector<Scheduled>& schedule, MIDIOut& port, StampingReceiver& receiver)
{
    StampingOut out(port);
    MeasuredTimeSource time;
    EndFlag ended;
    IgnoringWindow window;
    Player player(PlayerApplication {&window, nullptr, nullptr}, &out, &time);
    player.SetEndNotify(&ended);
    player.SetSong(&song);
    receiver.Reset();
    out.Reset();
    engineAllocations = 0;
    const uint64_t start = Clock::NowUs();
    const uint64_t processBefore = port.JackProcessNs();
    // Play up to the last scheduled tick (the run's length of song), then the engine stops itself.
    const Position last = song.conductor.TicksToPosition(schedule.back().tick);
    player.PlayTo(last.measure, last.tick);
    const bool end = ended.Wait(int(songSeconds * 1000) + 20000);
    const uint64_t stop = Clock::NowUs();
    Result result;
    result.wallSeconds = double(stop - start) / 1e6;
    result.cpuPercent = double(time.CpuNs()) / 1e9 / result.wallSeconds * 100.0;
    result.allocations = engineAllocations.load();
    if (port.LatencyUs() > 0)
        std::printf("own client's process callback: %.3f%% of one core (wall time inside it)\n",
            double(port.JackProcessNs() - processBefore) / 1e9 / result.wallSeconds * 100.0);
    if (!end)
        std::printf("engine did not stop\n");
    // The stop's reset burst follows the song; count only the song.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<uint64_t> sent;
    for (size_t i = 0; i < std::min(out.Count(), schedule.size()); ++i)
        sent.push_back(out.At(i));
    result.latencyMs = double(port.LatencyUs()) / 1000.0;
    std::printf("xruns of the own client so far: %llu; clock offset (monotonic - JACK) %lld us\n",
        static_cast<unsigned long long>(port.Xruns()), static_cast<long long>(receiver.ClockOffset()));
    const double firstDue = port.LatencyUs() > 0 && out.Count() > 0 ? double(out.DueAt(0)) : 0.0;
    Evaluate(result, schedule, receiver, sent, firstDue);
    result.arrived = std::min(result.arrived, schedule.size());
    player.SetEndNotify(nullptr);
    return result;
}

Result RunPeer(const std::vector<Scheduled>& schedule, MIDIOut& port, StampingReceiver& receiver)
{
    receiver.Reset();
    std::vector<uint64_t> sent(schedule.size());
    uint64_t cpuNs = 0;
    const uint64_t start = Clock::NowUs();
    std::thread peer([&] {
        const uint64_t t0 = Clock::NowUs() + 10000;
        for (size_t i = 0; i < schedule.size(); ++i) {
            const uint64_t due = t0 + uint64_t(schedule[i].idealUs);
            timespec deadline {time_t(due / 1000000), long(due % 1000000) * 1000};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
            }
            const auto& b = schedule[i].bytes;
            sent[i] = Clock::NowUs();
            port.ShortMsg(1, 0, b[0] | uint32_t(b[1]) << 8 | (b.size() > 2 ? uint32_t(b[2]) << 16 : 0));
        }
        timespec cpu;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        cpuNs = uint64_t(cpu.tv_sec) * 1000000000ull + uint64_t(cpu.tv_nsec);
    });
    peer.join();
    const uint64_t stop = Clock::NowUs();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Result result;
    result.wallSeconds = double(stop - start) / 1e6;
    result.cpuPercent = double(cpuNs) / 1e9 / result.wallSeconds * 100.0;
    // Time 0 is the first send, as for the engine.
    Evaluate(result, schedule, receiver, sent);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    // The JACK period in frames (64 by default; a smaller one shows how much of
    // the arrival lateness is JACK's).
    const int period = argc > 1 ? std::atoi(argv[1]) : 64;
    if (argc > 2)
        songSeconds = std::clamp(std::atof(argv[2]), 5.0, 85.0);
    {
        // The allocation counter counts.
        countAllocations = true;
        int* volatile probe = new int(1); // volatile: the pair may not be elided
        delete probe;
        countAllocations = false;
        if (engineAllocations.exchange(0) != 1) {
            std::printf("allocation counter does not work\n");
            return 1;
        }
    }
    if (!jack.Ok()) {
        std::printf("libjack.so.0 not available\n");
        return 1;
    }
    JackServer::Options options;
    options.realtime = true;
    options.period = period;
    options.sampleRate = 48000;
    JackServer server(options);
    if (!server.Running()) {
        std::printf("JACK server did not start: %s\n", server.Error().c_str());
        return 1;
    }
    StampingReceiver receiver;
    if (!receiver.Open()) {
        std::printf("receiver did not open\n");
        return 1;
    }
    const int index = FindJackPort(JackPortNames(true), receiver.ClientName(), "in");
    // Two ports into the same receiver: the program's own JACK client, which
    // writes each message at its frame, and RtMidi's JACK output.
    MidiOutOptions portOptions;
    portOptions.api = "jack";
    portOptions.ports = {{index, ""}};
    portOptions.clientName = "bench engine";
    MIDIOut port(portOptions);
    portOptions.rtMidiJack = true;
    portOptions.clientName = "bench rtmidi";
    MIDIOut rtMidiPort(portOptions);
    for (MIDIOut* out : {&port, &rtMidiPort}) {
        if (out->OpenFailed() || !out->IsOpen(0)) {
            std::printf("port did not open\n");
            return 1;
        }
        receiver.Reset();
        WaitUntilConnected([&] { out->ShortMsg(-1, 0, 0xFE); },
            [&](int ms) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                return receiver.Count() > 0;
            });
    }
    // Probes still on their way.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    VDLFile song;
    GenerateSong(song);
    const std::vector<Scheduled> schedule = Schedule(song);
    std::printf("song: %d tracks, %zu messages in %.1f s of song time (%.0f messages/s), JACK %d frames at 48 kHz\n",
        Tracks, schedule.size(), schedule.back().idealUs / 1e6,
        double(schedule.size()) / (schedule.back().idealUs / 1e6), period);
    double load[3];
    if (getloadavg(load, 3) == 3)
        std::printf("load average before: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    const Result engine = RunEngine(song, schedule, port, receiver);
    Print("engine, own JACK client", engine);
    const Result rtMidi = RunEngine(song, schedule, rtMidiPort, receiver);
    Print("engine, RtMidi JACK", rtMidi);
    const Result peer = RunPeer(schedule, rtMidiPort, receiver);
    Print("peer (ideal sleeper)", peer);
    // Lateness of the own client is measured against ideal + its latency, the
    // others against ideal; the ratios compare the absolute lateness.
    const auto ratio = [](const Result& a, const Result& b, double p) {
        return std::abs(Percentile(a.arrivalLateMs, p)) / std::max(1e-9, std::abs(Percentile(b.arrivalLateMs, p)));
    };
    std::printf("ratios own client / RtMidi engine: arrival median %.3f, p99 %.3f\n", ratio(engine, rtMidi, 0.5),
        ratio(engine, rtMidi, 0.99));
    std::printf("ratios own client / ideal sleeper: arrival median %.3f, p99 %.3f\n", ratio(engine, peer, 0.5),
        ratio(engine, peer, 0.99));
    if (getloadavg(load, 3) == 3)
        std::printf("load average after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
