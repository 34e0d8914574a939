/*
 * Converts typed text to ticks, either as a plain count or, after a leading '*', as a sum of note
 * lengths scaled by the resolution. Both forms work in 64 bits and compare with Limit as they go.
 */
#include "model/ParseLength.h"

#include <cstdint>

namespace {
constexpr int64_t Limit = INT32_MAX;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

int64_t ParseLength(std::string_view text, int32_t resolution)
{
    if (text.empty())
        return -1;
    if (text.front() != '*') {
        int64_t ticks = 0;
        size_t i = 0;
        while (i < text.size() && text[i] == ' ')
            ++i;
        // Remembering where the digits start lets the final test reject text made only of spaces.
        const size_t first = i;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            ticks = ticks * 10 + (text[i] - '0');
            if (ticks > Limit)
                return -1;
        }
        while (i < text.size() && text[i] == ' ')
            ++i;
        return i == first || i != text.size() ? -1 : ticks;
    }
    int64_t total = 0;
    int64_t last = 0;
    for (size_t i = 1; i < text.size();) {
        if (IsDigit(text[i])) {
            int64_t n = 0;
            for (; i < text.size() && IsDigit(text[i]); ++i)
                n = n * 10 + (text[i] - '0') > Limit ? Limit : n * 10 + (text[i] - '0');
            last = n == 0 ? 0 : int64_t(resolution) * 4 / n;
            total += last;
        } else {
            if (text[i] == '.') {
                // Halving last itself makes dots accumulate: at resolution 480, "*4.." gives 480 +
                // 240 + 120 = 840.
                last /= 2;
                total += last;
            }
            ++i;
        }
        if (total > Limit)
            return -1;
    }
    return total;
}
