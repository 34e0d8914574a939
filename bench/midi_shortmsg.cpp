// ShortMsg through one MIDIOut port from three threads at once, against a
// private JACK server (dummy driver, realtime, 64 frames at 48 kHz).
//  1. Paced well below what JACK carries: every message must arrive, whole,
//     and in its thread's order.
//  2. Flat out: how many messages per second the three threads push through
//     the port, beside a raw RtMidiOut::sendMessage from one thread. A JACK
//     MIDI port takes a fixed number of bytes per cycle (about 32 KiB); flat
//     out, more arrives per cycle and the JACK client library drops the rest
//     (counted), so only the send rates compare.
// Then in-process micro benchmarks of the send path over a device that
// discards (the cost of the lock and the dispatch alone).
#include "../tests/midi/JackServer.h"
#include "midi/MIDIOut.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

constexpr int Threads = 3;

// Message i of thread t: note-on on channel t with the 14-bit sequence number
// in the two data bytes.
uint32_t Message(int thread, int i)
{
    return static_cast<uint32_t>((0x90 | thread) | ((i & 0x7F) << 8) | (((i >> 7) & 0x7F) << 16));
}

// Checks what arrives on the JACK process thread without locks.
class CheckingReceiver {
public:
    CheckingReceiver() : client(UniqueClientName("bench receiver")), input(RtMidi::UNIX_JACK, client, 1 << 16)
    {
        input.setCallback(&CheckingReceiver::Arrived, this);
        input.openVirtualPort("in");
    }
    ~CheckingReceiver() { input.cancelCallback(); }
    int DeviceIndex() const { return FindJackPort(JackPortNames(true), client, "in"); }
    void Reset()
    {
        received = 0;
        bad = 0;
        disordered = 0;
        next.fill(0);
    }
    long Received() const { return received.load(std::memory_order_acquire); }
    long Bad() const { return bad.load(std::memory_order_acquire); }

private:
    static void Arrived(double, std::vector<unsigned char>* message, void* self)
    {
        auto* receiver = static_cast<CheckingReceiver*>(self);
        const auto& bytes = *message;
        // Torn or foreign: not a three-byte note-on of one of the threads.
        if (bytes.size() != 3 || (bytes[0] & 0xF0) != 0x90 || (bytes[0] & 0x0F) >= Threads) {
            receiver->bad.fetch_add(1, std::memory_order_relaxed);
        } else {
            const int thread = bytes[0] & 0x0F;
            const int sequence = bytes[1] | (bytes[2] << 7);
            const int expected = receiver->next[thread] & 0x3FFF;
            // Before the expected one: out of its thread's order. After it: a gap (lost).
            const int ahead = (sequence - expected) & 0x3FFF;
            if (ahead >= 0x2000)
                receiver->disordered.fetch_add(1, std::memory_order_relaxed);
            else
                receiver->next[thread] += ahead + 1;
        }
        receiver->received.fetch_add(1, std::memory_order_release);
    }

    std::string client;
    RtMidiIn input;
    std::atomic<long> received {0};
    std::atomic<long> bad {0};

public:
    std::atomic<long> disordered {0};

private:
    std::array<int, 16> next {};
};

// Events the JACK client library could not put into a period's port buffer.
std::atomic<long> jackDrops {0};

void CountJackErrors(const char* text)
{
    if (std::strstr(text, "does not have enough room"))
        jackDrops.fetch_add(1, std::memory_order_relaxed);
    else
        std::fprintf(stderr, "jack: %s\n", text);
}

// The JACK library is loaded by RtMidi; its error hook is found at run time.
void HookJackErrors()
{
    using Hook = void (*)(void (*)(const char*));
    if (auto set = reinterpret_cast<Hook>(::dlsym(RTLD_DEFAULT, "jack_set_error_function")))
        set(CountJackErrors);
}

struct Result {
    long total;
    double sendSeconds;
    double deliverSeconds;
    long received;
    long bad;
    long disordered;
    long jackDropped;
    bool Clean() const { return received == total && bad == 0 && disordered == 0; }
};

// perThread messages from each thread; intervalUs > 0 paces each thread.
template <class Send>
Result Run(CheckingReceiver& receiver, int threads, int perThread, int intervalUs, Send send)
{
    receiver.Reset();
    jackDrops = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                if (intervalUs > 0)
                    std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>(i) * intervalUs));
                send(t, i);
            }
        });
    for (auto& sender : senders)
        sender.join();
    const auto sent = std::chrono::steady_clock::now();
    const long expected = static_cast<long>(threads) * perThread;
    const auto deadline = sent + std::chrono::seconds(5);
    long last = -1;
    // Until all arrived, or nothing more arrives for 200 ms.
    auto quietSince = std::chrono::steady_clock::now();
    while (receiver.Received() < expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const long now = receiver.Received();
        if (now != last) {
            last = now;
            quietSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(200)) {
            break;
        }
    }
    const auto done = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // anything extra would show up now
    return {expected, std::chrono::duration<double>(sent - start).count(),
        std::chrono::duration<double>(done - start).count(), receiver.Received(), receiver.Bad(),
        receiver.disordered.load(), jackDrops.load()};
}

