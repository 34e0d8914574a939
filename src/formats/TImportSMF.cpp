#include "formats/TImportSMF.h"
#include "base/AutoLock.h"
#include "formats/FileBytes.h"
#include "formats/SmfReader.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr uint8_t NoPortOrChannel = 255;
constexpr int MaxPort = 3;
// A note takes about 6-8 bytes of a chunk (its on and off messages), a
// controller 3-4; a track's item array is reserved for one event per 4 bytes.
constexpr size_t ExpectedBytesPerEvent = 4;
constexpr size_t MaxReservedSlots = size_t {1} << 24;

// The notes that are sounding in one pass: 128 slots, the first free slot is
// taken, a note off frees the first slot holding its key. Free slots and the
// slots of each key are kept as 128-bit masks so neither lookup scans the table.
class SoundingNotes {
public:
    SoundingNotes() { Clear(); }

    void Clear()
    {
        freeSlots = {~uint64_t {0}, ~uint64_t {0}};
        keySlots.fill({0, 0});
        notes.fill(nullptr);
        starts.fill(0);
        keys.fill(0);
    }

    void NoteOn(Event* note, uint8_t key, uint32_t time)
    {
        int slot = LowestBit(freeSlots);
        if (slot < 0) {
            // Table full: the note that started earliest is cut to a gate of 1
            // and its slot goes to the new note.
            slot = 0;
            for (int i = 1; i < TImportSMF::SoundingNoteSlots; ++i) {
                if (starts[size_t(i)] < starts[size_t(slot)])
                    slot = i;
            }
            notes[size_t(slot)]->gate = 1;
            ClearBit(keySlots[keys[size_t(slot)]], slot);
        } else {
            ClearBit(freeSlots, slot);
        }
        notes[size_t(slot)] = note;
        starts[size_t(slot)] = time;
        keys[size_t(slot)] = key;
        SetBit(keySlots[key], slot);
    }

    void NoteOff(uint8_t key, uint32_t time)
    {
        const int slot = LowestBit(keySlots[key]);
        if (slot < 0)
            return;
        Release(slot, time);
        ClearBit(keySlots[key], slot);
        SetBit(freeSlots, slot);
    }

    // Notes still sounding at the end of the track keep the gate reached so far.
    void ReleaseAll(uint32_t time)
    {
        for (int slot = 0; slot < TImportSMF::SoundingNoteSlots; ++slot) {
            if (!TestBit(freeSlots, slot))
                Release(slot, time);
        }
        Clear();
    }

private:
    using Mask = std::array<uint64_t, 2>;

    void Release(int slot, uint32_t time)
    {
        // The gate is 16 bits: a longer note keeps the longest gate there is.
        const uint32_t length = time - starts[size_t(slot)];
        notes[size_t(slot)]->gate = static_cast<uint16_t>(std::min<uint32_t>(length, 0xFFFF));
    }

    static int LowestBit(const Mask& mask)
    {
        if (mask[0])
            return std::countr_zero(mask[0]);
        if (mask[1])
            return 64 + std::countr_zero(mask[1]);
        return -1;
    }
    static void SetBit(Mask& mask, int bit) { mask[size_t(bit >> 6)] |= uint64_t {1} << (bit & 63); }
    static void ClearBit(Mask& mask, int bit) { mask[size_t(bit >> 6)] &= ~(uint64_t {1} << (bit & 63)); }
    static bool TestBit(const Mask& mask, int bit) { return (mask[size_t(bit >> 6)] >> (bit & 63)) & 1; }

    Mask freeSlots;
    std::array<Mask, 128> keySlots;
    // A slot's note, start time and key, in separate arrays: a note off reads
    // the fields one by one right after its note on wrote them, and loads
    // served from one wide store can stall.
    std::array<Event*, TImportSMF::SoundingNoteSlots> notes;
    std::array<uint32_t, TImportSMF::SoundingNoteSlots> starts;
    std::array<uint8_t, TImportSMF::SoundingNoteSlots> keys;
};

// A text block: the bytes and a terminating NUL.
void SetText(Event& event, const uint8_t* text, uint32_t length)
{
    event.AllocateData(static_cast<int32_t>(length) + 1);
    if (length)
        std::memcpy(event.data.get(), text, length);
}

bool IsChunk(const uint8_t* at, const char* name) { return std::memcmp(at, name, 4) == 0; }

} // namespace

TImportSMF::TImportSMF(VDLFile& song) : song(song) {}

