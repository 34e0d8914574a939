/*
 * Turns song data into printable text: CP932 strings become UTF-8, optionally as JSON literals,
 * and bytes become uppercase hex without separators.
 */
#include "cli/CliOutput.h"
#include "base/TextCodec.h"
#include <cstdio>

namespace CliOutput {
std::string Utf8(std::string_view cp932) { return TextCodec::Cp932ToUtf8(cp932); }

std::string JsonString(std::string_view cp932)
{
    // Converted before escaping, because the second byte of a CP932 character can be 0x5C and
    // would be mistaken for a backslash.
    std::string text = Utf8(cp932);
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string Hex(const unsigned char* bytes, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // High nibble first: 0x4F gives "4F".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
} // namespace CliOutput
