#include "formats/VDLFileIO.h"
#include "base/AutoLock.h"
#include "formats/FileBytes.h"
#include "base/SafeFileWriter.h"
#include "model/LittleEndian.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <cstring>
#include <new>

namespace {

constexpr size_t HeaderSize = VDLHeader::RecordSize;
constexpr size_t TrackHeaderSize = VDLTrackHeader::RecordSize;
constexpr uint8_t NoPortOrChannel = 255; // set by the SMF import for tracks without channel messages

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    LittleEndian::Write32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void Patch32(std::vector<uint8_t>& out, size_t at, uint32_t value) { LittleEndian::Write32(out.data() + at, value); }

// Checks a file and, when a song is given, loads it. The check pass and the
// load pass walk the same code, so a file that passes the check loads without
// a failure of its own (only memory can run out).
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes(bytes) {}

    int Check()
    {
        if (bytes.size() < HeaderSize)
            return VDL_BAD_HEADER;
        header.ReadFrom(bytes.first(HeaderSize));
        if (!header.HasMagic())
            return VDL_BAD_HEADER;
        if (header.trackCount >= VDLFile::SlotCount)
            return VDL_TOO_MANY_TRACKS;
        tableEnd = HeaderSize + 4 * size_t {header.trackCount};
        if (tableEnd > bytes.size())
            return VDL_BAD_OFFSET_TABLE;
        // A resolution of 0 would divide every tick/measure conversion by zero,
        // and one of 0x8000 or more has no MIDI file form (the division's top
        // bit means SMPTE time), so the song could never be exported; the track
        // a WRD export reads must be one of the 64 slots.
        if (header.resolution == 0 || header.resolution > VDLFileIO::MaxResolution
            || header.wrdTrack >= VDLFile::SlotCount)
            return VDL_DAMAGED;
        if (!CheckConductor())
            return VDL_DAMAGED;
        for (int32_t i = 0; i < header.trackCount; ++i) {
            if (!CheckTrack(i))
                return VDL_DAMAGED;
        }
        return VDL_OK;
    }

private:
    size_t Remaining(size_t at) const { return at <= bytes.size() ? bytes.size() - at : 0; }

    bool CheckConductor()
    {
        if (header.conductorOffset == 0)
            return true;
        if (header.conductorOffset < 0)
            return false;
        const size_t at = static_cast<size_t>(header.conductorOffset);
        if (at < tableEnd || Remaining(at) < 4)
            return false;
        const uint32_t count = LittleEndian::Read32(bytes.data() + at);
        if (count > Remaining(at + 4) || count % VDLFileIO::ConductorEntrySize != 0)
            return false;
        conductorAt = at + 4;
        conductorEntries = count / VDLFileIO::ConductorEntrySize;
        return true;
    }

