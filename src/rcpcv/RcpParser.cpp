#include "rcpcv/RcpParser.h"

#include <cstring>

#include "rcpcv/Diagnostics.h"

namespace rcpcv {
namespace {

constexpr char RcpSignature[] = "RCM-PC98V2.0(C)COME ON MUSIC";    // 28 significant bytes
constexpr char G36Signature[] = "COME ON MUSIC RECOMPOSER RCP3.0"; // 31 significant bytes

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

// Text fields are space padded; some writers pad with NUL. Interior NULs become spaces
// so a text never ends early, then trailing spaces go.
std::string Trimmed(const uint8_t* p, std::size_t n)
{
    std::string s(reinterpret_cast<const char*>(p), n);
    for (char& c : s)
        if (c == '\0')
            c = ' ';
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// File-name fields end at the first NUL.
std::string FileName(const uint8_t* p, std::size_t n)
{
    std::size_t len = 0;
    while (len < n && p[len] != 0)
        ++len;
    return Trimmed(p, len);
}

void DropTrailingEmpty(std::vector<std::string>& lines)
{
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
}

bool ValidTimeSignature(int num, int den)
{
    if (num == 0)
        return false;
    return den > 0 && (den & (den - 1)) == 0;
}

} // namespace

std::optional<RcpSong> RcpParser::Parse(const uint8_t* data, std::size_t size, std::string* error)
{
    auto fail = [&](const char* why) -> std::optional<RcpSong> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (data == nullptr)
        return fail("no data");
    RcpSong song;
    std::size_t start = 0;
    if (size >= 28 && std::memcmp(data, RcpSignature, 28) == 0) {
        if (size < RcpHeaderSize)
            return fail("truncated RCP header");
        song.layout = RecordLayout::Four;
        ParseRcpHeader(data, song);
        start = RcpHeaderSize;
    } else if (size >= 31 && std::memcmp(data, G36Signature, 31) == 0) {
        if (size < G36HeaderSize)
            return fail("truncated G36 header");
        song.layout = RecordLayout::Six;
        ParseG36Header(data, song);
        start = G36HeaderSize;
    } else {
        return fail("not a Recomposer song (unknown signature)");
    }
    if (song.timebase > 0x7FFF)
        return fail("timebase does not fit a Standard MIDI File");
    ParseTracks(data, size, start, song);
    if (song.tracks.empty())
        return fail("no track data");
    return song;
}

void RcpParser::ParseRcpHeader(const uint8_t* d, RcpSong& song)
{
    song.title = Trimmed(d + 0x20, 64);
    for (int i = 0; i < 12; ++i)
        song.memo.push_back(Trimmed(d + 0x60 + i * 28, 28));
    DropTrailingEmpty(song.memo);
    const uint8_t countByte = d[0x1E6];
    song.oldFile = countByte == 0;
    // The timebase high byte only exists in files that also store a track count.
    int timebase = d[0x1C0];
    if (!song.oldFile)
        timebase |= d[0x1E7] << 8;
    song.timebase = timebase == 0 ? 48 : timebase;
    song.tempo = d[0x1C1] == 0 ? 120 : d[0x1C1];
    song.numerator = d[0x1C2];
    song.denominator = d[0x1C3];
    if (!ValidTimeSignature(song.numerator, song.denominator)) {
        song.numerator = 4;
        song.denominator = 4;
    }
    song.key = d[0x1C4];
    song.playBias = static_cast<int8_t>(d[0x1C5]);
    song.cm6File = FileName(d + 0x1C6, 16);
    song.gsdFile = FileName(d + 0x1D6, 16);
    // 0 in old files means 18; writers use 18 or 36. Anything larger is capped at 36,
    // the most a 4-byte-record song can hold; the data decides how many really follow.
    if (countByte == 0)
        song.declaredTracks = 18;
    else
        song.declaredTracks = countByte > 36 ? 36 : countByte;
    for (int i = 0; i < 8; ++i) {
        const uint8_t* e = d + 0x406 + i * 48;
        song.userExclusiveName[i] = Trimmed(e, 24);
        song.userExclusive[i].assign(e + 24, e + 48);
    }
}

void RcpParser::ParseG36Header(const uint8_t* d, RcpSong& song)
{
    song.title = Trimmed(d + 0x20, 128);
    // Memo text runs across the 30-byte line grid, so the twelve lines are kept together
    // as one text rather than cut into pieces (which could split words or SJIS pairs).
    std::string memo = Trimmed(d + 0xA0, 360);
    if (!memo.empty())
        song.memo.push_back(memo);
    const int count = Le16(d + 0x208);
    song.declaredTracks = (count >= 1 && count <= 99) ? count : 18;
    const int timebase = Le16(d + 0x20A);
    song.timebase = timebase == 0 ? 48 : timebase;
    const int tempo = Le16(d + 0x20C);
    song.tempo = tempo == 0 ? 120 : tempo;
    song.numerator = d[0x20E];
    song.denominator = d[0x20F];
    if (!ValidTimeSignature(song.numerator, song.denominator)) {
        song.numerator = 4;
        song.denominator = 4;
    }
    song.key = d[0x210];
    song.playBias = static_cast<int8_t>(d[0x211]);
    song.gsdFile = FileName(d + 0x298, 16);
    song.gsdFile2 = FileName(d + 0x2A8, 16);
    song.cm6File = FileName(d + 0x2B8, 16);
    // G36 user exclusives: 23-byte name, 25-byte template.
    for (int i = 0; i < 8; ++i) {
        const uint8_t* e = d + 0xB18 + i * 48;
        song.userExclusiveName[i] = Trimmed(e, 23);
        song.userExclusive[i].assign(e + 23, e + 48);
    }
}

void RcpParser::ParseTracks(const uint8_t* data, std::size_t size, std::size_t start, RcpSong& song)
{
    const bool four = song.layout == RecordLayout::Four;
    const std::size_t hdr = four ? RcpTrackHeaderSize : G36TrackHeaderSize;
    const std::size_t rs = RecordSize(song.layout);
    std::size_t pos = start;
    for (int t = 0; t < song.declaredTracks; ++t) {
        if (pos > size || size - pos < hdr)
            break;
        if (std::memcmp(data + pos, "RCFW", 4) == 0)
            break; // Recomposer-for-Windows trailer
        const std::size_t avail = size - pos;
        std::size_t len;
        if (four) {
            // STed2 keeps length bits 16-17 in the two low bits (real lengths are multiples of 4).
            const uint32_t raw = Le16(data + pos);
            len = (raw & 0xFFFCu) | ((raw & 0x3u) << 16);
        } else {
            len = Le32(data + pos);
        }
        bool valid = len >= hdr && len <= avail && (len - hdr) % rs == 0;
        if (valid && len > hdr) {
            const uint8_t last = data[pos + len - rs];
            valid = last == CmdTrackEnd || last == CmdTrackEndAlt;
        }
        bool truncated = false;
        if (!valid) {
            // The length field does not describe the data: the track ends at its first FE record.
            std::size_t q = pos + hdr;
            bool found = false;
            while (q + rs <= size) {
                if (data[q] == CmdTrackEnd) {
                    found = true;
                    break;
                }
                q += rs;
            }
            if (found) {
                AddWarning(song.warnings,
                    "track " + std::to_string(t + 1) + ": length field " + std::to_string(len) + " is wrong; using "
                        + std::to_string(q + rs - pos));
                len = q + rs - pos;
            } else {
                // No end marker before the end of the file: keep the whole records that are there.
                AddWarning(song.warnings, "track " + std::to_string(t + 1) + ": cut short by the end of the file");
                len = hdr + (avail - hdr) / rs * rs;
                truncated = true;
            }
        }
        const uint8_t* th = data + pos;
        RcpTrack track;
        const std::size_t o = four ? 2 : 4; // header fields after the length
        track.number = th[o];
        track.rhythm = th[o + 1];
        track.channelByte = th[o + 2];
        track.keyByte = th[o + 3];
        track.stPlusByte = th[o + 4];
        track.stPlus = static_cast<int8_t>(th[o + 4]);
        track.mode = th[o + 5];
        track.comment = Trimmed(th + o + 6, 36);
        if (track.channelByte >= 0x20 && track.channelByte < 0x80)
            AddWarning(song.warnings, "track " + std::to_string(t + 1) + ": undefined channel byte; track not output");
        const std::size_t count = (len - hdr) / rs;
        track.records.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            track.records.push_back(RcpRecord::Decode(th + hdr + i * rs, song.layout));
        song.tracks.push_back(std::move(track));
        pos += len;
        if (truncated)
            break;
    }
    // Old files may store ST+ unsigned; that shows as a signed value beyond the editor's
    // range of -99..+99 on some track.
    if (song.oldFile) {
        bool outside = false;
        for (const RcpTrack& tr : song.tracks)
            if (tr.stPlus < -99 || tr.stPlus > 99)
                outside = true;
        if (outside)
            for (RcpTrack& tr : song.tracks)
                tr.stPlus = tr.stPlusByte;
    }
}

} // namespace rcpcv
