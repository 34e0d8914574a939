// Recomposer conversion end to end: the converter's output is copied by its
// reported length and goes through the MIDI import like any other file.
//
// The conversion runs first with work limits far below the library's (which
// let real songs expand their loops for millions of records): an input whose
// loops would expand further stops there, on the converter's own
// limit-reached path, instead of spending seconds per input. On a sample of
// the inputs the conversion also goes through the C entry points, which must
// give the same bytes.
#include "FuzzSongs.h"
#include "FuzzSupport.h"
#include "formats/TImportSMF.h"
#include "model/VDLFile.h"
#include "rcpcv/RcpConverter.h"
#include "rcpcv/rcpcv.h"
#include <string>
#include <vector>

namespace {
// The C entry points wrap the same converter, so comparing them costs a second
// conversion: they are compared on one input in four, chosen by the input's
// bytes so that a replay checks the same inputs.
bool ChecksEntryPoints(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size && i < 64; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    hash = (hash ^ static_cast<uint32_t>(size)) * 16777619u;
    return (hash >> 7 & 3) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool entryPoints = ChecksEntryPoints(data, size);
    rcpcv::ConvertOptions options;
    options.limits.records = 20'000;
    options.limits.events = 20'000;
    options.limits.bytes = 512 * 1024;
    options.limits.conductorEvents = 10'000;
    const rcpcv::ConvertResult limited = rcpcv::RcpConverter::Convert(data, size, options);
    if (!limited.ok) {
        // A file the converter refuses outright is refused by the entry point too.
        if (entryPoints && limited.error.rfind("conversion limit", 0) != 0) {
            FUZZ_CHECK(rcpcvConvertMemory(data, size) == 0);
            FUZZ_CHECK(rcpcvGetSMF(0) == nullptr);
        }
        return 0;
    }

    if (!entryPoints) {
        TImportSMF(FuzzSongs::Fresh(0)).ImportBuffer(limited.smf);
        return 0;
    }
    const uint32_t handle = rcpcvConvertMemory(data, size);
    FUZZ_CHECK(handle != 0);
    const unsigned char* smf = rcpcvGetSMF(handle);
    const uint32_t length = rcpcvGetSMFLength(handle);
    FUZZ_CHECK(smf != nullptr);
    std::vector<uint8_t> copy(smf, smf + length);
    FUZZ_CHECK(copy == limited.smf);
    FUZZ_CHECK(rcpcvDeleteObject(handle) == 1);
    FUZZ_CHECK(rcpcvGetSMF(handle) == nullptr);
    FUZZ_CHECK(rcpcvGetSMF(0) == nullptr);

    TImportSMF(FuzzSongs::Fresh(0)).ImportBuffer(copy);
    return 0;
}