    bool CheckTrack(int32_t index)
    {
        TrackSpan& track = tracks[static_cast<size_t>(index)];
        const uint32_t offset = LittleEndian::Read32(bytes.data() + HeaderSize + 4 * static_cast<size_t>(index));
        if (offset == 0)
            return true; // no record for this track
        if (offset < tableEnd || Remaining(offset) < TrackHeaderSize)
            return false;
        VDLTrackHeader trackHeader;
        trackHeader.ReadFrom(bytes.subspan(offset, TrackHeaderSize));
        if (trackHeader.recordSize < TrackHeaderSize || trackHeader.recordSize > Remaining(offset))
            return false;
        // Bytes used as indices later (mode names, output ports, channels).
        if (trackHeader.mode > TRACK_SFX)
            return false;
        if (trackHeader.port > 3 && trackHeader.port != NoPortOrChannel)
            return false;
        if (trackHeader.channel > 15 && trackHeader.channel != NoPortOrChannel)
            return false;

        const size_t end = size_t {offset} + trackHeader.recordSize;
        size_t at = size_t {offset} + TrackHeaderSize;
        uint32_t previousTime = 0;
        int64_t events = 0;
        while (at < end) {
            if (end - at < EventBase::RecordSize)
                return false;
            const uint8_t kind = bytes[at];
            const uint32_t time = LittleEndian::Read32(bytes.data() + at + 2);
            size_t next = at + EventBase::RecordSize;
            if (HasDataBlock(kind)) {
                if (end - next < 4)
                    return false;
                const uint32_t length = LittleEndian::Read32(bytes.data() + next);
                next += 4;
                if (length > end - next)
                    return false;
                next += length;
            }
            // The writer stores every list in time order; a record that goes
            // back in time was damaged.
            if (time < previousTime)
                return false;
            previousTime = time;
            ++events;
            at = next;
            if (kind == EVENT_END)
                break;
        }
        if (events > INT32_MAX - 1)
            return false;
        track.present = true;
        track.header = trackHeader;
        track.first = size_t {offset} + TrackHeaderSize;
        track.end = at;
        track.events = static_cast<int32_t>(events);
        return true;
    }

public:
    // Load a file that passed Check.
    void Apply(VDLFile& song)
    {
        AutoLock lock(song);
        static_cast<VDLHeader&>(song.header) = header;

        if (header.conductorOffset != 0) {
            song.conductor.Resize(static_cast<int32_t>(conductorEntries));
            for (size_t i = 0; i < conductorEntries; ++i) {
                song.conductor[static_cast<int32_t>(i)].ReadFrom(
                    bytes.subspan(conductorAt + i * VDLFileIO::ConductorEntrySize, VDLFileIO::ConductorEntrySize));
            }
        } else {
            // A file without a conductor block gets the conductor of a new song.
            song.conductor.Clear();
            TimeSignature setup;
            setup.SetMark("Setup");
            song.conductor.Set(setup);
            TimeSignature start;
            start.measure = 1;
            start.SetMark("Start");
            song.conductor.Set(start);
        }
        // Entries of 0/0 or out of measure order would make the two tick
        // conversions disagree; bring the list into shape once here.
        song.conductor.Repair();

        // Blocks for the new events are taken from the pool a run at a time.
        EventBatch batch;
        for (int32_t i = 0; i < VDLFile::SlotCount; ++i) {
            const TrackSpan& track = tracks[static_cast<size_t>(i)];
            if (!track.present) {
                song.ClearTrack(i);
                continue;
            }
            VDLTrack& slot = song.Track(i);
            static_cast<VDLTrackHeader&>(slot) = track.header;
            // Collected in a list of no song (no lock per event), then exchanged.
            EventList list;
            list.Reserve(track.events + 1);
            size_t at = track.first;
            uint32_t lastTime = 0;
            bool ended = false;
            while (at < track.end) {
                EventBase base;
                base.ReadFrom(bytes.subspan(at, EventBase::RecordSize));
                at += EventBase::RecordSize;
                Event* event = list.AppendNew(batch, base);
                if (HasDataBlock(base.kind)) {
                    const uint32_t length = LittleEndian::Read32(bytes.data() + at);
                    at += 4;
                    event->SetData(bytes.subspan(at, length));
                    at += length;
                }
                lastTime = base.time;
                ended = base.kind == EVENT_END;
            }
            // A record that ends without its EVENT_END ends at its last event.
            if (!ended)
                list.AppendNew(batch, EVENT_END, 0, lastTime, 0, 0);
            slot.events.Swap(list);
        }
        for (int32_t i = 0; i < VDLFile::SlotCount; ++i) {
            if (tracks[static_cast<size_t>(i)].present)
                song.Events(i).Normalize();
        }
    }

private:
    struct TrackSpan {
        bool present = false;
        VDLTrackHeader header;
        size_t first = 0; // first event record
        size_t end = 0;   // one past the last event record that is loaded
        int32_t events = 0;
    };

    std::span<const uint8_t> bytes;
    VDLHeader header;
    size_t tableEnd = 0;
    size_t conductorAt = 0;
    size_t conductorEntries = 0;
    std::array<TrackSpan, VDLFile::SlotCount> tracks {};
};

} // namespace

