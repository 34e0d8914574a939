#pragma once
#include "base/CriticalSection.h"
#include "base/SyncEvent.h"
#include "base/Thread.h"
#include "midi/MIDIOutBase.h"
#include "midi/MidiInputDriver.h"
#include "midi/MidiPortOptions.h"
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The MIDI input device. Short messages are filtered by type and channel,
// echoed to an output port and passed to OnShortMsg; exclusive messages arrive
// in a pool of 1024 buffers of 256 bytes, each passed to OnLongMsg when filled.
// The thread of this object hands filled buffers back to the driver.
class MidiIn : public Thread, private MidiInputSink {
public:
    static constexpr int BufferCount = 1024;
    static constexpr uint32_t BufferSize = 256;
    // Bits (status >> 4) & 7: note off, note on, poly pressure, control,
    // program, channel pressure, pitch bend; not bit 7 (every system message).
    static constexpr uint32_t DefaultTypeMask = 0x17F;

    // Device id -1 opens nothing; a device that does not open leaves the
    // object inert (IsOpen false). Raises "MIDI IN用バッファが確保できません"
    // when the buffers cannot be allocated.
    explicit MidiIn(const MidiInOptions& options);
    ~MidiIn() override;

    // The buffer-recycling loop.
    int32_t Run() override;
    // Starts the recycling thread (the first time), the device, and gives it
    // every buffer. Nothing without a device.
    void Start() override;

    // output null: no echo. channel -1 keeps each message's channel.
    void SetEcho(MIDIOutBase* output, int port, int channel);
    // 0-15, or -1 for all channels.
    void SetChannelFilter(int32_t channel) { channelFilter.store(channel, std::memory_order_release); }
    int32_t ChannelFilter() const { return channelFilter.load(std::memory_order_acquire); }
    void SetTypeMask(uint32_t mask) { typeMask.store(mask, std::memory_order_release); }
    uint32_t TypeMask() const { return typeMask.load(std::memory_order_acquire); }

    bool IsOpen() const { return device != nullptr; }
    bool Started() const { return started; }
    // The name of the open device, to store beside its number.
    const std::string& DeviceName() const { return deviceName; }

    // Called on the input thread for every accepted short message and every
    // filled exclusive buffer. stampUs: when the message arrived
    // (microseconds of CLOCK_MONOTONIC), 0 when that is not known.
    virtual void OnShortMsg(uint32_t message, int64_t stampUs = 0);
    virtual void OnLongMsg(const MidiInputHeader& header);

protected:
    // Stops every callback; a derived class calls it first in its destructor,
    // so no callback reaches a half-destroyed object. Safe to call twice.
    void Shutdown();

private:
    void OnDriverShort(uint32_t message, int64_t stampUs) override;
    void OnDriverLongDone(MidiInputHeader* header) override;
    void Recycle(MidiInputHeader& header);

    std::array<MidiInputHeader, BufferCount> headers;
    std::atomic<bool> accepting {false};
    std::unique_ptr<uint8_t[]> block;
    std::atomic<int32_t> channelFilter {-1};
    std::atomic<uint32_t> typeMask {DefaultTypeMask};
    // Guards the echo fields against SetEcho while a message is echoed, so an
    // output is never used after its owner has switched the echo away from it.
    CriticalSection echoLock;
    MIDIOutBase* echoOutput = nullptr;
    int echoPort = 0;
    int echoChannel = -1;
    // The exclusive message being echoed, collected from its buffers: the
    // output takes complete messages only.
    std::vector<uint8_t> echoMessage;
    bool echoOverflow = false;
    bool started = false;
    bool threadCreated = false;
    SyncEvent wakeEvent;
    CriticalSection bufferLock;
    std::unique_ptr<MidiInputDriver> device;
    std::string deviceName;
};
