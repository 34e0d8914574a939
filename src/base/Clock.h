#pragma once
#include <cstdint>

// Monotonic clocks (CLOCK_MONOTONIC): never jump with the wall clock.
namespace Clock {
// Milliseconds, wrapping at 2^32 like a system tick count.
uint32_t NowMs();
uint64_t NowUs();
uint64_t NowNs();
} // namespace Clock
