/*
 * Collects MIDI messages as encoded events in one byte buffer per track and joins the buffers into
 * a file image at the end. A caller sets a track's tick, then sends messages; each event written
 * takes the distance from the track's last event as its delta and makes the pending tick the last
 * one. Channel and exclusive data is refused on track 0, which carries the title, tempo and
 * signatures. Finish closes the tracks, so it comes after the last message.
 */
#include "formats/SMFOut.h"
#include "base/TranslatableText.h"
#include "base/VardelError.h"
#include <algorithm>
#include <cstring>

namespace {
constexpr size_t GrowthStep = 65536;

uint8_t PowerOfTwo(int denominator)
{
    // The exponent of the largest power of two not above the denominator; an
    // exact power (the only kind the conductor offers) gives its exponent.
    uint8_t exponent = 0;
    // Examples: 8 gives 3, 6 gives 2, and 1 gives 0.
    while (exponent < 15 && (1 << (exponent + 1)) <= denominator)
        ++exponent;
    return exponent;
}
} // namespace

void SMFOut::Buffer::Reserve(size_t needed)
{
    if (data && needed <= capacity)
        return;
    // Always lands above needed, even on an exact multiple: 1 gives 65536 and 65536 gives 131072.
    // The spare room keeps single-byte appends from reallocating each time.
    const size_t grown = needed / GrowthStep * GrowthStep + GrowthStep;
    auto bigger = std::make_unique<uint8_t[]>(grown);
    if (length)
        std::memcpy(bigger.get(), data.get(), length);
    data = std::move(bigger);
    capacity = grown;
}

void SMFOut::Buffer::Append(uint8_t byte)
{
    Reserve(length + 1);
    data[length++] = byte;
}

void SMFOut::Buffer::Append(const uint8_t* bytes, size_t count)
{
    if (!count)
        return;
    Reserve(length + count);
    std::memcpy(data.get() + length, bytes, count);
    length += count;
}

void SMFOut::Buffer::AppendBigEndian(uint32_t value, int bytes)
{
    // The highest byte goes first: 6 in 4 bytes is 00 00 00 06.
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        Append(static_cast<uint8_t>(value >> shift));
}

void SMFOut::Buffer::AppendVariableLength(uint32_t value)
{
    // Four groups at most: a larger value cannot be written in a valid file.
    value = std::min(value, MaxVariableLength);
    uint8_t groups[4];
    int count = 0;
    do {
        // Groups are gathered lowest first and written in reverse, with the high bit on all but
        // the last. 200 gives 0x48 and 1, written as 81 48. The do loop lets 0 still produce one
        // byte.
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value && count < 4);
    while (count > 1)
        Append(static_cast<uint8_t>(groups[--count] | 0x80));
    Append(groups[0]);
}

void SMFOut::Buffer::AppendDelta()
{
    // SetTick refuses a tick before lastTick, so the difference is not negative when it becomes
    // unsigned.
    AppendVariableLength(static_cast<uint32_t>(currentTick - lastTick));
    lastTick = currentTick;
}

SMFOut::SMFOut(
    int trackCount, int resolution, std::optional<std::string_view> title, std::optional<std::string_view> copyright)
    : buffers(std::make_unique<Buffer[]>(BufferCount)),
      trackCount(std::clamp(trackCount, 0, BufferCount)),
      division(resolution)
{
    if (title)
        WriteMeta(buffers[0], 3, reinterpret_cast<const uint8_t*>(title->data()), title->size());
    if (copyright)
        WriteMeta(buffers[0], 2, reinterpret_cast<const uint8_t*>(copyright->data()), copyright->size());
}

SMFOut::~SMFOut() = default;

SMFOut::Buffer* SMFOut::BufferOf(int track)
{
    // The bound is the number of buffers, not trackCount: a track from trackCount up to 255 is
    // collected, but Finish leaves it out.
    if (track < 0 || track >= BufferCount)
        return nullptr;
    return &buffers[static_cast<size_t>(track)];
}

