/*
 * Converts between an AutosaveInfo with its song bytes and the flat layout of an autosave.
 * Encoding works out the full header size first, so the write helpers only move one pointer
 * through a buffer that already has its final length. Decoding checks the marker and the info size
 * against the input, then lets a Cursor walk the info block alone. The song bytes are not
 * examined; the decoder reports only the offset at which they begin.
 */
#include "formats/AutosaveFile.h"
#include "model/LittleEndian.h"
#include <cstring>

namespace {
constexpr char Magic[] = "VRDLAUTO";
constexpr size_t MagicSize = 8;
// In order: pid, savedAt, untitled, declined and the two text lengths, 30 bytes in all. A 5-byte
// path and a 3-byte title make an info block of 38.
constexpr size_t FixedInfoSize = 8 + 8 + 1 + 1 + 4 + 4;

uint8_t* Write64(uint8_t* p, int64_t value)
{
    const auto v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        *p++ = static_cast<uint8_t>(v >> (8 * i));
    return p;
}

uint8_t* WriteText(uint8_t* p, const std::string& text)
{
    LittleEndian::Write32(p, static_cast<uint32_t>(text.size()));
    if (!text.empty())
        std::memcpy(p + 4, text.data(), text.size());
    return p + 4 + text.size();
}

int64_t Read64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

// Reads fields in order and never past `end`.
class Cursor {
public:
    Cursor(const uint8_t* at, const uint8_t* end) : at(at), end(end) {}
    bool Has(size_t n) const { return static_cast<size_t>(end - at) >= n; }
    // Checks nothing itself: the caller must have asked Has, or know that the bytes are there.
    const uint8_t* Take(size_t n)
    {
        const uint8_t* p = at;
        at += n;
        return p;
    }
    bool Text(std::string& out)
    {
        if (!Has(4))
            return false;
        const uint32_t length = LittleEndian::Read32(Take(4));
        if (!Has(length))
            return false;
        const uint8_t* p = Take(length);
        out.assign(reinterpret_cast<const char*>(p), length);
        return true;
    }

private:
    const uint8_t* at;
    const uint8_t* end;
};
} // namespace

namespace AutosaveFile {
std::vector<uint8_t> EncodeHeader(const AutosaveInfo& info)
{
    const size_t infoSize = FixedInfoSize + info.path.size() + info.title.size();
    std::vector<uint8_t> out(MagicSize + 4 + infoSize);
    uint8_t* p = out.data();
    std::memcpy(p, Magic, MagicSize);
    p += MagicSize;
    LittleEndian::Write32(p, static_cast<uint32_t>(infoSize));
    p = Write64(p + 4, info.pid);
    p = Write64(p, info.savedAt);
    *p++ = info.untitled ? 1 : 0;
    *p++ = info.declined;
    p = WriteText(p, info.path);
    WriteText(p, info.title);
    return out;
}

std::vector<uint8_t> Encode(const AutosaveInfo& info, std::span<const uint8_t> song)
{
    std::vector<uint8_t> out = EncodeHeader(info);
    out.insert(out.end(), song.begin(), song.end());
    return out;
}

std::optional<Decoded> Decode(std::span<const uint8_t> bytes)
{
    if (bytes.size() < MagicSize + 4 || std::memcmp(bytes.data(), Magic, MagicSize) != 0)
        return std::nullopt;
    const uint32_t infoSize = LittleEndian::Read32(bytes.data() + MagicSize);
    const size_t infoStart = MagicSize + 4;
    // The size test above keeps the subtraction from wrapping. The lower bound covers the four
    // unchecked Takes below, which use 18 of the 30 bytes.
    if (infoSize < FixedInfoSize || infoSize > bytes.size() - infoStart)
        return std::nullopt;
    Cursor cursor(bytes.data() + infoStart, bytes.data() + infoStart + infoSize);
    Decoded decoded;
    AutosaveInfo& info = decoded.info;
    info.pid = Read64(cursor.Take(8));
    info.savedAt = Read64(cursor.Take(8));
    info.untitled = *cursor.Take(1) != 0;
    info.declined = *cursor.Take(1);
    if (!cursor.Text(info.path) || !cursor.Text(info.title))
        return std::nullopt;
    // Taken from the stored size, not from where the cursor stopped, so spare bytes after the
    // title are skipped.
    decoded.songOffset = infoStart + infoSize;
    return decoded;
}
} // namespace AutosaveFile
