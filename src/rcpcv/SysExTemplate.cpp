/*
 * Builds one SysEx message from template bytes in a single pass, keeping a running sum for the
 * checksum code. Unless the result is Ok, out is left empty, so a partial message cannot be sent.
 */
#include "rcpcv/SysExTemplate.h"

namespace rcpcv {

SysExTemplate::Result SysExTemplate::Expand(
    const uint8_t* tpl, std::size_t size, unsigned gt, unsigned ve, unsigned channel, std::vector<uint8_t>& out)
{
    out.clear();
    out.push_back(0xF0);
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const uint8_t b = tpl[i];
        // The end mark is optional: a template without it ends at size.
        if (b == 0xF7)
            break;
        unsigned value;
        if (b < 0x80) {
            value = b;
        } else if (b == 0x80) {
            value = gt;
        } else if (b == 0x81) {
            value = ve;
        } else if (b == 0x82) {
            value = channel;
        } else if (b == 0x83) {
            sum = 0;
            continue;
        } else if (b == 0x84) {
            // Always masked: without it a sum that is a multiple of 128 would give 0x80.
            value = (0x80 - (sum & 0x7F)) & 0x7F;
        } else {
            out.clear();
            return Result::Invalid;
        }
        // Catches substituted values, such as a gt of 200, that would otherwise put a status byte
        // inside the message.
        if (value > 0x7F) {
            out.clear();
            return Result::Invalid;
        }
        out.push_back(static_cast<uint8_t>(value));
        sum += value;
    }
    if (out.size() == 1) {
        out.clear();
        return Result::Empty;
    }
    out.push_back(0xF7);
    return Result::Ok;
}

} // namespace rcpcv
