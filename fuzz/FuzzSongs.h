#pragma once
// Songs for the fuzz targets that import or load. Each input needs a new song,
// as the application resets its song before it opens a file; building the 64
// tracks of a new song event by event cost more than the import itself, so
// the new song is made once and each input starts from a load of its saved
// bytes (they hold everything a new song is).
#include "FuzzSupport.h"
#include "formats/VDLFileIO.h"
#include "model/VDLFile.h"
#include <vector>

class FuzzSongs {
public:
    // Song `which` (0 or 1) reset to a new song.
    static VDLFile& Fresh(int which)
    {
        FuzzSongs& songs = Instance();
        VDLFile& song = which ? songs.second : songs.first;
        FUZZ_CHECK(VDLFileIO::LoadFromMemory(songs.blank, song) == VDL_OK);
        return song;
    }
    // Song `which` as it is, for a load (which replaces the header, the
    // conductor and every track).
    static VDLFile& Reused(int which)
    {
        FuzzSongs& songs = Instance();
        return which ? songs.second : songs.first;
    }

private:
    FuzzSongs()
    {
        first.NewSong();
        second.NewSong();
        blank = VDLFileIO::ToBytes(first);
    }
    static FuzzSongs& Instance()
    {
        static FuzzSongs songs;
        return songs;
    }
    // Kept for the whole run.
    VDLFile& first = *new VDLFile;
    VDLFile& second = *new VDLFile;
    std::vector<uint8_t> blank;
};
