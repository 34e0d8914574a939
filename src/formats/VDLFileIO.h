#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class VDLFile;

// Result codes of the song file reader and writer. Every nonzero code is a failure.
enum VDLFileResult : int {
    VDL_OK = 0,
    VDL_CANNOT_OPEN = 2,      // Save: the file cannot be created; Load: it cannot be opened or read
    VDL_BAD_HEADER = 4,       // shorter than the 768-byte header, or the magic is not "VRDL0101"
    VDL_WRITE_FAILED = 6,     // a write, the flush or the final rename failed; the old file is unchanged
    VDL_TOO_MANY_TRACKS = 8,  // trackCount of 64 or more
    VDL_BAD_OFFSET_TABLE = 9, // the track offset table is cut off
    VDL_DAMAGED = 10,         // a record, length, count, offset or field value does not fit the file
};

// The native song file (".VDL"): the 768-byte song header, the track offset
// table, one record per track (128-byte header and the event records) and the
// conductor block, all little-endian.
class VDLFileIO {
public:
    static constexpr uint32_t ConductorEntrySize = 80;
    // The largest resolution a song file may hold: a Standard MIDI File division
    // keeps its top bit for SMPTE time.
    static constexpr uint16_t MaxResolution = 0x7FFF;

    // Write the song to path through a temporary file that replaces the target
    // only when everything was written and synced. Updates the in-memory
    // recordSize of each track header and the header's conductorOffset to the
    // values stored in the file.
    static int Save(const std::string& path, VDLFile& song);
    // The exact bytes that Save writes (with the same in-memory updates). The
    // song lock is let go for a moment every few thousand events, so only the
    // thread that edits the song may call this (and Save) while others read it.
    static std::vector<uint8_t> ToBytes(VDLFile& song);
    // The same bytes, for the thread that edits the song (the only one that
    // changes its events): they are read without holding the song lock, so the
    // engine's timer never waits for a big song to be copied.
    static std::vector<uint8_t> ToBytesFromEditingThread(VDLFile& song);

    // Read a song file into song. The whole file is checked before song is
    // touched, so on any failure the song is left exactly as it was.
    static int Load(const std::string& path, VDLFile& song);
    static int LoadFromMemory(std::span<const uint8_t> bytes, VDLFile& song);
    // The result Load would give for these bytes, without loading them.
    static int Check(std::span<const uint8_t> bytes);
};
