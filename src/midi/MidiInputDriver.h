#pragma once
#include "midi/MidiInputHeader.h"
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <rtmidi/RtMidi.h>
#include <string>
#include <thread>
#include <vector>

class JackClient;

// Receives what the input driver delivers, on the driver's delivery thread.
class MidiInputSink {
public:
    virtual ~MidiInputSink() = default;
    // One short message, packed (status in bits 0-7), and when it arrived
    // (microseconds of CLOCK_MONOTONIC).
    virtual void OnDriverShort(uint32_t message, int64_t stampUs) = 0;
    // A buffer the driver has filled with (part of) an exclusive message; its
    // stampUs tells when the message arrived.
    virtual void OnDriverLongDone(MidiInputHeader* header) = 0;
};

// An input port of the MIDI system driven like a classic input device: short
// messages are delivered packed, exclusive messages are poured into buffers the
// owner has added, one after the other, and each full (or last) buffer is handed
// back. Deliveries run on a thread of the driver's own, never on the MIDI
// system's (JACK's) realtime thread, so the sink may lock, allocate and send.
// Through JACK the port is the program's own client's input, and each message
// carries the time of the frame it was sent at; elsewhere the time the
// system's callback received it.
class MidiInputDriver {
public:
    // Opens source `index` of the API; null when it does not open.
    // rtMidiJack: through JACK, a client of RtMidi's instead of the program's own.
    static std::unique_ptr<MidiInputDriver> Open(
        RtMidi::Api api, unsigned index, const std::string& clientName, MidiInputSink* sink, bool rtMidiJack = false);
    ~MidiInputDriver();
    MidiInputDriver(const MidiInputDriver&) = delete;
    MidiInputDriver& operator=(const MidiInputDriver&) = delete;

    const std::string& Name() const { return name; }
    // Delivery begins; what arrived before is dropped.
    void Start();
    // Delivery stops; every buffer the driver holds comes back marked done
    // with nothing recorded (without a callback).
    void Reset();
    // Hands a prepared buffer to the driver; false when it is not prepared or
    // already held.
    bool AddBuffer(MidiInputHeader* header);
    // Closes the port and ends the delivery thread; no callback runs afterwards.
    void Close();

private:
    struct Received {
        int64_t stampUs;
        std::vector<uint8_t> bytes;
    };

    MidiInputDriver(std::string name, MidiInputSink* sink);
    static void Arrived(double timeStamp, std::vector<unsigned char>* message, void* self);
    void Queue(int64_t stampUs, const uint8_t* bytes, size_t length);
    void Deliver();
    void DeliverExclusive(const Received& message);

    std::unique_ptr<RtMidiIn> port;
    std::shared_ptr<JackClient> jack;
    std::string name;
    MidiInputSink* sink;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Received> incoming;
    std::deque<MidiInputHeader*> buffers;
    bool started = false;
    bool closing = false;
    std::thread deliverer;
};
