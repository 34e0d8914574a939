#include "formats/TImportSMF.h"
#include "base/AutoLock.h"
#include "formats/FileBytes.h"
#include "formats/SmfChannelHandler.h"
#include "formats/SmfDecodedTrack.h"
#include "formats/SmfDecoder.h"
#include "formats/SmfExclusiveHandler.h"
#include "formats/SmfFileHeader.h"
#include "formats/SmfMeasureCounter.h"
#include "formats/SmfPassFilter.h"
#include "formats/SmfReader.h"
#include "formats/SmfTrackBuilder.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

static_assert(TImportSMF::MaxTime == SmfDecoder::MaxTime);
static_assert(TImportSMF::SoundingNoteSlots == SmfSoundingNotes::Slots);
static_assert(TImportSMF::HeaderSearchLength == SmfFileHeader::SearchLength);

namespace {

// A note takes about 6-8 bytes of a chunk (its on and off messages), a
// controller 3-4; a format 1 track is reserved one event per 4 bytes.
constexpr size_t ExpectedBytesPerEvent = 4;

// Pass 0 the conductor, pass 1 exclusives and texts, pass j >= 2 MIDI channel j - 2.
constexpr std::array<SmfPassFilter, TImportSMF::Format0Passes> Format0Filters()
{
    std::array<SmfPassFilter, TImportSMF::Format0Passes> filters;
    filters[0] = SmfPassFilter::For(SmfPassKind::Conductor);
    filters[1] = SmfPassFilter::For(SmfPassKind::System);
    for (int channel = 0; channel < 16; ++channel)
        filters[size_t(channel + 2)] = SmfPassFilter::For(SmfPassKind::Channel, channel);
    return filters;
}

// A pass straight over the chunk's bytes, decoding as it goes.
class ChunkSource {
public:
    ChunkSource(const uint8_t* begin, const uint8_t* end) : decoder(begin, end) {}
    void Next(SmfMessage& message) { decoder.Next(message); }
    uint64_t Decoded() const { return decoder.Messages(); }

private:
    SmfDecoder decoder;
};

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
    texts = SmfMetaHandler::SongTexts();
    stats = Statistics();

    SmfFileHeader header;
    if (!header.Read(bytes))
        return false;

    // The song lock is held for one step at a time (the header, one pass),
    // never across a progress report: the front end's window runs there.
    {
        AutoLock songLock(song);
        song.header.resolution = header.division;
        song.header.trackCount = static_cast<uint16_t>(std::min<int>(header.trackChunks + 1, MaxTracks));
        AutoLock conductorLock(song.conductor);
        song.conductor.Clear();
        TimeSignature setup;
        setup.SetMark("Setup");
        song.conductor.Set(setup);
    }

    // Walk the chunks. Chunks of other types are skipped, as readers of the
    // format must; the declared number of track chunks and the data both bound
    // the walk, and a track chunk that runs past the data ends with the data.
    SmfReader chunks(bytes.data() + header.tracksAt, bytes.data() + bytes.size());
    const int formatChunks = std::min<int>(header.trackChunks, MaxTracks - 1);
    const int chunksToRead = header.format == 0 ? std::min<int>(header.trackChunks, 1) : formatChunks;
    int chunkIndex = 0;
    int filled = 0; // tracks filled so far
    while (chunkIndex < chunksToRead && chunks.Remaining() >= 8) {
        const uint8_t* name = chunks.Here();
        chunks.Skip(4);
        uint32_t length = 0;
        chunks.Read32(length);
        const uint8_t* dataBegin = chunks.Here();
        const uint8_t* dataEnd = dataBegin + std::min<size_t>(length, chunks.Remaining());
        chunks.Skip(static_cast<size_t>(dataEnd - dataBegin));
        if (std::memcmp(name, "MTrk", 4) != 0) {
            ++stats.skippedChunks;
            continue;
        }
        if (header.format == 0) {
            if (!ImportFormat0(dataBegin, dataEnd))
                return false;
            filled = Format0Passes;
        } else {
            if (!ImportFormat1(dataBegin, dataEnd, chunkIndex, formatChunks))
                return false;
            filled = chunkIndex + 2;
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

bool TImportSMF::ImportFormat0(const uint8_t* begin, const uint8_t* end)
{
    static constexpr auto filters = Format0Filters();
    const SmfDecodedTrack decoded(begin, end, filters);
    stats.messages += decoded.Messages();
    for (int pass = 0; pass < Format0Passes; ++pass) {
        Report(pass * 99 / Format0Passes);
        const SmfDecodedTrack::Source messages = decoded.ForPass(size_t(pass));
        if (!RunPass(messages, filters[size_t(pass)], pass, messages.Count() + 1))
            return false;
    }
    AutoLock songLock(song);
    MakeRhythm(song.Track(11)); // MIDI channel 10
    return true;
}

bool TImportSMF::ImportFormat1(const uint8_t* begin, const uint8_t* end, int index, int chunks)
{
    Report(index * 99 / (chunks + 1));
    if (index == 0) {
        if (!RunPass(ChunkSource(begin, end), SmfPassFilter::For(SmfPassKind::Conductor), 0, 0))
            return false;
    }
    const int trackIndex = index + 1;
    if (!RunPass(ChunkSource(begin, end), SmfPassFilter::For(SmfPassKind::Normal), trackIndex,
            static_cast<size_t>(end - begin) / ExpectedBytesPerEvent))
        return false;
    AutoLock songLock(song);
    VDLTrack& track = song.Track(trackIndex);
    if (track.channel == 9)
        MakeRhythm(track);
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

void TImportSMF::MakeRhythm(VDLTrack& track)
{
    track.mode = TRACK_RHYTHM;
    track.drumBankMsb = 127;
    track.drumBankLsb = 0;
    track.drumProgram = 0;
}

template <class Source>
bool TImportSMF::RunPass(Source messages, const SmfPassFilter& passFilter, int trackIndex, size_t reserve)
{
    ++stats.passes;
    AutoLock songLock(song);
    VDLTrack& track = song.Track(trackIndex);
    ResetTrack(track);
    // The filter, the cancel flag and the message are locals, and the rare
    // messages go to their handlers as copies, so the path every channel
    // message takes keeps them in registers.
    const SmfPassFilter filter = passFilter;
    SmfTrackBuilder builder(track, reserve);
    SmfMeasureCounter measures(song.conductor, song.header.resolution);
    SmfMetaHandler meta(song, texts, passFilter, builder, measures);
    const std::atomic<bool>* const cancel = cancelFlag;
    if (cancel && CancelRequested())
        return false;

    SmfMessage message;
    for (;;) {
        messages.Next(message);
        if (cancel && CancelRequested()) [[unlikely]] {
            stats.messages += messages.Decoded();
            return false;
        }
        builder.SetTime(message.time);
        if (message.IsChannel()) [[likely]] {
            if (filter.TakesChannel(message.Channel()))
                SmfChannelHandler::Handle(builder, message);
        } else if (message.status == SmfMessage::End) {
            break;
        } else if (message.status == SmfMessage::Meta) {
            // Only the conductor needs to know the measure a message falls in.
            if (filter.conductor)
                measures.AdvanceTo(message.time);
            const SmfMessage copy = message;
            meta.Handle(copy);
        } else if (filter.exclusive) {
            const SmfMessage copy = message;
            SmfExclusiveHandler::Handle(builder, copy);
        }
    }

    stats.messages += messages.Decoded();
    if (message.damaged)
        ++stats.damagedTracks;
    builder.Finish(message.time);
    stats.eventsCreated += builder.EventsCreated();
    stats.measureSteps += measures.Steps();
    return true;
}
