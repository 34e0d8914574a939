/*
 * Converts text between CP932 and UTF-8 with iconv and measures CP932 text for fixed-size fields.
 * Pure ASCII is returned as it is. Other text goes to the calling thread's converter, which stops
 * at the first bad sequence; the caller then adds a replacement, steps over the damage and
 * converts the rest.
 */
#include "base/TextCodec.h"
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {
// One converter per direction and thread: iconv_t is not thread-safe and
// opening one per call costs more than the conversion of a short text.
class Converter {
public:
    Converter(const char* to, const char* from) : cd(iconv_open(to, from))
    {
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd); }
    // Converts [in, in+len); returns false on an invalid or incomplete sequence,
    // leaving `consumed` at the bad byte.
    bool Convert(const char* in, size_t len, std::string& out, size_t& consumed)
    {
        // Puts the converter back in its initial state, since an earlier call may have stopped in
        // the middle of a text.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        size_t left = len;
        char buffer[1024];
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            size_t r = iconv(cd, &src, &left, &dst, &room);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            // E2BIG only means that the buffer is full: its content is already appended and the
            // loop goes on with the remaining input.
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                consumed = static_cast<size_t>(src - in);
                return false;
            }
        }
        char* dst = buffer;
        size_t room = sizeof buffer;
        iconv(cd, nullptr, nullptr, &dst, &room);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        consumed = len;
        return true;
    }

private:
    iconv_t cd;
};

Converter& Decoder()
{
    thread_local Converter c("UTF-8", "CP932");
    return c;
}
Converter& Encoder()
{
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

// A stray continuation byte (0x80 to 0xBF) counts as one, so the caller always moves forward.
size_t Utf8SequenceLength(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 1;
}

bool Plain(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}
} // namespace

namespace TextCodec {
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

size_t FitLength(std::string_view bytes, size_t maxBytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        // For the bytes 41 82 A0 and a limit of 2 the result is 1, because the pair would end at
        // 3. A lead byte with nothing after it counts as a single byte.
        size_t width = IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        if (i + width > maxBytes)
            break;
        i += width;
    }
    return i;
}

std::string Cp932ToUtf8(std::string_view bytes)
{
    if (Plain(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t consumed = 0;
        if (Decoder().Convert(bytes.data() + pos, bytes.size() - pos, out, consumed))
            break;
        pos += consumed;
        out += "\xEF\xBF\xBD";
        ++pos;
    }
    return out;
}

std::string Utf8ToCp932(std::string_view utf8)
{
    if (Plain(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t consumed = 0;
        if (Encoder().Convert(utf8.data() + pos, utf8.size() - pos, out, consumed))
            break;
        pos += consumed;
        out += '?';
        // The clamp matters for a sequence cut off at the end: E3 81 announces three bytes but
        // only two are left.
        pos += std::min(Utf8SequenceLength(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
    }
    return out;
}
} // namespace TextCodec
