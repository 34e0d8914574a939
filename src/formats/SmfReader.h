#pragma once
#include <cstddef>
#include <cstdint>

// A cursor over one part of a Standard MIDI File buffer (a chunk, or the whole
// file). Every read is checked against the end of that part: a read that does
// not fit fails and leaves the cursor where it was.
class SmfReader {
public:
    // The file format caps variable-length quantities at four bytes (0x0FFFFFFF).
    static constexpr int MaxQuantityBytes = 4;

    SmfReader(const uint8_t* begin, const uint8_t* end) : begin(begin), at(begin), end(end) {}

    bool AtEnd() const { return at >= end; }
    size_t Remaining() const { return static_cast<size_t>(end - at); }
    size_t Offset() const { return static_cast<size_t>(at - begin); }
    const uint8_t* Here() const { return at; }

    bool ReadByte(uint8_t& value)
    {
        if (at >= end)
            return false;
        value = *at++;
        return true;
    }

    // 7 bits per byte, most significant first, bit 7 set on all but the last.
    // Fails when the quantity is cut off or runs longer than four bytes.
    bool ReadQuantity(uint32_t& value)
    {
        uint32_t result = 0;
        const uint8_t* p = at;
        for (int i = 0; i < MaxQuantityBytes; ++i) {
            if (p >= end)
                return false;
            const uint8_t byte = *p++;
            result = (result << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) {
                at = p;
                value = result;
                return true;
            }
        }
        return false;
    }

    bool Read16(uint16_t& value)
    {
        if (Remaining() < 2)
            return false;
        value = static_cast<uint16_t>((at[0] << 8) | at[1]);
        at += 2;
        return true;
    }

    bool Read32(uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        value = (uint32_t {at[0]} << 24) | (uint32_t {at[1]} << 16) | (uint32_t {at[2]} << 8) | uint32_t {at[3]};
        at += 4;
        return true;
    }

    // Hand out the next length bytes and move past them.
    bool Take(size_t length, const uint8_t*& bytes)
    {
        if (length > Remaining())
            return false;
        bytes = at;
        at += length;
        return true;
    }

    bool Skip(size_t length)
    {
        const uint8_t* ignored = nullptr;
        return Take(length, ignored);
    }

private:
    const uint8_t* begin;
    const uint8_t* at;
    const uint8_t* end;
};
