#pragma once
#include "midi/TimedMessageRing.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore.h>
#include <string>
#include <thread>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

// The program's own client of a JACK server: MIDI output ports that write each
// message at the frame of its due time, a constant latency later, and one MIDI
// input port that time-stamps each message with the time of its frame.
//
// Senders push messages with their due time (microseconds of CLOCK_MONOTONIC,
// or DueNow) into the port's ring; the process callback takes, per port and in
// order, every message whose time falls into the cycle it fills and writes it
// at its frame (never before a message written earlier). Input goes the other
// way through a ring of its own to a delivery thread. The callback only reads
// and writes the rings and JACK's buffers: it allocates, locks and logs nothing.
//
// The output (MIDIOut) and the input (MidiIn) of the program share one client
// per name through Acquire, so the program shows up in JACK as one client.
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
    // What the input holds between a cycle and its delivery: a burst of
    // seconds of a dense stream, and exclusives of the longest kind.
    static constexpr size_t InputRingBytes = size_t {1} << 19;
    static constexpr const char* InputPortName = "MIDI In";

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

    // The two holders of a client.
    enum class Role { Output, Input };
    // The running client of this name whose `role` is free, or a new one
    // connected to the running server (never started); null with the reason
    // in `why` when no server takes the client. The holder gives its role
    // back with RemoveOutputs / RemoveInput.
    static std::shared_ptr<JackClient> Acquire(const std::string& name, Role role, std::string* why);
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // Registers output port `index` (0-15, named "Port A".."Port P") and
    // connects it to `destination`, a full JACK port name, once the client
    // runs (at once when it already does); false with the reason in `why`.
    bool AddOutput(int index, const std::string& destination, std::string* why);
    // Starts the process callback (when it does not run yet) and waits for a
    // cycle that measured what a port buffer holds, then makes the
    // connections not made yet.
    bool Activate(std::string* why);
    // Takes every output port away (the callback no longer sees them before
    // they go) and frees the output role.
    void RemoveOutputs();

    // Called on the client's delivery thread, never on JACK's, for each
    // message of the input port in order: its frame's time on
    // CLOCK_MONOTONIC (microseconds) and its bytes.
    using InputHandler = std::function<void(int64_t stampUs, const uint8_t* bytes, uint32_t length)>;
    // Registers the input port, connects `source` (a full JACK port name) to
    // it and starts delivering to `handler`; false with the reason in `why`.
    bool AddInput(const std::string& source, InputHandler handler, std::string* why);
    // Stops the delivery (no handler call runs afterwards), takes the input
    // port away and frees the input role.
    void RemoveInput();
    // Input messages lost because the input's ring was full.
    uint64_t InputDropped() const { return inputDropped.load(std::memory_order_relaxed); }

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
    std::string ClientName() const;
    std::string PortName(int index) const;
    // Messages of the port the process callback had to give up since the last call.
    uint32_t TakeRefused(int index);

private:
    struct OutputPort {
        jack_port_t* port = nullptr;
        std::string destination;
        bool connected = false;
        TimedMessageRing ring {RingBytes};
        // Messages the callback could not write into even an empty buffer.
        std::atomic<uint32_t> refused {0};
    };
    struct InputPort {
        jack_port_t* port = nullptr;
        TimedMessageRing ring {InputRingBytes};
    };

    explicit JackClient(jack_client_t* client, std::string name);
    static int ProcessCallback(uint32_t frames, void* self);
    static void ShutdownCallback(void* self);
    static int XrunCallback(void* self);
    void Process(uint32_t frames);
    void ReadInput(InputPort& in, uint32_t frames, int64_t offset);
    void Deliver();
    // Waits until no process cycle can still be using a port taken out of
    // the callback's sight; false when the server stalled (the port then
    // stays registered until the client closes).
    bool WaitOutCycle();
    void ReleaseRole(Role role);

    jack_client_t* client;
    const std::string requestedName;
    bool active = false;
    uint32_t sampleRate = 48000;
    uint32_t periodFrames = 256;
    int64_t latencyUs = 0;

    // The ports as the process callback sees them, and their owners. Control
    // calls (add, remove, activate) are serialized by controlMutex.
    std::mutex controlMutex;
    std::array<std::atomic<OutputPort*>, MaxPorts> outputs {};
    std::array<std::unique_ptr<OutputPort>, MaxPorts> ownedOutputs;
    std::atomic<InputPort*> input {nullptr};
    std::unique_ptr<InputPort> ownedInput;
    // Ports a stalled server may still use: freed after the client closed.
    std::vector<std::unique_ptr<OutputPort>> retiredOutputs;
    std::unique_ptr<InputPort> retiredInput;

    // The delivery thread of the input and its wake-up, posted by the callback.
    sem_t inputReady;
    std::thread deliverer;
    std::atomic<bool> delivering {false};
    InputHandler handler;
    std::atomic<uint64_t> inputDropped {0};

    std::atomic<size_t> messageLimit {0};
    std::atomic<bool> gone {false};
    std::atomic<uint64_t> xruns {0};
    std::atomic<uint64_t> cycles {0};
    std::atomic<uint64_t> processNs {0};

    // Guarded by the registry's lock.
    bool outputHeld = false;
    bool inputHeld = false;
};
