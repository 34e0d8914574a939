/*
 * Drives the MIDI file writer directly and compares the bytes each track collects. SetTick states
 * the time for a track, the next message turns it into a delta from the previous one, and Finish
 * wraps the tracks in chunks. Track 0 takes only meta events, so channel messages are tested on
 * track 1 and above. Each track keeps its own time.
 */
#include "formats/SMFOut.h"
#include "SmfBytes.h"
#include "base/VardelError.h"
#include <gtest/gtest.h>

using namespace SmfBytes;

namespace {
// Reads the raw buffer before Finish, so the expected bytes have no chunk header and no end of
// track.
Bytes TrackBytes(const SMFOut& port, int track)
{
    const auto bytes = port.TrackBuffer(track).Bytes();
    return Bytes(bytes.begin(), bytes.end());
}
} // namespace

TEST(SMFOut, VariableLengthQuantities)
{
    // Seven bits go in each byte, highest group first, with 0x80 set on all but the last. 200 is 1
    // * 128 + 72, hence 0x81 0x48.
    const struct {
        uint32_t value;
        Bytes bytes;
    } cases[] = {{0, {0x00}}, {0x40, {0x40}}, {0x7F, {0x7F}}, {0x80, {0x81, 0x00}}, {200, {0x81, 0x48}},
        {0x2000, {0xC0, 0x00}}, {0x3FFF, {0xFF, 0x7F}}, {0x4000, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}}; // larger than four groups: the largest that fits
    for (const auto& c : cases) {
        SMFOut::Buffer buffer;
        buffer.AppendVariableLength(c.value);
        EXPECT_EQ(Bytes(buffer.Bytes().begin(), buffer.Bytes().end()), c.bytes) << c.value;
    }
}

TEST(SMFOut, ShortMessagesCarryTheirStatusAndDelta)
{
    SMFOut port(2, 480);
    port.SetTick(1, 0);
    // The status is in the low byte, with the data bytes at bits 8 and 16. The shifts bind tighter
    // than the |, so no parentheses are needed.
    port.ShortMsg(1, 0, 0x90 | 60 << 8 | 100 << 16);
    port.ShortMsg(1, 0, 0x90 | 62 << 8 | 100 << 16); // no running status
    port.SetTick(1, 200);
    port.ShortMsg(1, 0, 0xC3 | 5 << 8);            // program change: 2 bytes
    port.ShortMsg(1, 0, 0xB3 | 7 << 8 | 90 << 16); // control change: 3 bytes
    port.ShortMsg(1, 0, 0xD3 | 40 << 8);           // channel pressure: 2 bytes
    port.ShortMsg(1, 0, 0xE3 | 0x00 << 8 | 0x40 << 16);
    EXPECT_EQ(TrackBytes(port, 1),
        (Bytes {0x00, 0x90, 60, 100, 0x00, 0x90, 62, 100, 0x81, 0x48, 0xC3, 5, 0x00, 0xB3, 7, 90, 0x00, 0xD3, 40, 0x00,
            0xE3, 0x00, 0x40}));
}

TEST(SMFOut, TheConductorTrackKeepsOnlyMetaEvents)
{
    SMFOut port(2, 480);
    port.SetTick(0, 0);
    // Neither this message nor the exclusive below leaves a byte on track 0, not even a delta.
    port.ShortMsg(0, 0, 0xB0 | 7 << 8);
    const uint8_t sysex[] = {0xF0, 0x7E, 0xF7};
    port.LongMsg(0, 0, sysex, 3);
    EXPECT_TRUE(TrackBytes(port, 0).empty());
    // With length -1 the text is measured up to its closing 0: two bytes here.
    port.Text(0, "hi", -1);
    port.Tempo(500000);
    EXPECT_EQ(TrackBytes(port, 0), (Bytes {0x00, 0xFF, 0x01, 2, 'h', 'i', 0x00, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20}));
    // Tracks the engine never uses (the metronome's -1) are ignored.
    port.ShortMsg(-1, 0, 0x99 | 22 << 8 | 110 << 16);
    // Track 5 does not exist in a writer of two tracks; the call must simply return.
    port.SetTick(300, 5);
}

