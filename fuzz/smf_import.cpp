// Standard MIDI File import from memory. Whatever the import accepts must be a
// song the native writer and reader agree on.
#include "FuzzSongs.h"
#include "FuzzSupport.h"
#include "formats/TImportSMF.h"
#include "formats/VDLFileIO.h"
#include "model/VDLFile.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VDLFile& song = FuzzSongs::Fresh(0);
    TImportSMF importer(song);
    if (!importer.ImportBuffer(std::span<const uint8_t>(data, size)))
        return 0;

    // Work stays linear in the input: at most one event per input byte and pass.
    const TImportSMF::Statistics& stats = importer.Stats();
    FUZZ_CHECK(stats.eventsCreated <= (size + 1) * TImportSMF::Format0Passes);

    std::vector<uint8_t> saved = VDLFileIO::ToBytes(song);
    VDLFile& again = FuzzSongs::Reused(1);
    FUZZ_CHECK(VDLFileIO::LoadFromMemory(saved, again) == VDL_OK);
    FUZZ_CHECK(VDLFileIO::ToBytes(again) == saved);
    return 0;
}
