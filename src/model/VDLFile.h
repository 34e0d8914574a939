#pragma once
#include <vector>
#include "base/CriticalSection.h"
#include "model/TimeSignatureList.h"
#include "model/UndoObject.h"
#include "model/VDLHeaderU.h"
#include "model/VDLTrack.h"
#include <array>
#include <cstdint>
#include <memory>

// The in-memory song: 64 track slots, the song header and the conductor. Its
// CriticalSection base is the song lock (re-entrant) that guards every track's
// event list. The object lives as long as the application; it is reset and
// reloaded in place, never replaced.
// Told when the song's tracks move: after InsertTrack or DeleteTrack changed
// the track numbers, and after NewSong reset the song (which every load starts
// with). Called on the thread that made the change, after the song lock is
// released, so a listener may stop the engine.
class TrackLayoutListener {
public:
    virtual ~TrackLayoutListener() = default;
    virtual void TrackInserted(int32_t index) = 0;
    virtual void TrackDeleted(int32_t index) = 0;
    virtual void SongReset() = 0;
};

class VDLFile : public UndoObject, public CriticalSection {
public:
    static constexpr int32_t SlotCount = 64;
    static constexpr int32_t MaxTrackCount = 63;
    static constexpr uint8_t FallbackDefaultModule = 35;
    static constexpr uint16_t NewSongResolution = 480;
    static constexpr uint16_t NewSongTrackCount = 18;

    std::array<VDLTrack, SlotCount> tracks;
    VDLHeaderU header;
    TimeSignatureList conductor;

    // An empty song (every slot an empty list, header zero, conductor empty);
    // call NewSong for a usable one.
    VDLFile();
    VDLFile(const VDLFile&) = delete;
    VDLFile& operator=(const VDLFile&) = delete;
    ~VDLFile() override;

    // The deep copy of the whole song (all 64 tracks, header, conductor).
    std::unique_ptr<UndoObject> Clone() const override;
    int32_t TypeId() const override { return UndoTypeId::VDLFile; }
    std::unique_ptr<VDLFile> Copy() const;
    // Put a copy of other's 64 tracks (headers and events), header and conductor into this song.
    void RestoreFrom(const VDLFile& other);

    // The module number that ClearTrack writes (the settings' DefaultModule).
    uint8_t DefaultModule() const { return defaultModule; }
    void SetDefaultModule(uint8_t module) { defaultModule = module; }

    // Reset to the defaults of a new song; defaultModule becomes the module of every track.
    void NewSong(uint8_t defaultModule = FallbackDefaultModule);
    // Empty slot's list, one EVENT_END at 0, header reset (bytes 16-63 255, then
    // the fields of a cleared track, module = DefaultModule()).
    void ClearTrack(int32_t slot);
    // Nothing when trackCount is above 62 or index is outside 0..trackCount.
    void InsertTrack(int32_t index);
    // Nothing when index is outside 0..trackCount-1.
    void DeleteTrack(int32_t index);
    // Store the resolution; with rescale, every event time (and the gate of
    // notes and rests) of the tracks in use is scaled with rounding and each list
    // normalized. A new resolution of 0 is ignored; an old one of 0 cannot be
    // rescaled from, so only the value is stored.
    void ChangeResolution(uint16_t newResolution, bool rescale);

    int32_t TrackCount() const { return header.trackCount; }
    uint16_t Resolution() const { return header.resolution; }
    VDLTrack& Track(int32_t slot) { return tracks.at(static_cast<size_t>(slot)); }
    const VDLTrack& Track(int32_t slot) const { return tracks.at(static_cast<size_t>(slot)); }
    EventList& Events(int32_t slot) { return Track(slot).events; }
    const EventList& Events(int32_t slot) const { return Track(slot).events; }

    // Listeners are not copied with the song; each removes itself before it goes.
    void AddLayoutListener(TrackLayoutListener* listener);
    void RemoveLayoutListener(TrackLayoutListener* listener);

private:
    void ResetSong(uint8_t module);
    template <typename Call>
    void TellLayout(Call call);

    uint8_t defaultModule = FallbackDefaultModule;
    std::vector<TrackLayoutListener*> layoutListeners;
};
