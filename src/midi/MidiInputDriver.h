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

// Receives what the input driver delivers, on the driver's delivery thread.
class MidiInputSink {
public:
    virtual ~MidiInputSink() = default;
    // One short message, packed (status in bits 0-7).
    virtual void OnDriverShort(uint32_t message) = 0;
    // A buffer the driver has filled with (part of) an exclusive message.
    virtual void OnDriverLongDone(MidiInputHeader* header) = 0;
};

// An input port of the MIDI system driven like a classic input device: short
// messages are delivered packed, exclusive messages are poured into buffers the
// owner has added, one after the other, and each full (or last) buffer is handed
// back. Deliveries run on a thread of the driver's own, never on the MIDI
// system's (JACK's) realtime thread, so the sink may lock, allocate and send.
class MidiInputDriver {
public:
    // Opens source `index` of the API; null when it does not open.
    static std::unique_ptr<MidiInputDriver> Open(
        RtMidi::Api api, unsigned index, const std::string& clientName, MidiInputSink* sink);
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
    MidiInputDriver(std::unique_ptr<RtMidiIn> port, std::string name, MidiInputSink* sink);
    static void Arrived(double timeStamp, std::vector<unsigned char>* message, void* self);
    void Deliver();
    void DeliverExclusive(const std::vector<uint8_t>& message);

    std::unique_ptr<RtMidiIn> port;
    std::string name;
    MidiInputSink* sink;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<uint8_t>> incoming;
    std::deque<MidiInputHeader*> buffers;
    bool started = false;
    bool closing = false;
    std::thread deliverer;
};