// Flat out, messages are lost downstream (RtMidi's 16 KiB queue and the JACK
// port buffer), so only the send rate and what got through are shown.
void PrintFlatOut(const char* name, const Result& result)
{
    std::printf("%-40s %7ld msgs  sent %9.0f msg/s  got through %7ld (JACK port buffer dropped %ld)  torn %ld\n", name,
        result.total, result.total / result.sendSeconds, result.received, result.jackDropped, result.bad);
}

void PrintPaced(const char* name, const Result& result)
{
    std::printf("%-40s %7ld msgs  sent %6.0f msg/s  arrived %6.0f msg/s  received %6ld  lost %ld (JACK port"
                " buffer dropped %ld)  torn %ld  out of order %ld\n",
        name, result.total, result.total / result.sendSeconds, result.received / result.deliverSeconds, result.received,
        result.total - result.received, result.jackDropped, result.bad, result.disordered);
}

int RunJack()
{
    JackServer::Options options;
    options.realtime = true;
    options.period = 64;
    JackServer server(options);
    if (!server.Running()) {
        std::fprintf(stderr, "JACK server did not start: %s\n", server.Error().c_str());
        return 1;
    }
    HookJackErrors();
    CheckingReceiver receiver;
    const int index = receiver.DeviceIndex();
    MidiOutOptions outOptions;
    outOptions.api = "jack";
    outOptions.ports = {{index, ""}};
    MIDIOut out(outOptions);
    RtMidiOut raw(RtMidi::UNIX_JACK, "bench raw");
    raw.openPort(static_cast<unsigned>(index), "out");
    if (!out.IsOpen(0) || !raw.isPortOpen()) {
        std::fprintf(stderr, "ports did not open\n");
        return 1;
    }
    auto viaMidiOut = [&](int t, int i) { out.ShortMsg(-1, 0, Message(t, i)); };
    auto viaRaw = [&](int t, int i) {
        const uint32_t m = Message(t, i);
        const unsigned char bytes[3]
            = {static_cast<unsigned char>(m), static_cast<unsigned char>(m >> 8), static_cast<unsigned char>(m >> 16)};
        raw.sendMessage(bytes, 3);
    };

    std::printf("JACK dummy server, realtime, 64 frames at 48 kHz (%.2f ms periods)\n", 64 * 1000.0 / 48000);
    // 2000 messages per second per thread: 6000/s together, about 8 per period.
    std::printf("-- paced, 3 x 2000 msg/s for 2.5 s (peer: 1 x 6000 msg/s)\n");
    int failures = 0;
    for (int round = 0; round < 5; ++round) {
        const Result three = Run(receiver, Threads, 5000, 500, viaMidiOut);
        PrintPaced("MIDIOut::ShortMsg, 3 threads, one port", three);
        const Result peer = Run(receiver, 1, 15000, 166, viaRaw);
        PrintPaced("peer: RtMidiOut::sendMessage, 1 thread", peer);
        failures += !three.Clean();
        std::printf("   3-thread run %s\n", three.Clean() ? "complete: none lost, torn or out of order" : "FAILED");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("-- flat out, 300000 messages per run\n");
    for (int round = 0; round < 3; ++round) {
        const Result three = Run(receiver, Threads, 100000, 0, viaMidiOut);
        PrintFlatOut("MIDIOut::ShortMsg, 3 threads, one port", three);
        const Result one = Run(receiver, 1, 300000, 0, viaMidiOut);
        PrintFlatOut("MIDIOut::ShortMsg, 1 thread", one);
        const Result peer = Run(receiver, 1, 300000, 0, viaRaw);
        PrintFlatOut("peer: RtMidiOut::sendMessage, 1 thread", peer);
        std::printf("   send rate ratio: MIDIOut 3 threads / peer %.2f, MIDIOut 1 thread / peer %.2f\n",
            peer.sendSeconds / three.sendSeconds, peer.sendSeconds / one.sendSeconds);
    }
    return failures ? 2 : 0;
}

// A device that discards: what remains is MIDIOut's own cost.
class NullDevice : public MidiOutputDevice {
public:
    void SendShort(uint32_t message) override { benchmark::DoNotOptimize(message); }
    void SendMessage(const uint8_t* bytes, size_t) override { benchmark::DoNotOptimize(bytes); }
};

MIDIOut& SharedNullOut()
{
    static MIDIOut* out = [] {
        std::vector<std::unique_ptr<MidiOutputDevice>> devices;
        devices.push_back(std::make_unique<NullDevice>());
        return new MIDIOut(std::move(devices));
    }();
    return *out;
}

void BM_ShortMsgNullDevice(benchmark::State& state)
{
    MIDIOut& out = SharedNullOut();
    int i = 0;
    for (auto _ : state)
        out.ShortMsg(1, 0, Message(state.thread_index() % Threads, i++));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortMsgNullDevice)->Threads(1)->Threads(3)->UseRealTime();

void BM_DirectNullDevice(benchmark::State& state)
{
    NullDevice device;
    MidiOutputDevice* target = &device;
    benchmark::DoNotOptimize(target);
    int i = 0;
    for (auto _ : state)
        target->SendShort(Message(0, i++));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectNullDevice);

} // namespace

int main(int argc, char** argv)
{
    const int jack = RunJack();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return jack;
}
