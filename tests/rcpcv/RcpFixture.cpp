/*
 * Turns the text and plain fields of SongDef and TrackDef into a song image in either of two
 * layouts, chosen by the g36 flag. Song writes the Header and then appends one Track block after
 * another; Track encodes its record text through Records, which splits at commas and passes each
 * item to Hex. The functions share no state, so a test can also call one alone, for example to put
 * its own bytes behind a valid header.
 */
#include "RcpFixture.h"

#include <cstring>
#include <sstream>

namespace rcpcv_test {

Bytes Hex(const std::string& text)
{
    Bytes out;
    std::stringstream in(text);
    std::string b;
    // Each token is read as base 16 and cut to its low byte; std::stoul throws on a token that is
    // not a number.
    while (in >> b)
        out.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
    return out;
}

Bytes Records(const std::string& text, bool g36)
{
    Bytes out;
    std::stringstream all(text);
    std::string item;
    while (std::getline(all, item, ',')) {
        Bytes r = Hex(item);
        // Blank items, such as the one after a trailing comma, add no record.
        if (r.empty())
            continue;
        // Only a lone FD or FE is expanded. With g36, "FE" becomes FE FE FE 00 FE 00, otherwise
        // four FE bytes; "FE 00 00 00" stays as written.
        if (r.size() == 1 && (r[0] == 0xFD || r[0] == 0xFE)) {
            const uint8_t c = r[0];
            r = g36 ? Bytes {c, c, c, 0x00, c, 0x00} : Bytes {c, c, c, c};
        }
        // Every record must have the layout's full size, so short items are padded with zeros and
        // longer ones cut.
        r.resize(g36 ? 6 : 4, 0x00);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

Bytes Track(const TrackDef& def, bool g36, int64_t forcedLength, int number)
{
    const Bytes recs = Records(def.records, g36);
    // The length field (4 bytes or 2), six single bytes and the 36-byte comment give 46 or 44.
    const std::size_t hdr = g36 ? 0x2E : 0x2C;
    // The length counts the track header too: two 4-byte records give 44 + 8 = 52. A forced value
    // changes only this field, not the bytes that follow.
    const uint64_t len = forcedLength >= 0 ? static_cast<uint64_t>(forcedLength) : hdr + recs.size();
    Bytes t;
    t.push_back(static_cast<uint8_t>(len));
    t.push_back(static_cast<uint8_t>(len >> 8));
    if (g36) {
        t.push_back(static_cast<uint8_t>(len >> 16));
        t.push_back(static_cast<uint8_t>(len >> 24));
    }
    t.push_back(static_cast<uint8_t>(number));
    t.push_back(0x00);
    t.push_back(def.channel);
    t.push_back(def.key);
    t.push_back(def.st);
    t.push_back(def.mode);
    std::string comment = def.comment;
    comment.resize(36, ' ');
    t.insert(t.end(), comment.begin(), comment.end());
    t.insert(t.end(), recs.begin(), recs.end());
    return t;
}

Bytes Header(const SongDef& s)
{
    Bytes h;
    auto put = [&](std::size_t at, const void* p, std::size_t n) {
        // An empty template may have a null data(), which memcpy must not be given even for zero
        // bytes.
        if (n != 0)
            std::memcpy(h.data() + at, p, n);
    };
    auto fill = [&](std::size_t at, uint8_t v, std::size_t n) { std::memset(h.data() + at, v, n); };
    if (!s.g36) {
        h.assign(0x586, 0x00);
        put(0, "RCM-PC98V2.0(C)COME ON MUSIC\r\n\0\0", 32);
        fill(0x20, ' ', 64);
        h[0x20] = 'T';
        fill(0x60, ' ', 336);
        fill(0x1B0, 0x40, 16);
        // The timebase is split over two separate bytes: 480 (0x1E0) puts 0xE0 here and 0x01 at
        // 0x1E7.
        h[0x1C0] = static_cast<uint8_t>(s.timebase & 0xFF);
        h[0x1C1] = static_cast<uint8_t>(s.tempo);
        h[0x1C2] = static_cast<uint8_t>(s.numerator);
        h[0x1C3] = static_cast<uint8_t>(s.denominator);
        h[0x1C4] = s.key;
        h[0x1C5] = static_cast<uint8_t>(s.bias);
        h[0x1E6] = static_cast<uint8_t>(s.trackCount);
        h[0x1E7] = static_cast<uint8_t>(s.timebase >> 8);
        for (int i = 0; i < 32; ++i) {
            fill(0x206 + i * 16, ' ', 14);
            h[0x206 + i * 16 + 14] = 0x24;
            h[0x206 + i * 16 + 15] = 0x01;
        }
        for (int i = 0; i < 8; ++i) {
            std::string name = "USER EXCLUSIVE " + std::to_string(i + 1);
            name.resize(24, ' ');
            put(0x406 + i * 48, name.data(), 24);
            // Filling with F7 first leaves the rest of a short template terminated; one longer
            // than 24 bytes is cut.
            fill(0x406 + i * 48 + 24, 0xF7, 24);
            const Bytes t = Hex(s.userExclusive[i]);
            put(0x406 + i * 48 + 24, t.data(), std::min<std::size_t>(t.size(), 24));
        }
    } else {
        h.assign(0xC98, 0x00);
        // The text has 31 characters, so the 32nd byte copied is its terminating zero.
        put(0, "COME ON MUSIC RECOMPOSER RCP3.0", 32);
        fill(0x20, ' ', 128 + 360);
        h[0x20] = 'T';
        auto le16 = [&](std::size_t at, int v) {
            h[at] = static_cast<uint8_t>(v);
            h[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        le16(0x208, s.trackCount);
        le16(0x20A, s.timebase);
        le16(0x20C, s.tempo);
        h[0x20E] = static_cast<uint8_t>(s.numerator);
        h[0x20F] = static_cast<uint8_t>(s.denominator);
        h[0x210] = s.key;
        h[0x211] = static_cast<uint8_t>(s.bias);
        fill(0x218, 0x40, 16);
        for (int i = 0; i < 128; ++i) {
            fill(0x318 + i * 16, ' ', 14);
            h[0x318 + i * 16 + 14] = 0x24;
            h[0x318 + i * 16 + 15] = 0x01;
        }
        for (int i = 0; i < 8; ++i) {
            std::string name = "USER EXCLUSIVE " + std::to_string(i + 1);
            name.resize(23, ' ');
            put(0xB18 + i * 48, name.data(), 23);
            // Here the name takes 23 bytes and the template 25, against 24 and 24 in the other
            // layout; the entry is 48 bytes in both.
            fill(0xB18 + i * 48 + 23, 0xF7, 25);
            const Bytes t = Hex(s.userExclusive[i]);
            put(0xB18 + i * 48 + 23, t.data(), std::min<std::size_t>(t.size(), 25));
        }
    }
    return h;
}

Bytes Song(const SongDef& s)
{
    Bytes out = Header(s);
    // A trackCount of 0 stays 0 in the header but still gets 18 blocks. Setting tracksWritten
    // makes the header disagree with the blocks present; entries of s.tracks beyond n are not
    // written.
    int n = s.tracksWritten >= 0 ? s.tracksWritten : (s.trackCount == 0 ? 18 : s.trackCount);
    for (int i = 0; i < n; ++i) {
        TrackDef t;
        if (i < static_cast<int>(s.tracks.size())) {
            t = s.tracks[i];
        } else {
            t.channel = 0xFF;
            t.records = "FE";
        }
        const Bytes b = Track(t, s.g36, -1, i + 1);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

} // namespace rcpcv_test
