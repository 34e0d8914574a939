#pragma once
#include "formats/SmfMetaHandler.h"
#include "base/TranslatableText.h"
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

class VDLFile;
class VDLTrack;
class Event;
struct SmfPassFilter;

// Standard MIDI File import (format 0 and 1, also inside a RIFF MIDI wrapper)
// into a song that the caller has reset with NewSong. Messages become events,
// tempo becomes CC_TEMPO on track 0, and time signatures, keys and markers
// become conductor entries. Format 0 files are split by channel into the
// sixteen channel tracks of the default layout.
//
// Damaged data inside a track chunk (a message, length or quantity that runs
// past the chunk, a data byte without a status, an undefined status byte) ends
// that track where the damage starts; the import goes on with the next chunk.
// Work and memory stay proportional to the input size.
class TImportSMF {
public:
    // The texts of the progress window the front ends show around an import.
    static constexpr const char* ProgressTitle = QT_TRANSLATE_NOOP("Messages", "SMFインポート");
    static constexpr const char* ProgressText = QT_TRANSLATE_NOOP("Messages", "変換中...");

    static constexpr int MaxTracks = 63;     // track 0 and tracks 1-62
    static constexpr int Format0Passes = 18; // conductor, system, 16 channels
    static constexpr int SoundingNoteSlots = 128;
    static constexpr size_t HeaderSearchLength = 256;
    // Event times saturate here, so time + gate can never wrap.
    static constexpr uint32_t MaxTime = 0x7FFFFFFF;

    // Called with 0-99 as the import proceeds (only when the value changes).
    using ProgressCallback = std::function<void(int percent)>;

    // Counters of the work done, for the tests that keep it linear in the input.
    struct Statistics {
        uint64_t passes = 0;
        uint64_t messages = 0; // messages decoded (a format 0 track once for all its passes)
        uint64_t eventsCreated = 0;
        uint64_t measureSteps = 0;  // iterations of the measure walk
        uint64_t skippedChunks = 0; // chunks that are not "MTrk"
        uint64_t damagedTracks = 0; // tracks ended early by damaged data
    };

    explicit TImportSMF(VDLFile& song);

    void SetProgressCallback(ProgressCallback callback) { progress = std::move(callback); }
    // The import stops with failure soon after *cancel becomes true.
    void SetCancelFlag(const std::atomic<bool>* cancel) { cancelFlag = cancel; }

    // Read the whole file, then import it from memory.
    bool ImportFile(const std::string& path);
    // True only when the data was accepted and the import was not cancelled.
    // On failure the song may hold partly imported tracks; the caller resets it.
    bool ImportBuffer(std::span<const uint8_t> bytes);

    const Statistics& Stats() const { return stats; }
    bool Cancelled() const { return cancelled; }

private:
    bool Import(std::span<const uint8_t> bytes);
    // The one track chunk of a format 0 file, decoded once, in its 18 passes.
    bool ImportFormat0(const uint8_t* begin, const uint8_t* end);
    // Chunk `index` of a format 1 file (chunk 0 also gives the conductor track).
    bool ImportFormat1(const uint8_t* begin, const uint8_t* end, int index, int chunks);
    // One pass over a track's messages into a track; false only when cancelled.
    template <class Source>
    bool RunPass(Source messages, const SmfPassFilter& filter, int trackIndex, size_t reserve);
    void ResetTrack(VDLTrack& track);
    void MakeRhythm(VDLTrack& track);
    void Report(int percent);
    bool CancelRequested();

    VDLFile& song;
    ProgressCallback progress;
    const std::atomic<bool>* cancelFlag = nullptr;
    int lastReported = -1;
    bool cancelled = false;
    SmfMetaHandler::SongTexts texts;
    Statistics stats;
};
