#pragma once
#include "formats/SmfMessage.h"
#include <cstdint>

class VDLFile;
class SmfTrackBuilder;
class SmfMeasureCounter;
struct SmfPassFilter;

// Meta events into the song, as far as the pass takes them: texts become the
// song's title and copyright, the track's name, or text and lyric events;
// tempo becomes CC_TEMPO events; time signatures, keys and markers of a
// conductor pass become conductor entries; a port prefix sets the port of the
// channel messages that follow. Other meta events are ignored.
class SmfMetaHandler {
public:
    static constexpr int MaxPort = 3; // only the four output ports exist

    // The first title and copyright of the whole import go to the song; the
    // flags say they have been taken and live as long as the import.
    struct SongTexts {
        bool titleTaken = false;
        bool copyrightTaken = false;
    };

    // measures: the counter of a conductor pass, already at the message's time.
    SmfMetaHandler(VDLFile& song, SongTexts& texts, const SmfPassFilter& filter, SmfTrackBuilder& track,
        SmfMeasureCounter& measures);

    void Handle(const SmfMessage& message);

private:
    void Text(const SmfMessage& message);
    void Marker(const SmfMessage& message);
    void Tempo(const SmfMessage& message);
    void Meter(const SmfMessage& message);
    void Key(const SmfMessage& message);
    void TextEvent(uint8_t kind, const SmfMessage& message);

    VDLFile& song;
    SongTexts& texts;
    const SmfPassFilter& filter;
    SmfTrackBuilder& track;
    SmfMeasureCounter& measures;
};
