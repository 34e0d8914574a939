/*
 * Derives the coarser units from one nanosecond reading by truncation: 1999999 ns gives 1999 us
 * and 1 ms.
 */
#include "base/Clock.h"
#include <time.h>

namespace Clock {
uint64_t NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}
uint64_t NowUs() { return NowNs() / 1000; }
uint32_t NowMs() { return static_cast<uint32_t>(NowNs() / 1000000); }
} // namespace Clock
