#pragma once
#include "midi/DeviceFailureReporter.h"
#include "midi/MIDIOutBase.h"
#include "midi/MidiOutputDevice.h"
#include "midi/MidiPortOptions.h"
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class JackClient;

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
    void ShortMsgAt(int64_t dueUs, int track, int port, uint32_t message) override;
    void LongMsgAt(int64_t dueUs, int track, int port, const uint8_t* bytes, int length) override;

    // Through the program's own JACK client: the constant time from a
    // message's due time to its frame (0 when no port plays at due times),
    // and the server's xruns since the ports opened.
    int64_t LatencyUs() const;
    uint64_t Xruns() const;
    // Wall time the JACK process callback has taken so far (0 without the own client).
    uint64_t JackProcessNs() const;

    // A port whose id was not -2 did not open.
    bool OpenFailed() const { return openFailed; }
    bool IsOpen(int port) const { return port >= 0 && port < MaxPorts && devices[port] != nullptr; }
    // The longest message the port carries whole (0 when it is not open).
    size_t MessageLimit(int port) const { return IsOpen(port) ? devices[port]->MessageLimit() : 0; }
    // The device name to store beside the port's number ("Midi Mapper" for the
    // synthesizer; empty when the port is not open).
    const std::string& DeviceName(int port) const;
    // Why ports did not open, one line per port, for logs and details.
    const std::vector<std::string>& FailureDetails() const { return failureDetails; }

    // Where a port's first dropped message is reported: a message longer than
    // its device carries (a JACK port takes 16,379 bytes, less than the 32,767
    // accepted here) or one the device lost. Reported once per port, with
    // DeviceMessages::MidiOutMessageDropped, on the thread that sent it (often
    // the timer thread) and outside the output's lock; the reporter must take
    // calls from any thread and outlive the object (or be set to null first).
    void SetFailureReporter(DeviceFailureReporter* reporter) { failureReporter.store(reporter); }
    // One line per port that dropped messages: which port, what and why.
    std::vector<std::string> DropDetails() const;

private:
    // What a port dropped; each is noted once per port.
    enum DropKind : uint8_t { Oversized = 1, Lost = 2, Gone = 4 };
    void Fail(int port, const std::string& why);
    void OpenJack(const MidiOutOptions& options, int count, const std::vector<std::string>& names);
    // Under the lock: notes a port's drop; true when it is the first of its kind there.
    bool NoteDrop(int port, DropKind kind, const std::string& what);
    void ReportDrop();

    std::array<MidiOutputDevice*, MaxPorts> devices {};
    std::array<std::string, MaxPorts> deviceNames;
    std::vector<std::unique_ptr<MidiOutputDevice>> owned;
    // The one long-message buffer, reused by every LongMsg under the lock.
    std::unique_ptr<uint8_t[]> longBuffer;
    bool openFailed = false;
    std::vector<std::string> failureDetails;
    std::atomic<DeviceFailureReporter*> failureReporter {nullptr};
    std::array<uint8_t, MaxPorts> dropNoted {};
    // The program's JACK client behind JACK ports (null otherwise); its ports
    // are among `owned`, so it is released after them.
    std::shared_ptr<JackClient> jack;
    std::vector<std::string> dropDetails;
};
