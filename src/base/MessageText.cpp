/*
 * Copies the pattern from left to right; inserted arguments go straight to the output and are not
 * scanned again.
 */
#include "base/MessageText.h"

std::string MessageText::Fill(std::string_view pattern, const std::vector<std::string>& arguments)
{
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t index = static_cast<size_t>(pattern[i + 1] - '1');
            // With one argument "%2" stays: the % is copied below, the digit on the next pass.
            if (index < arguments.size()) {
                out += arguments[index];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}
