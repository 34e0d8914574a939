#pragma once
// Limits on the work one conversion may do, so that no file can make the converter
// run or grow without end (endless loop structures, loop bombs, huge step values).

#include <cstdint>

namespace rcpcv {

struct ConversionBudget {
    int64_t records = 8'000'000;                   // record visits while flattening all tracks
    int64_t events = 4'000'000;                    // events written into the SMF (real songs stay far below)
    int64_t bytes = 32LL * 1024 * 1024;            // SMF size
    int64_t conductorEvents = 2'000'000;           // tempo/key changes, glide steps included
    static constexpr int64_t MaxTick = 0x0FFFFFFF; // absolute tick limit (28-bit delta range)
    bool exceeded = false;

    bool Spend(int64_t eventCount, int64_t byteCount)
    {
        events -= eventCount;
        bytes -= byteCount;
        if (events < 0 || bytes < 0)
            exceeded = true;
        return !exceeded;
    }

    bool SpendConductor()
    {
        if (--conductorEvents < 0)
            exceeded = true;
        return !exceeded;
    }
};

} // namespace rcpcv
