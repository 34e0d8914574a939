#pragma once
#include "midi/MIDIOutBase.h"
#include "midi/MidiOutputDevice.h"
#include "midi/MidiPortOptions.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

// The output to the devices: up to 16 ports, each a port of the MIDI system,
// the built-in synthesizer (id -1, "Midi Mapper") or nothing (id -2). Every
// send holds the object's own lock for the whole call, so calls from the timer,
// the input echo and the user-interface thread never interleave.
class MIDIOut : public MIDIOutBase {
public:
    static constexpr int MaxPorts = 16;
    // Long messages must be shorter than this.
    static constexpr int LongBufferSize = 32768;

    // No ports: accepts every call and sends nothing (the released state).
    MIDIOut();
    // Opens options.ports[0..count-1]; a port that does not open stays silent
    // and sets OpenFailed.
    explicit MIDIOut(const MidiOutOptions& options);
    // Ports over given devices (null = not open), for tests and tools.
    explicit MIDIOut(std::vector<std::unique_ptr<MidiOutputDevice>> devices);
    ~MIDIOut() override;

    void ShortMsg(int track, int port, uint32_t message) override;
    void LongMsg(int track, int port, const uint8_t* bytes, int length) override;

    // A port whose id was not -2 did not open.
    bool OpenFailed() const { return openFailed; }
    bool IsOpen(int port) const { return port >= 0 && port < MaxPorts && devices[port] != nullptr; }
    // The device name to store beside the port's number ("Midi Mapper" for the
    // synthesizer; empty when the port is not open).
    const std::string& DeviceName(int port) const;
    // Why ports did not open, one line per port, for logs and details.
    const std::vector<std::string>& FailureDetails() const { return failureDetails; }

private:
    void Fail(int port, const std::string& why);

    std::array<MidiOutputDevice*, MaxPorts> devices {};
    std::array<std::string, MaxPorts> deviceNames;
    std::vector<std::unique_ptr<MidiOutputDevice>> owned;
    // The one long-message buffer, reused by every LongMsg under the lock.
    std::unique_ptr<uint8_t[]> longBuffer;
    bool openFailed = false;
    std::vector<std::string> failureDetails;
};