TEST(SMFOut, LongMessages)
{
    // The delta of 10 goes on the first message of a chain and the others get 0. Bytes that cannot
    // stand as a message of their own are written after 0xF7 and a length.
    const struct {
        const char* name;
        Bytes message;
        Bytes written;
    } cases[] = {
        {"exclusive", {0xF0, 0x43, 0x10, 0x4C, 0xF7}, {0x0A, 0xF0, 0x04, 0x43, 0x10, 0x4C, 0xF7}},
        {"chain of channel messages", {0xB1, 0x63, 0x01, 0xB1, 0x62, 0x02, 0xB1, 0x06, 0x40},
            {0x0A, 0xB1, 0x63, 0x01, 0x00, 0xB1, 0x62, 0x02, 0x00, 0xB1, 0x06, 0x40}},
        {"single channel message", {0xD2, 0x30}, {0x0A, 0xD2, 0x30}},
        {"bytes without status", {0x41, 0x10, 0x42}, {0x0A, 0xF7, 0x03, 0x41, 0x10, 0x42}},
        // An exclusive message inside a chain keeps its length, other system
        // bytes go escaped: the file stays readable.
        {"chain with an exclusive", {0xB0, 0x07, 0x64, 0xF0, 0x41, 0x01, 0xF7, 0xB0, 0x0A, 0x40},
            {0x0A, 0xB0, 0x07, 0x64, 0x00, 0xF0, 0x03, 0x41, 0x01, 0xF7, 0x00, 0xB0, 0x0A, 0x40}},
        {"chain with a system byte", {0x90, 0x3C, 0x40, 0xFF}, {0x0A, 0x90, 0x3C, 0x40, 0x00, 0xF7, 0x01, 0xFF}},
    };
    for (const auto& c : cases) {
        SMFOut port(2, 480);
        port.SetTick(1, 10);
        port.LongMsg(1, 0, c.message.data(), static_cast<int>(c.message.size()));
        EXPECT_EQ(TrackBytes(port, 1), c.written) << c.name;
    }
    SMFOut port(2, 480);
    // A null pointer or a length of 0 writes nothing, whatever the other argument says.
    port.LongMsg(1, 0, nullptr, 4);
    const uint8_t one = 0xF0;
    port.LongMsg(1, 0, &one, 0);
    EXPECT_TRUE(TrackBytes(port, 1).empty());
}

TEST(SMFOut, PortPrefixBeforeAMessageOnAnotherPort)
{
    SMFOut port(2, 480);
    port.SetTick(1, 0);
    port.ShortMsg(1, 0, 0xB0 | 7 << 8 | 100 << 16);
    port.SetTick(1, 100);
    // The prefix takes the delta of 100 and the message itself follows with 0. The next message on
    // the same port needs no prefix, and returning to port 0 writes one again.
    port.ShortMsg(1, 1, 0xB0 | 7 << 8 | 90 << 16);
    port.ShortMsg(1, 1, 0xB0 | 7 << 8 | 80 << 16);
    const uint8_t sysex[] = {0xF0, 0x01, 0xF7};
    port.LongMsg(1, 0, sysex, 3);
    EXPECT_EQ(TrackBytes(port, 1),
        (Bytes {0x00, 0xB0, 7, 100, 0x64, 0xFF, 0x21, 0x01, 0x01, 0x00, 0xB0, 7, 90, 0x00, 0xB0, 7, 80, 0x00, 0xFF,
            0x21, 0x01, 0x00, 0x00, 0xF0, 0x02, 0x01, 0xF7}));
}

TEST(SMFOut, SetTickMayNotGoBehindTheLastMessage)
{
    SMFOut port(3, 480);
    port.SetTick(1, 100);
    port.SetTick(1, 50); // nothing written yet at 100: still in order
    port.ShortMsg(1, 0, 0xC0);
    // The last message was written at 50, so 50 is still allowed and 49 is the first time that
    // throws.
    port.SetTick(1, 50);
    port.SetTick(2, 0); // every track counts for itself
    try {
        port.SetTick(1, 49);
        FAIL() << "no error";
    } catch (const VardelError& error) {
        EXPECT_STREQ(error.what(), "SMFOut::SetTick()のシーケンス順序不正");
    }
}