void TImportSMF::Report(int percent)
{
    percent = std::clamp(percent, 0, 99);
    if (percent == lastReported)
        return;
    lastReported = percent;
    if (progress)
        progress(percent);
}

bool TImportSMF::CancelRequested()
{
    if (cancelFlag && cancelFlag->load(std::memory_order_relaxed))
        cancelled = true;
    return cancelled;
}

bool TImportSMF::ImportFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FileBytes::ReadAll(path, bytes) != FileBytes::ReadResult::Ok)
        return false;
    return ImportBuffer(bytes);
}

bool TImportSMF::ImportBuffer(std::span<const uint8_t> bytes)
{
    try {
        return Import(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TImportSMF::Import(std::span<const uint8_t> bytes)
{
    lastReported = -1;
    cancelled = false;
    titleTaken = false;
    copyrightTaken = false;
    stats = Statistics();

    // "MThd" within the first 256 bytes; this also steps over a RIFF wrapper
    // without trusting any of its lengths.
    const size_t searchEnd = std::min(bytes.size(), HeaderSearchLength);
    size_t headerAt = SIZE_MAX;
    for (size_t i = 0; i + 4 <= searchEnd; ++i) {
        if (IsChunk(bytes.data() + i, "MThd")) {
            headerAt = i;
            break;
        }
    }
    if (headerAt == SIZE_MAX)
        return false;

    const uint8_t* const fileEnd = bytes.data() + bytes.size();
    SmfReader header(bytes.data() + headerAt + 4, fileEnd);
    uint32_t headerLength = 0;
    uint16_t format = 0, trackChunks = 0, division = 0;
    if (!header.Read32(headerLength) || headerLength < 6 || headerLength > header.Remaining())
        return false;
    header.Read16(format);
    header.Read16(trackChunks);
    header.Read16(division);
    if (format > 1)
        return false;
    // Ticks per quarter note only: 0 would make every measure empty, and SMPTE
    // time (bit 15) has no quarter note to count in.
    if (division == 0 || (division & 0x8000))
        return false;

    // The song lock is held for one step at a time (the header, one pass),
    // never across a progress report: the front end's window runs there.
    {
        AutoLock songLock(song);
        song.header.resolution = division;
        song.header.trackCount = static_cast<uint16_t>(std::min<int>(trackChunks + 1, MaxTracks));
        AutoLock conductorLock(song.conductor);
        song.conductor.Clear();
        TimeSignature setup;
        setup.SetMark("Setup");
        song.conductor.Set(setup);
    }

    // Walk the chunks. Chunks of other types are skipped, as readers of the
    // format must; the declared number of track chunks and the data both bound
    // the walk, and a track chunk that runs past the data ends with the data.
    SmfReader chunks(bytes.data() + headerAt + 8 + headerLength, fileEnd);
    int chunkIndex = 0;
    int filled = 0; // tracks filled so far
    const int chunksToRead = format == 0 ? std::min<int>(trackChunks, 1) : std::min<int>(trackChunks, MaxTracks - 1);
    while (chunkIndex < chunksToRead && chunks.Remaining() >= 8) {
        const uint8_t* name = chunks.Here();
        chunks.Skip(4);
        uint32_t length = 0;
        chunks.Read32(length);
        const uint8_t* dataBegin = chunks.Here();
        const uint8_t* dataEnd = dataBegin + std::min<size_t>(length, chunks.Remaining());
        chunks.Skip(static_cast<size_t>(dataEnd - dataBegin));
        if (!IsChunk(name, "MTrk")) {
            ++stats.skippedChunks;
            continue;
        }
        if (format == 0) {
            for (int pass = 0; pass < Format0Passes; ++pass) {
                Report(pass * 99 / Format0Passes);
                const PassKind kind = pass == 0 ? PassKind::Conductor
                    : pass == 1                 ? PassKind::System
                                                : PassKind::Channel;
                if (!RunPass(dataBegin, dataEnd, kind, pass - 2, pass))
                    return false;
            }
            AutoLock songLock(song);
            VDLTrack& rhythm = song.Track(11);
            rhythm.mode = TRACK_RHYTHM;
            rhythm.drumBankMsb = 127;
            rhythm.drumBankLsb = 0;
            rhythm.drumProgram = 0;
            filled = Format0Passes;
        } else {
            Report(chunkIndex * 99 / (std::min<int>(trackChunks, MaxTracks - 1) + 1));
            if (chunkIndex == 0) {
                if (!RunPass(dataBegin, dataEnd, PassKind::Conductor, -1, 0))
                    return false;
            }
            const int trackIndex = chunkIndex + 1;
            if (!RunPass(dataBegin, dataEnd, PassKind::Normal, -1, trackIndex))
                return false;
            AutoLock songLock(song);
            VDLTrack& track = song.Track(trackIndex);
            if (track.channel == 9) {
                track.mode = TRACK_RHYTHM;
                track.drumBankMsb = 127;
                track.drumBankLsb = 0;
                track.drumProgram = 0;
            }
            filled = trackIndex + 1;
        }
        ++chunkIndex;
    }
    // A file without a single track chunk holds no song.
    if (filled == 0)
        return false;
    AutoLock songLock(song);
    song.header.trackCount = static_cast<uint16_t>(filled);
    Report(99);
    return true;
}

void TImportSMF::ResetTrack(VDLTrack& track)
{
    track.FillBytes(16, 48, 255);
    track.mode = TRACK_MELODY;
    track.keyShift = 0;
    track.stepShift = 0;
    track.velocityShift = 0;
    track.module = song.DefaultModule();
    track.name.fill(0);
    track.events.Clear();
}

bool TImportSMF::RunPass(const uint8_t* begin, const uint8_t* end, PassKind kind, int channelFilter, int trackIndex)
{
    ++stats.passes;
    AutoLock songLock(song);
    VDLTrack& track = song.Track(trackIndex);
    ResetTrack(track);
    // Events are collected in a list of no song, which takes no lock per
    // append, and handed to the track in one exchange at the end.
    EventList list;
    if (kind == PassKind::Normal) {
        // Room for one event per ExpectedBytesPerEvent bytes of the chunk, so a
        // typical track never grows its array. Only a hint: the list grows as
        // usual past it, and slots never used cost no memory.
        try {
            list.Reserve(static_cast<int32_t>(
                std::min<size_t>(static_cast<size_t>(end - begin) / ExpectedBytesPerEvent, MaxReservedSlots)));
        } catch (const std::bad_alloc&) {
        }
    }

    const bool conductorOn = kind == PassKind::Conductor;
    const bool channelsOn = kind == PassKind::Channel || kind == PassKind::Normal;
    const bool exclusiveOn = kind == PassKind::System || kind == PassKind::Normal;
    const bool textOn = exclusiveOn;
    const bool portPrefixOn = channelsOn;
    // Bit c set: messages of channel c go into this track.
    const uint32_t channelsTaken = !channelsOn ? 0
        : kind == PassKind::Channel            ? uint32_t {1} << (channelFilter & 15)
                                               : 0xFFFF;
    const std::atomic<bool>* const cancel = cancelFlag;

    SoundingNotes sounding;
    const uint32_t resolution = song.header.resolution;
    TimeSignatureList& conductor = song.conductor;

    uint32_t t = 0;
    uint32_t measure = 0;
    uint64_t tickInMeasure = 0;
    uint32_t measureLength = resolution * 4;
    int currentChannel = -1;
    int currentPort = 0;
    int lastChannel = -1;
    int lastPort = 0;
    bool channelSeen = false;
    bool exclusiveSeen = false;
    uint8_t running = 0;

    // The measure walk only matters where conductor entries are made. It moves
    // by whole measures at a time up to the next conductor entry, so a huge
    // delta costs one step, not one per measure.
    auto walkMeasures = [&]() __attribute__((noinline))
    {
        while (tickInMeasure >= measureLength && measure < TimeSignatureList::LastMeasure) {
            ++stats.measureSteps;
            uint64_t whole = tickInMeasure / measureLength;
            whole = std::min<uint64_t>(whole, TimeSignatureList::LastMeasure - measure);
            const int32_t entryIndex = conductor.FindIndex(measure);
            if (entryIndex >= 0 && entryIndex + 1 < conductor.Count()) {
                const uint32_t nextEntry = conductor[entryIndex + 1].measure;
                if (nextEntry > measure)
                    whole = std::min<uint64_t>(whole, nextEntry - measure);
            }
            measure += static_cast<uint32_t>(whole);
            tickInMeasure -= whole * measureLength;
            measureLength = conductor.Find(measure).MeasureLength(resolution);
        }
    };
    auto advance = [&](uint32_t delta) {
        const uint32_t next = static_cast<uint32_t>(std::min<uint64_t>(uint64_t {t} + delta, MaxTime));
        if (conductorOn) [[unlikely]] {
            tickInMeasure += next - t;
            if (tickInMeasure >= measureLength)
                walkMeasures();
        }
        t = next;
    };
    // The entry in force at the current measure, to be changed and stored there.
    auto entryHere = [&]() {
        TimeSignature entry = conductor.Find(measure);
        entry.measure = static_cast<uint16_t>(measure);
        return entry;
    };
    uint64_t eventsCreated = 0;
    uint64_t messages = 0;
    // Blocks for the new events are taken from the pool a run at a time. A
    // message's event goes in as soon as its bytes have been read, after the
    // EVENT_CHANNEL that a change of channel or port puts in front of it.
    EventBatch batch;
    auto add = [&](uint8_t eventKind, uint8_t number, uint16_t gate, uint16_t value) {
        ++eventsCreated;
        return list.AppendNew(batch, eventKind, number, t, gate, value);
    };
    auto addChannelIfChanged = [&]() {
        if (currentChannel >= 0 && (currentChannel != lastChannel || currentPort != lastPort)) {
            add(EVENT_CHANNEL, 0, static_cast<uint16_t>(currentPort), static_cast<uint16_t>(currentChannel));
            lastChannel = currentChannel;
            lastPort = currentPort;
        }
    };

    SmfReader in(begin, end);
    bool damaged = false;
    bool endOfTrack = false;
    uint32_t delta = 0;
    if (in.ReadQuantity(delta))
        advance(delta);
    else
        damaged = !in.AtEnd();

    while (!damaged && !in.AtEnd()) {
        if (cancel && CancelRequested()) {
            stats.messages += messages;
            stats.eventsCreated += eventsCreated;
            return false;
        }
        ++messages;
        uint8_t byte = 0;
        in.ReadByte(byte);
        uint8_t status = byte;
        bool firstPending = false; // the byte read is the first data byte
        if (byte & 0x80) {
            if (byte < 0xF0)
                running = byte;
        } else {
            if (!running) {
                damaged = true; // a data byte with no status to apply it to
                break;
            }
            status = running;
            firstPending = true;
        }

        if (status < 0xF0) {
            const uint8_t type = status & 0xF0;
            const int channel = status & 0x0F;
            uint8_t first = byte;
            uint8_t second = 0;
            if ((!firstPending && !in.ReadByte(first)) || (type != 0xC0 && type != 0xD0 && !in.ReadByte(second))) {
                damaged = true; // cut off by the end of the chunk
                break;
            }
            // Data bytes are 7-bit; a stray high bit must not turn a note
            // number into another event kind.
            const uint8_t n = first & 0x7F;
            const uint8_t v = second & 0x7F;
            if ((channelsTaken >> channel) & 1) {
                currentChannel = channel;
                if (!channelSeen) {
                    channelSeen = true;
                    track.port = static_cast<uint8_t>(currentPort);
                    track.channel = static_cast<uint8_t>(channel);
                    lastChannel = channel;
                    lastPort = currentPort;
                }
                if (channel != lastChannel || currentPort != lastPort) [[unlikely]]
                    addChannelIfChanged();
                switch (type) {
                case 0x90:
                    if (v > 0) {
                        sounding.NoteOn(add(n, 0, 0, v), n, t);
                        break;
                    }
                    [[fallthrough]];
                case 0x80:
                    sounding.NoteOff(n, t);
                    break;
                case 0xB0:
                    add(EVENT_CC, n, 0, v);
                    break;
                case 0xC0:
                    add(EVENT_PC, 0, 0xFFFF, n);
                    break;
                case 0xE0:
                    add(EVENT_CC, CC_PITCH_BEND, 0, static_cast<uint16_t>(n + v * 128));
                    break;
                case 0xA0:
                    add(EVENT_CC, CC_POLY_PRESSURE, n, v);
                    break;
                case 0xD0:
                    add(EVENT_CC, CC_CHANNEL_PRESSURE, 0, n);
                    break;
                }
            }
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            const uint8_t* payload = nullptr;
            // The length is checked against the chunk before anything is allocated.
            if (!in.ReadQuantity(length) || !in.Take(length, payload)) {
                damaged = true;
                break;
            }
            if (exclusiveOn) {
                exclusiveSeen = true;
                Event* exclusive = add(EVENT_EXCLUSIVE, 0, 0, 0);
                if (status == 0xF0) {
                    // The F0 goes back in front of the bytes; an F7 packet keeps its bytes as they are.
                    exclusive->AllocateData(static_cast<int32_t>(length) + 1);
                    exclusive->data[0] = 0xF0;
                    if (length)
                        std::memcpy(exclusive->data.get() + 1, payload, length);
                } else {
                    exclusive->SetData(std::span<const uint8_t>(payload, length));
                }
            }
        } else if (status == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            const uint8_t* payload = nullptr;
            if (!in.ReadByte(type) || !in.ReadQuantity(length) || !in.Take(length, payload)) {
                damaged = true;
                break;
            }
            const std::string_view text(reinterpret_cast<const char*>(payload), length);
            switch (type) {
            case 0x01:
            case 0x03:
                if (textOn) {
                    if (!titleTaken) {
                        titleTaken = true;
                        song.header.SetTitle(text);
                    } else if (track.name[0] == '\0') {
                        track.SetName(text);
                    } else {
                        SetText(*add(EVENT_TEXT, 0, 0, 0), payload, length);
                    }
                }
                break;
            case 0x02:
                if (textOn && !copyrightTaken) {
                    copyrightTaken = true;
                    song.header.SetCopyright(text);
                }
                break;
            case 0x04:
                if (textOn)
                    SetText(*add(EVENT_TEXT, 0, 0, 0), payload, length);
                break;
            case 0x05:
                if (textOn)
                    SetText(*add(EVENT_LYRIC, 0, 0, 0), payload, length);
                break;
            case 0x06:
                if (conductorOn) {
                    TimeSignature entry = entryHere();
                    entry.SetMark(text);
                    conductor.Set(entry);
                } else if (textOn) {
                    SetText(*add(EVENT_TEXT, 0, 0, 0), payload, length);
                }
                break;
            case 0x21:
                // Only the four output ports exist; other numbers are ignored.
                if (portPrefixOn && length >= 1 && payload[0] <= MaxPort) {
                    currentPort = payload[0];
                    addChannelIfChanged();
                }
                break;
            case 0x51:
                if (conductorOn && length >= 3) {
                    const uint32_t microseconds
                        = (uint32_t {payload[0]} << 16) | (uint32_t {payload[1]} << 8) | payload[2];
                    // A tempo of 0 has no beats per minute; values above the
                    // 16-bit field keep the fastest tempo it can hold.
                    if (microseconds != 0) {
                        const uint32_t bpm = std::min<uint32_t>(60000000u / microseconds, 0xFFFF);
                        add(EVENT_CC, CC_TEMPO, 0, static_cast<uint16_t>(bpm));
                    }
                }
                break;
            case 0x58:
                // Denominators 1/1 to 1/64; a larger power gives no usable measure.
                if (conductorOn && length >= 2 && payload[1] <= 6) {
                    TimeSignature entry = entryHere();
                    entry.numerator = payload[0] == 0 ? 4 : payload[0];
                    entry.denominator = static_cast<uint8_t>(1u << payload[1]);
                    conductor.Set(entry);
                    measureLength = conductor.Find(measure).MeasureLength(resolution);
                }
                break;
            case 0x59:
                if (conductorOn && length >= 2) {
                    const int sharps = static_cast<int8_t>(payload[0]);
                    if (sharps >= -7 && sharps <= 7) {
                        TimeSignature entry = entryHere();
                        entry.key = static_cast<uint8_t>((sharps >= 0 ? sharps : 8 - sharps) + (payload[1] ? 16 : 0));
                        conductor.Set(entry);
                    }
                }
                break;
            case 0x2F:
                endOfTrack = true;
                break;
            default:
                break;
            }
            if (endOfTrack)
                break;
        } else {
            // System common and real-time statuses have no place in a file and
            // no length to skip by.
            damaged = true;
            break;
        }

        if (!in.ReadQuantity(delta)) {
            damaged = !in.AtEnd(); // a quantity cut off or longer than four bytes
            break;
        }
        advance(delta);
    }

    if (damaged)
        ++stats.damagedTracks;
    ++eventsCreated; // the EVENT_END below
    stats.messages += messages;
    stats.eventsCreated += eventsCreated;
    sounding.ReleaseAll(t);
    list.AppendNew(batch, EVENT_END, 0, t, 0, 0);
    track.events.Swap(list);
    track.events.Normalize();
    if (exclusiveSeen && track.port == NoPortOrChannel) {
        track.port = 0;
        track.channel = 0;
    }
    return true;
}