namespace {
// The song lock for the length of ToBytes, handed over for a moment when
// another thread waits for it: the engine's timer takes the same lock for each
// call, and a big song must not hold it off for milliseconds. The song cannot
// change in such a break, because the one thread that edits it is the one
// writing it out.
class LockWithBreaks {
public:
    static constexpr int32_t CheckEvery = 256; // events
    explicit LockWithBreaks(VDLFile& song) : song(song) { song.Lock(); }
    ~LockWithBreaks() { song.Unlock(); }
    LockWithBreaks(const LockWithBreaks&) = delete;
    LockWithBreaks& operator=(const LockWithBreaks&) = delete;
    void Count(int32_t events)
    {
        sinceCheck += events;
        if (sinceCheck < CheckEvery)
            return;
        sinceCheck = 0;
        if (!song.Contended())
            return;
        song.Unlock();
        // Until the waiter has the lock (it stops counting as waiting then);
        // bounded, since a lock this thread holds more than once is not let go.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
        while (song.Contended() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        song.Lock();
    }

private:
    VDLFile& song;
    int32_t sinceCheck = 0;
};

// For the thread that edits the song: nobody else changes its events, so they
// are read without the song lock, and readers (the engine's timer) are never
// held up, even when this thread loses the processor while it reads.
class EditingThreadRead {
public:
    explicit EditingThreadRead(VDLFile&) {}
    void Count(int32_t) {}
};
} // namespace

namespace {
// The size of the file image, counted under the lock (with its breaks), so the
// buffer can be made and its pages touched while nobody waits for the song.
template <class Holder>
size_t ImageSize(VDLFile& song)
{
    Holder lock(song);
    const int32_t trackCount = song.header.trackCount;
    const int32_t written = std::min<int32_t>(trackCount, VDLFile::SlotCount);
    size_t size
        = HeaderSize + 4 * size_t(trackCount) + 4 + VDLFileIO::ConductorEntrySize * size_t(song.conductor.Count());
    for (int32_t i = 0; i < written; ++i) {
        const EventList& events = song.Events(i);
        const int32_t count = events.Count();
        size += TrackHeaderSize + EventBase::RecordSize * size_t(count);
        for (int32_t e = 0; e < count; ++e) {
            lock.Count(1);
            const Event* event = events.At(e);
            if (event && HasDataBlock(event->kind))
                size += 4 + event->Data().size();
        }
    }
    return size;
}
} // namespace

namespace {
template <class Holder>
std::vector<uint8_t> Image(VDLFile& song)
{
    // At most the size counted now: the song cannot grow in between, as only
    // the thread that edits it writes it out. The buffer still grows when needed.
    std::vector<uint8_t> out(ImageSize<Holder>(song));
    Holder lock(song);
    const int32_t trackCount = song.header.trackCount;
    const int32_t written = std::min<int32_t>(trackCount, VDLFile::SlotCount);
    size_t at = HeaderSize + 4 * size_t(trackCount);
    auto room = [&](size_t n) {
        if (out.size() - at < n)
            out.resize(std::max(at + n, out.size() + out.size() / 2));
        return out.data() + at;
    };

    for (int32_t i = 0; i < written; ++i) {
        VDLTrack& track = song.Track(i);
        const size_t start = at;
        Patch32(out, HeaderSize + 4 * size_t(i), static_cast<uint32_t>(start));
        room(TrackHeaderSize);
        at += TrackHeaderSize;
        // The song lock is held: At reads each slot without taking it again.
        const EventList& events = track.events;
        const int32_t count = events.Count();
        for (int32_t e = 0; e < count; ++e) {
            lock.Count(1);
            const Event* event = events.At(e);
            if (!event)
                continue;
            if (!HasDataBlock(event->kind)) {
                event->WriteTo(std::span<uint8_t>(room(EventBase::RecordSize), EventBase::RecordSize));
                at += EventBase::RecordSize;
                continue;
            }
            const std::span<const uint8_t> data = event->Data();
            uint8_t* p = room(EventBase::RecordSize + 4 + data.size());
            event->WriteTo(std::span<uint8_t>(p, EventBase::RecordSize));
            LittleEndian::Write32(p + EventBase::RecordSize, static_cast<uint32_t>(data.size()));
            if (!data.empty())
                std::memcpy(p + EventBase::RecordSize + 4, data.data(), data.size());
            at += EventBase::RecordSize + 4 + data.size();
        }
        track.recordSize = static_cast<uint32_t>(at - start);
        track.WriteTo(std::span<uint8_t>(out.data() + start, TrackHeaderSize));
    }
    out.resize(at);

    song.header.conductorOffset = static_cast<int32_t>(out.size());
    {
        AutoLock conductorLock(song.conductor);
        const int32_t entries = song.conductor.Count();
        Put32(out, static_cast<uint32_t>(entries) * VDLFileIO::ConductorEntrySize);
        for (int32_t i = 0; i < entries; ++i) {
            const size_t at = out.size();
            out.resize(at + VDLFileIO::ConductorEntrySize);
            song.conductor[i].WriteTo(std::span<uint8_t>(out.data() + at, VDLFileIO::ConductorEntrySize));
        }
    }
    song.header.WriteTo(std::span<uint8_t>(out.data(), HeaderSize));
    return out;
}

} // namespace

std::vector<uint8_t> VDLFileIO::ToBytes(VDLFile& song) { return Image<LockWithBreaks>(song); }

std::vector<uint8_t> VDLFileIO::ToBytesFromEditingThread(VDLFile& song)
{
    {
        // Inserts still waiting in a list's batch are merged in now, under the
        // lock, since a reader under the lock could merge them as well.
        AutoLock lock(song);
        for (int32_t i = 0; i < VDLFile::SlotCount; ++i)
            song.Events(i).Count();
    }
    return Image<EditingThreadRead>(song);
}

int VDLFileIO::Save(const std::string& path, VDLFile& song)
{
    std::vector<uint8_t> bytes;
    try {
        bytes = ToBytes(song);
    } catch (const std::bad_alloc&) {
        return VDL_WRITE_FAILED;
    }
    // The song lock is not held from here on: file I/O may take long.
    SafeFileWriter writer(path);
    if (!writer.Create())
        return VDL_CANNOT_OPEN;
    if (!writer.Write(bytes.data(), bytes.size()) || !writer.Commit())
        return VDL_WRITE_FAILED;
    return VDL_OK;
}

int VDLFileIO::Check(std::span<const uint8_t> bytes) { return Reader(bytes).Check(); }

int VDLFileIO::LoadFromMemory(std::span<const uint8_t> bytes, VDLFile& song)
{
    Reader reader(bytes);
    const int checked = reader.Check();
    if (checked != VDL_OK)
        return checked;
    // Loading a checked file can only fail for lack of memory. The song is then
    // partly replaced and cannot be restored, so it becomes a new song.
    try {
        reader.Apply(song);
        return VDL_OK;
    } catch (const std::bad_alloc&) {
        song.NewSong(song.DefaultModule());
        return VDL_DAMAGED;
    }
}

int VDLFileIO::Load(const std::string& path, VDLFile& song)
{
    std::vector<uint8_t> bytes;
    if (FileBytes::ReadAll(path, bytes) != FileBytes::ReadResult::Ok)
        return VDL_CANNOT_OPEN;
    return LoadFromMemory(bytes, song);
}
