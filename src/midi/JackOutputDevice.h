#pragma once
#include "midi/MidiOutputDevice.h"
#include <memory>
#include <string>

class JackClient;

// One output port of the program's JACK client ("Vardel:Port A" ...),
// connected to the chosen destination. Messages with a due time are written at
// their frame one constant latency later; the others in the next cycle.
class JackOutputDevice : public MidiOutputDevice {
public:
    JackOutputDevice(std::shared_ptr<JackClient> client, int index, std::string destination);

    void SendShort(uint32_t message) override;
    void SendMessage(const uint8_t* bytes, size_t length) override;
    void SendShortAt(uint32_t message, int64_t dueUs) override;
    void SendMessageAt(const uint8_t* bytes, size_t length, int64_t dueUs) override;
    size_t MessageLimit() const override;
    size_t TakeLost() override;
    std::string LostReason() const override;
    bool Gone() const override;
    const std::string& Name() const { return destination; }
    // Messages that waited for room in the ring (they go out late).
    uint64_t LateMessages() const { return late; }

private:
    void Queue(const uint8_t* bytes, size_t length, int64_t dueUs);

    std::shared_ptr<JackClient> client;
    int index;
    std::string destination;
    size_t lost = 0;
    uint64_t late = 0;
    bool goneNoted = false;
};
