// Native song file load from memory. A rejected file leaves the song as it
// was; an accepted one saves to bytes that load again to the same bytes, and
// plays (rendered into a MIDI file, as the export does) into a file that the
// MIDI import accepts.
#include "FuzzSupport.h"
#include "formats/SMFExport.h"
#include "formats/TImportSMF.h"
#include "formats/VDLFileIO.h"
#include "model/VDLFile.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    VDLFile song;
    song.NewSong();
    const std::vector<uint8_t> before = VDLFileIO::ToBytes(song);
    const int checked = VDLFileIO::Check(bytes);
    const int result = VDLFileIO::LoadFromMemory(bytes, song);
    FUZZ_CHECK(result == checked);
    if (result != VDL_OK) {
        FUZZ_CHECK(VDLFileIO::ToBytes(song) == before);
        return 0;
    }
    const std::vector<uint8_t> saved = VDLFileIO::ToBytes(song);
    VDLFile again;
    again.NewSong();
    FUZZ_CHECK(VDLFileIO::LoadFromMemory(saved, again) == VDL_OK);
    FUZZ_CHECK(VDLFileIO::ToBytes(again) == saved);

    // A song file may hold no track at all; its export then has no track chunk,
    // which the import refuses like any MIDI file without one.
    const std::vector<uint8_t> smf = ExportSMF(song);
    VDLFile imported;
    imported.NewSong();
    const bool accepted = TImportSMF(imported).ImportBuffer(smf);
    FUZZ_CHECK(accepted || song.TrackCount() == 0);
    return 0;
}
