#pragma once
#include "midi/TimedMessageRing.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

// The program's own client of a JACK server: MIDI output ports that write each
// message at the frame of its due time, a constant latency later.
//
// Senders push messages with their due time (microseconds of CLOCK_MONOTONIC,
// or DueNow) into the port's ring; the process callback takes, per port and in
// order, every message whose time falls into the cycle it fills and writes it
// at its frame (never before a message written earlier). The callback only
// reads the rings and JACK's buffers: it allocates, locks and logs nothing.
class JackClient {
public:
    static constexpr int MaxPorts = 16;
    // A message without a due time: the next cycle, behind what is queued.
    static constexpr int64_t DueNow = 0;
    // The timer that drives the engine hands a message over up to one period
    // (3 ms) and one millisecond step of its clock after its due time; the
    // margin covers how late the timer thread wakes on a loaded machine.
    static constexpr int64_t TimerPeriodUs = 3000;
    static constexpr int64_t MarginUs = 1500;
    // Per port: the worst second of a dense song (thousands of messages) and
    // the longest exclusive many times over.
    static constexpr size_t RingBytes = size_t {1} << 20;

    // Due time to heard time for a server of this period.
    static int64_t LatencyFor(uint32_t sampleRate, uint32_t periodFrames);
    // The running server's sample rate and period and the latency ports on it
    // add, asked through a short-lived client; false when no server runs.
    struct Timing {
        uint32_t sampleRate = 0;
        uint32_t periodFrames = 0;
        int64_t latencyUs = 0;
    };
    static bool ServerTiming(const std::string& clientName, Timing& timing);

    // Connects to the running server (never starts one); null with the reason
    // in `why` when no server takes the client.
    static std::unique_ptr<JackClient> Open(const std::string& name, std::string* why);
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // Registers output port `index` (0-15, named "Port A".."Port P") and
    // connects it to `destination`, a full JACK port name; false with the
    // reason in `why`. Ports are added before Activate.
    bool AddOutput(int index, const std::string& destination, std::string* why);
    // Starts the process callback and waits for its first cycle (which
    // measures what a port buffer holds), then makes the connections.
    bool Activate(std::string* why);

    // Producer side of port `index`, called serialized (the output's lock):
    // queues the message; waits at most one JACK period for room when the ring
    // is full. Returns false when the message was not queued (server gone or
    // no room in time); `late` is set when it had to wait.
    bool Send(int index, int64_t due, const uint8_t* bytes, uint32_t length, bool* late);
    // The longest message a port carries (the capacity of an empty port buffer).
    size_t MessageLimit() const { return messageLimit.load(std::memory_order_acquire); }
    // The server shut down or threw the client out: nothing is sent any more.
    bool ServerGone() const { return gone.load(std::memory_order_acquire); }
    // Due time to heard time: one timer period, one JACK period and the margin.
    int64_t LatencyUs() const { return latencyUs; }
    uint64_t Xruns() const { return xruns.load(std::memory_order_relaxed); }
    // Wall time spent in the process callback so far, in nanoseconds.
    uint64_t ProcessNs() const { return processNs.load(std::memory_order_relaxed); }
    uint32_t SampleRate() const { return sampleRate; }
    uint32_t PeriodFrames() const { return periodFrames; }
    std::string PortName(int index) const;
    // Messages of the port the process callback had to give up since the last call.
    uint32_t TakeRefused(int index);

private:
    struct OutputPort {
        jack_port_t* port = nullptr;
        std::string destination;
        TimedMessageRing ring {RingBytes};
        // Messages the callback could not write into even an empty buffer.
        std::atomic<uint32_t> refused {0};
    };

    explicit JackClient(jack_client_t* client);
    static int ProcessCallback(uint32_t frames, void* self);
    static void ShutdownCallback(void* self);
    static int XrunCallback(void* self);
    void Process(uint32_t frames);

    jack_client_t* client;
    std::array<std::unique_ptr<OutputPort>, MaxPorts> outputs;
    bool active = false;
    uint32_t sampleRate = 48000;
    uint32_t periodFrames = 256;
    int64_t latencyUs = 0;
    std::atomic<size_t> messageLimit {0};
    std::atomic<bool> gone {false};
    std::atomic<uint64_t> xruns {0};
    std::atomic<uint64_t> cycles {0};
    std::atomic<uint64_t> processNs {0};
    // Set before activation: the callback reads the ports only after it saw this.
    std::atomic<bool> portsReady {false};
};
