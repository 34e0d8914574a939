#pragma once
#include "midi/MIDIOutBase.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

// An output port that writes a format 1 Standard MIDI File. Every message is
// appended, with its delta time, to the byte buffer of its track; the engine's
// render mode tells the port the tick of each message with SetTick. Finish
// assembles the header chunk and one track chunk per track into one block.
class SMFOut : public MIDIOutBase {
public:
    // One growable byte block: a track's events, or the assembled file.
    struct Buffer {
        std::unique_ptr<uint8_t[]> data;
        size_t length = 0;
        size_t capacity = 0;
        int32_t currentTick = 0; // tick of the next message (SetTick)
        int32_t lastTick = 0;    // tick of the last message written; deltas count from it
        uint8_t port = 0;        // port of the last message written

        // Room for `needed` bytes: grows to whole 64 KiB steps above it.
        void Reserve(size_t needed);
        void Append(uint8_t byte);
        void Append(const uint8_t* bytes, size_t count);
        void AppendBigEndian(uint32_t value, int bytes);
        // 7 bits per byte, most significant group first (values up to 2^28 - 1).
        void AppendVariableLength(uint32_t value);
        // The pending delta (current tick - last tick); last tick = current tick.
        void AppendDelta();
        std::span<const uint8_t> Bytes() const { return {data.get(), length}; }
    };

    static constexpr int BufferCount = 256;
    static constexpr uint32_t MaxVariableLength = (1u << 28) - 1;

    // Title and copyright, when given, become meta events 3 and 2 at tick 0 on
    // track 0 (without a terminating NUL).
    SMFOut(int trackCount, int resolution, std::optional<std::string_view> title = std::nullopt,
        std::optional<std::string_view> copyright = std::nullopt);
    ~SMFOut() override;

    void ShortMsg(int track, int port, uint32_t message) override;
    void LongMsg(int track, int port, const uint8_t* bytes, int length) override;
    // Raises "SMFOut::SetTick()のシーケンス順序不正" when the tick lies before the
    // last message written on that track.
    void SetTick(int track, int32_t tick) override;
    void Text(int track, const char* text, int length = -1) override;
    void Meta(int track, int type, const uint8_t* bytes, int length) override;
    // On track 0: meta 0x51 with the microseconds per quarter in 3 bytes.
    void Tempo(int microsecondsPerQuarter) override;
    // On track 0: the key signature (0x59), then the time signature (0x58).
    void TimeSignature(int numerator, int denominator, int keyCode, int clocksPerClick) override;

    // Ends every track with an end-of-track meta event at its pending tick and
    // assembles "MThd" and the "MTrk" chunks of tracks 0 .. track count - 1.
    // Later calls return the same block.
    std::span<const uint8_t> Finish();

    int TrackCount() const { return trackCount; }
    int Division() const { return division; }
    const Buffer& TrackBuffer(int track) const { return buffers[static_cast<size_t>(track)]; }

private:
    Buffer* BufferOf(int track);
    void PortPrefix(Buffer& buffer, int port);
    void WriteMeta(Buffer& buffer, uint8_t type, const uint8_t* bytes, size_t length);
    void WriteChannelChain(Buffer& buffer, const uint8_t* bytes, size_t length);

    std::unique_ptr<Buffer[]> buffers;
    Buffer file;
    int trackCount;
    int division;
    bool finished = false;
};
