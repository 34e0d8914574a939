// Recomposer conversion end to end: the converter's output is copied by its
// reported length and goes through the MIDI import like any other file.
#include "FuzzSupport.h"
#include "formats/TImportSMF.h"
#include "model/VDLFile.h"
#include "rcpcv/rcpcv.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t handle = rcpcvConvertMemory(data, size);
    if (handle == 0) {
        FUZZ_CHECK(rcpcvGetSMF(0) == nullptr);
        return 0;
    }
    const unsigned char* smf = rcpcvGetSMF(handle);
    const uint32_t length = rcpcvGetSMFLength(handle);
    FUZZ_CHECK(smf != nullptr);
    std::vector<uint8_t> copy(smf, smf + length);
    FUZZ_CHECK(rcpcvDeleteObject(handle) == 1);
    FUZZ_CHECK(rcpcvGetSMF(handle) == nullptr);

    VDLFile song;
    song.NewSong();
    TImportSMF(song).ImportBuffer(copy);
    return 0;
}