void SMFOut::PortPrefix(Buffer& buffer, int port)
{
    const uint8_t wanted = static_cast<uint8_t>(port);
    // A buffer starts at port 0, so a track that stays there gets no prefix. A prefix uses up the
    // pending delta, and the message after it follows with delta 0.
    if (buffer.port == wanted)
        return;
    WriteMeta(buffer, 0x21, &wanted, 1);
    buffer.port = wanted;
}

void SMFOut::WriteMeta(Buffer& buffer, uint8_t type, const uint8_t* bytes, size_t length)
{
    buffer.AppendDelta();
    buffer.Append(0xFF);
    buffer.Append(type);
    buffer.AppendVariableLength(static_cast<uint32_t>(length));
    buffer.Append(bytes, length);
}

void SMFOut::ShortMsg(int track, int port, uint32_t message)
{
    Buffer* buffer = track == 0 ? nullptr : BufferOf(track);
    if (!buffer)
        return;
    PortPrefix(*buffer, port);
    buffer->AppendDelta();
    // The status is in the low byte and the data bytes are above it: 0x7F3C90 is written as 90 3C
    // 7F. The status is written every time, without running status.
    const uint8_t status = static_cast<uint8_t>(message);
    buffer->Append(status);
    buffer->Append(static_cast<uint8_t>(message >> 8));
    const uint8_t type = status & 0xF0;
    // Program change (C0) and channel pressure (D0) have one data byte; a second would be read as
    // the next delta.
    if (type != 0xC0 && type != 0xD0)
        buffer->Append(static_cast<uint8_t>(message >> 16));
}

void SMFOut::WriteChannelChain(Buffer& buffer, const uint8_t* bytes, size_t length)
{
    // Splits the block at its status bytes, as each event in a file needs its own delta. B0 07 64
    // C0 05 becomes two events, the second with delta 0.
    size_t start = 0;
    while (start < length) {
        size_t end = start + 1;
        const uint8_t status = bytes[start];
        if (status == 0xF0) {
            // An exclusive message inside a chain runs to its F7 and keeps its
            // length prefix, or the file could not be read back.
            while (end < length && bytes[end - 1] != 0xF7)
                ++end;
            buffer.AppendDelta();
            buffer.Append(0xF0);
            // The F0 is the event's status and is not counted: F0 7E F7 has length 2. Without an
            // F7 the message runs to the end of the block.
            buffer.AppendVariableLength(static_cast<uint32_t>(end - start - 1));
            buffer.Append(bytes + start + 1, end - start - 1);
        } else {
            while (end < length && !(bytes[end] & 0x80))
                ++end;
            buffer.AppendDelta();
            if (status >= 0xF0) {
                // Other system bytes travel as an escaped (F7) event: written bare,
                // 0xFF would read as a meta event.
                buffer.Append(0xF7);
                // Here the status is part of the data and is counted: a lone FF is written as F7
                // 01 FF.
                buffer.AppendVariableLength(static_cast<uint32_t>(end - start));
            }
            buffer.Append(bytes + start, end - start);
        }
        start = end;
    }
}

void SMFOut::LongMsg(int track, int port, const uint8_t* bytes, int length)
{
    Buffer* buffer = track == 0 ? nullptr : BufferOf(track);
    if (!buffer || !bytes || length <= 0)
        return;
    PortPrefix(*buffer, port);
    const size_t count = static_cast<size_t>(length);
    // A block that starts with F0 is written as one event to its full length, without a search for
    // F7.
    if (bytes[0] == 0xF0) {
        buffer->AppendDelta();
        buffer->Append(0xF0);
        buffer->AppendVariableLength(static_cast<uint32_t>(count - 1));
        buffer->Append(bytes + 1, count - 1);
    } else if (bytes[0] & 0x80) {
        WriteChannelChain(*buffer, bytes, count);
    } else {
        buffer->AppendDelta();
        // A block that starts with a data byte has no status of its own, so it goes out as an F7
        // packet with all its bytes counted.
        buffer->Append(0xF7);
        buffer->AppendVariableLength(static_cast<uint32_t>(count));
        buffer->Append(bytes, count);
    }
}

