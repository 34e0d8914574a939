#pragma once
// Expands a Recomposer exclusive template into a complete SysEx message.
//
// Template bytes: 00-7F literal; 80 = [gt] value; 81 = [ve] value; 82 = channel;
// 83 = start the checksum sum; 84 = write the Roland checksum; F7 = end of message.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rcpcv {

class SysExTemplate {
public:
    enum class Result { Ok, Empty, Invalid };

    // out receives F0 ... F7. Invalid when the template has a code 85-F6/F8-FF or a
    // substituted value does not fit in 7 bits; Empty when it holds no data byte.
    static Result Expand(
        const uint8_t* tpl, std::size_t size, unsigned gt, unsigned ve, unsigned channel, std::vector<uint8_t>& out);
};

} // namespace rcpcv
