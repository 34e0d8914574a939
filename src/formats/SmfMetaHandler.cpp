#include "formats/SmfMetaHandler.h"
#include "formats/SmfMeasureCounter.h"
#include "formats/SmfPassFilter.h"
#include "formats/SmfTrackBuilder.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

std::string_view TextOf(const SmfMessage& message)
{
    return std::string_view(reinterpret_cast<const char*>(message.payload), message.length);
}

// The entry in force at the current measure, to be changed and stored there.
TimeSignature EntryHere(const TimeSignatureList& conductor, uint32_t measure)
{
    TimeSignature entry = conductor.Find(measure);
    entry.measure = static_cast<uint16_t>(measure);
    return entry;
}

} // namespace

SmfMetaHandler::SmfMetaHandler(
    VDLFile& song, SongTexts& texts, const SmfPassFilter& filter, SmfTrackBuilder& track, SmfMeasureCounter& measures)
    : song(song), texts(texts), filter(filter), track(track), measures(measures)
{}

void SmfMetaHandler::Handle(const SmfMessage& message)
{
    switch (message.first) {
    case 0x01: // text
    case 0x03: // sequence or track name
        if (filter.text)
            Text(message);
        break;
    case 0x02: // copyright: the first one of the import, later ones are ignored
        if (filter.text && !texts.copyrightTaken) {
            texts.copyrightTaken = true;
            song.header.SetCopyright(TextOf(message));
        }
        break;
    case 0x04: // instrument name
        if (filter.text)
            TextEvent(EVENT_TEXT, message);
        break;
    case 0x05: // lyric
        if (filter.text)
            TextEvent(EVENT_LYRIC, message);
        break;
    case 0x06:
        if (filter.conductor)
            Marker(message);
        else if (filter.text)
            TextEvent(EVENT_TEXT, message);
        break;
    case 0x21: // port prefix; other numbers than the four ports are ignored
        if (filter.portPrefix && message.length >= 1 && message.payload[0] <= MaxPort)
            track.UsePort(message.payload[0]);
        break;
    case 0x51:
        if (filter.conductor)
            Tempo(message);
        break;
    case 0x58:
        if (filter.conductor)
            Meter(message);
        break;
    case 0x59:
        if (filter.conductor)
            Key(message);
        break;
    default:
        break;
    }
}

// The first text of the import is the song's title, then the first one of a
// track its name while that is empty, and any further one a text event.
void SmfMetaHandler::Text(const SmfMessage& message)
{
    VDLTrack& target = track.Track();
    if (!texts.titleTaken) {
        texts.titleTaken = true;
        song.header.SetTitle(TextOf(message));
    } else if (target.name[0] == '\0') {
        target.SetName(TextOf(message));
    } else {
        TextEvent(EVENT_TEXT, message);
    }
}

// A text block: the bytes and a terminating NUL.
void SmfMetaHandler::TextEvent(uint8_t kind, const SmfMessage& message)
{
    Event* event = track.Add(kind, 0, 0, 0);
    event->AllocateData(static_cast<int32_t>(message.length) + 1);
    if (message.length)
        std::memcpy(event->data.get(), message.payload, message.length);
}

void SmfMetaHandler::Marker(const SmfMessage& message)
{
    TimeSignature entry = EntryHere(song.conductor, measures.Measure());
    entry.SetMark(TextOf(message));
    song.conductor.Set(entry);
}

void SmfMetaHandler::Tempo(const SmfMessage& message)
{
    if (message.length < 3)
        return;
    const uint8_t* p = message.payload;
    const uint32_t microseconds = (uint32_t {p[0]} << 16) | (uint32_t {p[1]} << 8) | p[2];
    // A tempo of 0 has no beats per minute; values above the 16-bit field keep
    // the fastest tempo it can hold.
    if (microseconds == 0)
        return;
    const uint32_t bpm = std::min<uint32_t>(60000000u / microseconds, 0xFFFF);
    track.Add(EVENT_CC, CC_TEMPO, 0, static_cast<uint16_t>(bpm));
}

void SmfMetaHandler::Meter(const SmfMessage& message)
{
    // Denominators 1/1 to 1/64; a larger power gives no usable measure.
    if (message.length < 2 || message.payload[1] > 6)
        return;
    TimeSignature entry = EntryHere(song.conductor, measures.Measure());
    entry.numerator = message.payload[0] == 0 ? 4 : message.payload[0];
    entry.denominator = static_cast<uint8_t>(1u << message.payload[1]);
    song.conductor.Set(entry);
    measures.Refresh();
}

// Sharps 0-7, or 8 + the number of flats, plus 16 in minor.
void SmfMetaHandler::Key(const SmfMessage& message)
{
    if (message.length < 2)
        return;
    const int sharps = static_cast<int8_t>(message.payload[0]);
    if (sharps < -7 || sharps > 7)
        return;
    TimeSignature entry = EntryHere(song.conductor, measures.Measure());
    entry.key = static_cast<uint8_t>((sharps >= 0 ? sharps : 8 - sharps) + (message.payload[1] ? 16 : 0));
    song.conductor.Set(entry);
}