TEST(SMFOut, KeyAndTimeSignatures)
{
    // In the key, the low three bits count the accidentals, 0x08 makes them flats and 0x10 means
    // minor. So 26 = 0x10 + 0x08 + 2 gives -2, written as 0xFE, and mode 1. The denominator is
    // written as a power of two: 16 becomes 4.
    const struct {
        int numerator, denominator, key;
        Bytes written;
    } cases[] = {
        {4, 4, 0, {0x00, 0xFF, 0x59, 2, 0x00, 0x00, 0x00, 0xFF, 0x58, 4, 4, 2, 24, 8}},
        {3, 4, 10, {0x00, 0xFF, 0x59, 2, 0xFE, 0x00, 0x00, 0xFF, 0x58, 4, 3, 2, 24, 8}},  // Bb major: 2 flats
        {6, 8, 19, {0x00, 0xFF, 0x59, 2, 0x03, 0x01, 0x00, 0xFF, 0x58, 4, 6, 3, 24, 8}},  // F# minor: 3 sharps
        {5, 16, 26, {0x00, 0xFF, 0x59, 2, 0xFE, 0x01, 0x00, 0xFF, 0x58, 4, 5, 4, 24, 8}}, // G minor
        {2, 1, 7, {0x00, 0xFF, 0x59, 2, 0x07, 0x00, 0x00, 0xFF, 0x58, 4, 2, 0, 24, 8}},
        // A broken entry counts as 4/4, as everywhere else.
        {0, 4, 0, {0x00, 0xFF, 0x59, 2, 0x00, 0x00, 0x00, 0xFF, 0x58, 4, 4, 2, 24, 8}},
    };
    for (const auto& c : cases) {
        SMFOut port(1, 480);
        port.TimeSignature(c.numerator, c.denominator, c.key, 24);
        EXPECT_EQ(TrackBytes(port, 0), c.written) << c.numerator << "/" << c.denominator << " key " << c.key;
    }
}

TEST(SMFOut, FinishAssemblesHeaderAndTrackChunks)
{
    SMFOut port(3, 96, std::string_view("Song"), std::string_view("(C)"));
    port.SetTick(2, 0);
    port.ShortMsg(2, 0, 0x91 | 60 << 8 | 100 << 16);
    port.SetTick(2, 96);
    port.ShortMsg(2, 0, 0x91 | 60 << 8);
    port.SetTick(1, 500); // a pending tick becomes the end of the track
    const auto bytes = port.Finish();
    const Bytes expected = Cat({Header(6, 1, 3, 96),
        Track(Cat({MetaAt(0, 3, {'S', 'o', 'n', 'g'}), MetaAt(0, 2, {'(', 'C', ')'}), EndOfTrack})),
        Track(Cat({Vlq(500), Of({0xFF, 0x2F, 0x00})})),
        Track(Of({0x00, 0x91, 60, 100, 0x60, 0x91, 60, 0, 0x00, 0xFF, 0x2F, 0x00}))});
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
    // A second call must give the same bytes, so Finish may not leave its end of track events in
    // the buffers.
    const auto again = port.Finish();
    EXPECT_EQ(Bytes(again.begin(), again.end()), expected);
}

TEST(SMFOut, BuffersGrowInWholeSteps)
{
    SMFOut::Buffer buffer;
    buffer.Reserve(1);
    EXPECT_EQ(buffer.capacity, 65536u);
    // The argument is the total size wanted, not an addition: 65536 still fits the first step.
    buffer.Reserve(65536);
    EXPECT_EQ(buffer.capacity, 65536u);
    for (int i = 0; i < 65536; ++i)
        buffer.Append(static_cast<uint8_t>(i));
    buffer.Append(0xAB);
    EXPECT_EQ(buffer.capacity, 131072u);
    EXPECT_EQ(buffer.length, 65537u);
    EXPECT_EQ(buffer.data[65535], 0xFF);
    EXPECT_EQ(buffer.data[65536], 0xAB);
    // 200000 rounds up to four steps of 65536, and the check at index 1000 shows that growing
    // keeps the earlier bytes.
    buffer.Reserve(200000);
    EXPECT_EQ(buffer.capacity, 262144u);
    EXPECT_EQ(buffer.data[1000], static_cast<uint8_t>(1000));
}