void SMFOut::SetTick(int track, int32_t tick)
{
    Buffer* buffer = BufferOf(track);
    if (!buffer)
        return;
    // The test is against the last event written, not the pending tick: a tick set but not yet
    // used may move back. An equal tick is allowed and gives delta 0. The throw leaves the pending
    // tick as it was.
    if (tick < buffer->lastTick)
        throw VardelError(QT_TRANSLATE_NOOP("Messages", "SMFOut::SetTick()のシーケンス順序不正"));
    buffer->currentTick = tick;
}

void SMFOut::Text(int track, const char* text, int length)
{
    Buffer* buffer = BufferOf(track);
    if (!buffer || !text)
        return;
    // A negative length means a NUL-terminated text; 0 writes an empty text event.
    const size_t count = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    WriteMeta(*buffer, 1, reinterpret_cast<const uint8_t*>(text), count);
}

void SMFOut::Meta(int track, int type, const uint8_t* bytes, int length)
{
    Buffer* buffer = BufferOf(track);
    if (!buffer)
        return;
    // Null bytes or a length of 0 or less still write the event, with no data.
    const size_t count = bytes && length > 0 ? static_cast<size_t>(length) : 0;
    WriteMeta(*buffer, static_cast<uint8_t>(type), bytes, count);
}

void SMFOut::Tempo(int microsecondsPerQuarter)
{
    const uint32_t us = static_cast<uint32_t>(microsecondsPerQuarter);
    // 500000 microseconds (120 beats per minute) is 0x07A120, written as 07 A1 20.
    const uint8_t bytes[3] = {static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)};
    WriteMeta(buffers[0], 0x51, bytes, 3);
}

void SMFOut::TimeSignature(int numerator, int denominator, int keyCode, int clocksPerClick)
{
    // The conductor counts an entry with a zero numerator or denominator as 4/4;
    // the file says the same.
    if (numerator <= 0 || denominator <= 0) {
        numerator = 4;
        denominator = 4;
    }
    // Bits 0 to 2 count the accidentals, bit 3 makes them flats and bit 4 means minor: 0x1B is
    // three flats in minor, written as FD 01.
    int sharps = keyCode & 7;
    if (keyCode & 8)
        sharps = -sharps;
    const uint8_t key[2]
        = {static_cast<uint8_t>(static_cast<int8_t>(sharps)), static_cast<uint8_t>((keyCode >> 4) & 1)};
    WriteMeta(buffers[0], 0x59, key, 2);
    // The denominator is stored as an exponent, so 6/8 begins 06 03. The closing 8 is the number
    // of 32nd notes in a quarter.
    const uint8_t time[4]
        = {static_cast<uint8_t>(numerator), PowerOfTwo(denominator), static_cast<uint8_t>(clocksPerClick), 8};
    WriteMeta(buffers[0], 0x58, time, 4);
}

std::span<const uint8_t> SMFOut::Finish()
{
    // A second pass would add another end-of-track event to each buffer. The returned span points
    // into file and lives only as long as this object.
    if (finished)
        return file.Bytes();
    finished = true;
    file.Append(reinterpret_cast<const uint8_t*>("MThd"), 4);
    file.AppendBigEndian(6, 4);
    file.AppendBigEndian(1, 2);
    file.AppendBigEndian(static_cast<uint32_t>(trackCount), 2);
    file.AppendBigEndian(static_cast<uint32_t>(division), 2);
    size_t total = file.length;
    // 8 bytes for the chunk's tag and length, and 4 for an end-of-track event with a one-byte
    // delta. A longer delta only makes Append grow the block.
    for (int i = 0; i < trackCount; ++i)
        total += 8 + buffers[static_cast<size_t>(i)].length + 4;
    file.Reserve(total);
    for (int i = 0; i < trackCount; ++i) {
        Buffer& track = buffers[static_cast<size_t>(i)];
        // Written before the chunk length is taken, so that the length includes it.
        WriteMeta(track, 0x2F, nullptr, 0);
        file.Append(reinterpret_cast<const uint8_t*>("MTrk"), 4);
        file.AppendBigEndian(static_cast<uint32_t>(track.length), 4);
        file.Append(track.data.get(), track.length);
    }
    return file.Bytes();
}
